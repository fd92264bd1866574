#pragma once
// Whole-file reads and crash-safe replacements: a reader sees the old file or the new one, never a part.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ini {

// A settings file could not be read or written; the text names the file and the cause.
class IniError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's bytes; nullopt when it does not exist. Throws IniError when it exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// How a file is replaced: a settings file may be a link the administrator made (the file it points at is
// replaced); a file of the server's own (its temp/, log/, queue/, cache/, Reminders.ini) must be a regular file
// of this user with one name, or missing, and is never written through a link.
enum class FileKind { Settings, ServerOwn };

// Writes `bytes` to a temporary file beside `file`, flushes it to disk and renames it over `file`, then flushes
// the folder, and removes temporary files that killed writers left there. The file keeps its permission bits; a
// new one gets `newFileMode` less the umask (a file holding a secret asks for 0600). A link is followed, so the
// file it points at is replaced (FileKind::ServerOwn: refused, as text::RefuseForeignFile). The temporary name
// never ends in the file's own extension, so a reader that watches the folder for "*.ini" sees the file only
// once it is whole. Throws IniError naming the file; `file`
// is then unchanged.
void ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, unsigned newFileMode = 0666,
                           FileKind kind = FileKind::Settings);

// An exclusive advisory lock on a folder, shared by every process and thread that writes settings files there,
// so that two read-modify-write cycles do not lose each other's change.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);  // blocks; throws IniError when the folder is missing
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace ini
