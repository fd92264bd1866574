#pragma once
// Pictures of image lists and images, kept once by content and served under /assets/img/<digest>. A picture is
// held by the sessions that added it and freed when the last of them ends.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace web {

class Session;

class ImageStore {
 public:
  struct Picture { std::string Bytes, MimeType; };
  // The URL of the picture ("/assets/img/<hex>"), held by the session whose request runs (outside a session's
  // request: for the application's life).
  std::string Add(std::string bytes, std::string mimeType);
  std::optional<Picture> Get(const std::string& key) const;
  // The session's pictures that no other session holds are freed.
  void Release(const Session& holder);

 private:
  struct Held { Picture Content; std::set<const Session*> Holders; bool Always = false; };
  mutable std::mutex lock_;
  std::map<std::string, Held> pictures_;
  std::map<const Session*, std::set<std::string>> byHolder_;
};

// The MIME type of a picture from its first bytes (BMP, PNG, JPEG, GIF, SVG, ICO); "application/octet-stream" else.
std::string PictureMimeType(const std::string& bytes);

}  // namespace web
