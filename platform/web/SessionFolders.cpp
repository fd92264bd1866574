/*
 * Names a session's folder with 16 random bytes as hex and recognises such names again. At
 * start-up, RemoveSessionFolders uses this to pick out the folders left by earlier runs in the
 * temporary folder and delete them, collecting one message per failure instead of throwing.
 */
#include "platform/web/SessionFolders.h"

#include <algorithm>

#include "platform/crypto/Random.h"

namespace web {
namespace {
constexpr std::size_t kFolderBytes = 16;
}

std::string NewSessionFolderName() { return crypto::RandomHex(kFolderBytes); }

bool IsSessionFolderName(std::string_view name) {
  // A match is exactly 32 characters of 0-9 and a-f; upper-case hex, any other length or any other
  // character fails.
  return name.size() == 2 * kFolderBytes &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::vector<std::string> RemoveSessionFolders(const std::filesystem::path& temp) {
  namespace fs = std::filesystem;
  std::vector<std::string> failures;
  std::error_code ec;
  fs::directory_iterator it(temp, ec), end;
  if (ec) return failures;  // no temporary folder yet: nothing is left over
  std::vector<fs::path> stale;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    std::error_code kind;
    // The is_symlink test keeps a link that points to a folder from being emptied through
    // remove_all, since is_directory follows links.
    if (it->is_directory(kind) && !it->is_symlink(kind) && IsSessionFolderName(it->path().filename().string()))
      stale.push_back(it->path());
  }
  // A listing that fails part-way still removes the folders found before the failure.
  if (ec) failures.push_back("cannot list " + temp.string() + ": " + ec.message());
  for (const auto& folder : stale) {
    std::error_code rm;
    fs::remove_all(folder, rm);
    if (rm) failures.push_back("cannot remove " + folder.string() + ": " + rm.message());
  }
  return failures;
}

}  // namespace web
