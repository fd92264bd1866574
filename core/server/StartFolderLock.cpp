#include "core/server/StartFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/server/ServerModule.h"
#include "platform/text/OwnFile.h"

namespace fs = std::filesystem;

namespace {

// The pid the holder wrote, as text; empty when it cannot be read.
std::string HolderPid(int fd) {
  char buffer[32] = {};
  const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
  std::string pid(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid;
}

}  // namespace

StartFolderLock::StartFolderLock(const fs::path& tempFolder) {
  std::error_code ec;
  fs::create_directories(tempFolder, ec);
  if (ec) throw StartupError("cannot create the temporary folder " + tempFolder.string() + ": " + ec.message());
  const fs::path file = tempFolder / FileName;
  // Never through a link: the lock file is truncated and written, and a link there could name the database.
  try {
    fd_ = text::OwnFile(file, O_RDWR | O_CREAT, 0644).Release();
  } catch (const text::OwnFileError& e) {
    throw StartupError(std::string(e.what()) + "; the server does not start");
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const std::string pid = HolderPid(fd_);
    ::close(fd_);
    fd_ = -1;
    const fs::path folder = tempFolder.parent_path();
    if (error == EWOULDBLOCK)
      throw StartupError("another server runs in the start folder " + folder.string() +
                         (pid.empty() ? std::string() : " (pid " + pid + ")") + "; this one stops");
    throw StartupError("cannot lock " + file.string() + ": " + std::strerror(error));
  }
  // The pid for a second server's message; without it the hold stands all the same.
  const std::string pid = std::to_string(::getpid()) + "\n";
  [[maybe_unused]] const bool written =
      ::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
}

StartFolderLock::~StartFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock; the file stays for the next server
}
