#pragma once
// Pictures of image lists and images, kept once by content and served under /assets/img/<digest>.

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace web {

class ImageStore {
 public:
  struct Picture { std::string Bytes, MimeType; };
  // The URL of the picture ("/assets/img/<hex>").
  std::string Add(std::string bytes, std::string mimeType);
  std::optional<Picture> Get(const std::string& key) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, Picture> pictures_;
};

// The MIME type of a picture from its first bytes (BMP, PNG, JPEG, GIF, SVG, ICO); "application/octet-stream" else.
std::string PictureMimeType(const std::string& bytes);

}  // namespace web
