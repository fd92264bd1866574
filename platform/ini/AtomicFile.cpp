/*
 * Reads and atomically replaces settings files, and locks their folders, on POSIX.
 * ReplaceFileAtomically writes the bytes to a hidden, uniquely named temporary file in the
 * target's folder, syncs it, renames it over the target and syncs the folder. It then removes
 * temporaries whose writing process is gone. FolderLock holds an exclusive flock on the folder's
 * descriptor for as long as the object lives.
 */
#include "platform/ini/AtomicFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/text/OwnFile.h"
#include "platform/text/WholeFile.h"

namespace ini {
namespace fs = std::filesystem;
namespace {

std::string Reason(int err) { return std::strerror(err); }

// Closes a descriptor on every path.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Loops because write may store fewer bytes than asked. EINTR retries; any other error returns
// false with errno still set for the caller's message.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

fs::path FolderOf(const fs::path& file) {
  const fs::path parent = file.parent_path();
  // A bare name like "a.ini" has an empty parent, so "." stands for the current folder in open and
  // directory_iterator.
  return parent.empty() ? fs::path(".") : parent;
}

// Temporary files that a writer left behind when it was killed mid-write: "." + name + ".tmp" + pid + "-" + n,
// removed once that process is gone.
void RemoveLeftovers(const fs::path& file) {
  const std::string prefix = "." + file.filename().string() + ".tmp";
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(file), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    // For "a.ini" the name ".a.ini.tmp123-4" leaves rest "123-4" and pid "123". Rest must hold
    // only digits and dashes, with a non-empty pid before the first dash.
    if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789-") != std::string::npos)
      continue;
    const std::string pid = rest.substr(0, dash);
    // This process's own temporaries are kept, and so are those whose pid still has a /proc entry,
    // since that writer may still be running.
    if (pid == std::to_string(::getpid()) || fs::exists("/proc/" + pid)) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& file) {
  try {
    return text::ReadWholeFile(file);
  } catch (const std::system_error& e) {
    throw IniError("cannot read " + file.string() + ": " + Reason(e.code().value()));
  }
}

void ReplaceFileAtomically(const fs::path& requested, std::string_view bytes, unsigned newFileMode, FileKind kind) {
  fs::path file = requested;
  std::error_code ec;
  if (kind == FileKind::ServerOwn) {
    try {
      text::RefuseForeignFile(file);
    } catch (const text::OwnFileError& e) {
      throw IniError(e.what());
    }
  } else if (fs::is_symlink(file, ec)) {
    // The link's target replaces the path, so rename swaps the pointed-at file and the link stays.
    // If resolving fails, the link itself is replaced.
    const fs::path target = fs::weakly_canonical(file, ec);
    if (!ec) file = target;
  }
  // The pid plus a process-wide counter keeps names distinct between processes and between
  // threads; O_EXCL below refuses any clash.
  static std::atomic<unsigned> counter{0};
  const fs::path temp = FolderOf(file) / ("." + file.filename().string() + ".tmp" + std::to_string(::getpid()) +
                                          "-" + std::to_string(counter++));
  auto fail = [&](const std::string& what, int err) {
    ::unlink(temp.c_str());
    throw IniError("cannot write " + requested.string() + ": " + what + ": " + Reason(err));
  };
  {
    Fd f{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode & 07777)};
    if (f.fd < 0) throw IniError("cannot write " + requested.string() + ": " + Reason(errno));
    struct stat st {};
    // The existing file's permission bits are copied onto the temporary so the replacement keeps
    // them. A new file keeps the mode open gave it, newFileMode less the umask.
    if (::stat(file.c_str(), &st) == 0) ::fchmod(f.fd, st.st_mode & 07777);
    if (!WriteAll(f.fd, bytes)) fail("write", errno);
    if (::fsync(f.fd) != 0) fail("fsync", errno);
    // The descriptor is taken from the guard before close, so a failed close is reported and the
    // destructor does not close the number a second time.
    const int fd = f.fd;
    f.fd = -1;
    if (::close(fd) != 0) fail("close", errno);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) fail("rename", errno);
  Fd dir{::open(FolderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);  // the rename itself reaches the disk
  RemoveLeftovers(file);
}

FolderLock::FolderLock(const fs::path& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) throw IniError("cannot open folder " + folder.string() + ": " + Reason(errno));
  // flock blocks until every other holder releases; a signal that interrupts the wait just
  // retries.
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      const int err = errno;
      ::close(fd_);
      fd_ = -1;
      throw IniError("cannot lock folder " + folder.string() + ": " + Reason(err));
    }
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace ini
