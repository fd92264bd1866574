/*
 * Handles worker photos on disk. It checks an upload's extension, turns an upload into three
 * square BMP thumbnails, and keeps per-worker thumbnail files in a temporary folder that sessions
 * share. ShowCachedPhoto ties these together: it builds the cache path, fills a missing file from
 * the stored BMP through EnsurePhotoCache, then loads it into the image.
 */
#include "pages/WorkerPhotos.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <system_error>

#include "platform/crypto/Random.h"
#include "platform/imaging/Bmp.h"
#include "platform/imaging/Decode.h"

namespace fs = std::filesystem;

bool IsPhotoExtension(std::string_view fileName) {
  // Exactly these 15 spellings pass; a mixed case such as ".jPg" does not.
  static constexpr std::array<std::string_view, 15> allowed = {
      ".bmp", ".BMP", ".Bmp", ".jpg", ".JPG", ".Jpg", ".jpeg", ".JPEG", ".Jpeg",
      ".png", ".PNG", ".Png", ".gif", ".GIF", ".Gif"};
  // The last dot counts, so "a.b.jpg" is checked as ".jpg"; a name with no dot fails.
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = fileName.substr(dot);
  for (std::string_view a : allowed)
    if (ext == a) return true;
  return false;
}

TPhotoThumbnails MakePhotoThumbnails(std::string_view pictureBytes) {
  const imaging::Picture picture = imaging::DecodePicture(pictureBytes);
  return {imaging::SquareThumbnailBmp(picture, 64), imaging::SquareThumbnailBmp(picture, 96),
          imaging::SquareThumbnailBmp(picture, 128)};
}

// For example, worker 42 and side 96 give tempPath/42-96.bmp.
fs::path PhotoCachePath(const fs::path& tempPath, int workerId, int side) {
  return tempPath / (std::to_string(workerId) + "-" + std::to_string(side) + ".bmp");
}

bool EnsurePhotoCache(const fs::path& cacheFile, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(cacheFile, ec)) return true;
  fs::create_directories(cacheFile.parent_path(), ec);
  // The hidden temporary name sits in the cache file's own folder, so the rename stays on one file
  // system and puts the final name in place in one step.
  const fs::path temporary = cacheFile.parent_path() / ("." + cacheFile.filename().string() + "." + crypto::RandomHex(8) + ".tmp");
  // O_EXCL makes creation fail rather than share a file that another session is writing.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  const bool ok = closed && written == bytes.size();
  // On any failure the temporary file is removed; the result is still true when another session
  // has put the cache file in place meanwhile.
  if (!ok || std::rename(temporary.c_str(), cacheFile.c_str()) != 0) {
    fs::remove(temporary, ec);
    return fs::exists(cacheFile, ec);
  }
  return true;
}

void RemovePhotoCaches(const fs::path& tempPath, int workerId) {
  std::error_code ec;
  for (int side : {64, 96, 128}) fs::remove(PhotoCachePath(tempPath, workerId, side), ec);
}

fs::path DefaultPhotoPath(const fs::path& startPath, std::string_view kind, int side) {
  return startPath / "Icons" / "Photos" / (std::string(kind) + "-" + std::to_string(side) + ".bmp");
}

void ShowPicture(web::TUniImage& image, const fs::path& file) {
  std::error_code ec;
  if (fs::is_regular_file(file, ec))
    image.LoadFromFile(file);
  else
    image.ClearPicture();
}

void ShowCachedPhoto(web::TUniImage& image, const fs::path& tempPath, int workerId, int side,
                     const std::function<std::string()>& readStored) {
  const fs::path cache = PhotoCachePath(tempPath, workerId, side);
  std::error_code ec;
  if (!fs::exists(cache, ec)) {
    const std::string bytes = readStored();
    // Only bytes starting with the BMP signature "BM" are cached; anything else returns and leaves
    // the image unchanged.
    if (bytes.size() < 2 || bytes.compare(0, 2, "BM") != 0) return;
    EnsurePhotoCache(cache, bytes);
  }
  if (fs::exists(cache, ec)) image.LoadFromFile(cache);
}
