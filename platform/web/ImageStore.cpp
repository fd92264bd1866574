/*
 * Keeps pictures in memory under a key taken from their content, serves them by that key, and
 * records which sessions hold each one. Add stores or reuses an entry and records the current
 * session as a holder, or marks the picture kept for good when no session is current; Release
 * drops one session's holds and removes pictures no one else holds. One mutex guards both maps.
 */
#include "platform/web/ImageStore.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/web/Session.h"

namespace web {

std::string ImageStore::Add(std::string bytes, std::string mimeType) {
  // 128 bits of the content's SHA-256 name the picture.
  const std::string key = crypto::HexOf(crypto::Sha256(bytes).substr(0, 16));
  const Session* holder = CurrentSessionOrNull();
  std::lock_guard g(lock_);
  // Identical bytes give the same key, so an existing entry keeps its first bytes and MIME type
  // and the new ones are dropped.
  Held& held = pictures_.try_emplace(key, Held{{std::move(bytes), std::move(mimeType)}, {}, false}).first->second;
  if (holder) {
    held.Holders.insert(holder);
    byHolder_[holder].insert(key);
  } else {
    held.Always = true;
  }
  return "/assets/img/" + key;
}

std::optional<ImageStore::Picture> ImageStore::Get(const std::string& key) const {
  std::lock_guard g(lock_);
  auto it = pictures_.find(key);
  if (it == pictures_.end()) return std::nullopt;
  return it->second.Content;
}

void ImageStore::Release(const Session& holder) {
  std::lock_guard g(lock_);
  auto mine = byHolder_.find(&holder);
  if (mine == byHolder_.end()) return;
  for (const auto& key : mine->second) {
    auto it = pictures_.find(key);
    if (it == pictures_.end()) continue;
    it->second.Holders.erase(&holder);
    // A picture added outside any session is never removed here.
    if (it->second.Holders.empty() && !it->second.Always) pictures_.erase(it);
  }
  byHolder_.erase(mine);
}

std::string PictureMimeType(const std::string& b) {
  // Prefixes are checked in order and the first match wins; SVG is found by "<svg" anywhere, so it
  // is tested last, and anything else is served as raw bytes.
  auto starts = [&](std::string_view p) { return b.size() >= p.size() && std::string_view(b).substr(0, p.size()) == p; };
  if (starts("BM")) return "image/bmp";
  if (starts("\x89PNG")) return "image/png";
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("GIF8")) return "image/gif";
  if (starts(std::string_view("\0\0\1\0", 4))) return "image/x-icon";
  if (b.find("<svg") != std::string::npos) return "image/svg+xml";
  return "application/octet-stream";
}

}  // namespace web
