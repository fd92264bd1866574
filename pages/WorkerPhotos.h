#pragma once
// Worker photo thumbnails: the picture extensions an upload may have, the three square BMP thumbnails made from
// an upload, and the photo cache files that all sessions share.
#include <filesystem>
#include <string>
#include <string_view>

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
