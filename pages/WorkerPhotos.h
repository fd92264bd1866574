#pragma once
// Worker photo thumbnails: the picture extensions an upload may have, the three square BMP thumbnails made from
// an upload, the photo cache files that all sessions share, and showing a worker's picture in an image.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/web/ExtCtrls.h"

// Whether the name's extension (from its last ".") is one of ".bmp", ".jpg", ".jpeg", ".png" and ".gif" written
// all small, all capitals or with only the first letter a capital.
bool IsPhotoExtension(std::string_view fileName);

struct TPhotoThumbnails {
  std::string Bmp64, Bmp96, Bmp128;  // whole 32-bit BMP files, s x s pixels
};
// Decodes the picture (BMP, JPEG, PNG or GIF) and stretches it nearest-neighbour into the three squares.
// Throws imaging::ImageError with the decoder's message for a file it cannot read or a picture too large.
TPhotoThumbnails MakePhotoThumbnails(std::string_view pictureBytes);

// tempPath + workerId + "-" + side + ".bmp"
std::filesystem::path PhotoCachePath(const std::filesystem::path& tempPath, int workerId, int side);
// Writes the cache file when it does not exist yet: first under a unique temporary name in the same folder,
// then moved to its final name, so that no session reads a half-written file. Whether the file exists now.
bool EnsurePhotoCache(const std::filesystem::path& cacheFile, const std::string& bytes);
// Removes the -64, -96 and -128 cache files of the worker where they exist.
void RemovePhotoCaches(const std::filesystem::path& tempPath, int workerId);

// The picture of a worker without a photo: startPath/Icons/Photos/<kind>-<side>.bmp, kind "NA", "Male" or "Female".
std::filesystem::path DefaultPhotoPath(const std::filesystem::path& startPath, std::string_view kind, int side);
// Shows the file in the image; no picture when it is no file.
void ShowPicture(web::TUniImage& image, const std::filesystem::path& file);
// Shows the worker's cached thumbnail of `side` pixels. A missing cache file is first made from `readStored` (the
// stored BMP file); an empty or damaged one leaves the image as it is.
void ShowCachedPhoto(web::TUniImage& image, const std::filesystem::path& tempPath, int workerId, int side,
                     const std::function<std::string()>& readStored);
