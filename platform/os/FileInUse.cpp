#include "platform/os/FileInUse.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace os {
namespace {

bool IsNumber(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// Closes a directory stream on every path.
struct Dir {
  DIR* d;
  explicit Dir(const std::string& path) : d(::opendir(path.c_str())) {}
  ~Dir() {
    if (d) ::closedir(d);
  }
};

bool OpenedBySomeProcess(dev_t dev, ino_t ino) {
  Dir proc("/proc");
  if (!proc.d) return false;
  while (const dirent* p = ::readdir(proc.d)) {
    if (!IsNumber(p->d_name)) continue;
    const std::string fdFolder = std::string("/proc/") + p->d_name + "/fd";
    Dir fds(fdFolder);
    if (!fds.d) continue;  // another account's process, or one that has ended
    while (const dirent* f = ::readdir(fds.d)) {
      if (!IsNumber(f->d_name)) continue;
      struct stat st {};
      if (::stat((fdFolder + "/" + f->d_name).c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino)
        return true;
    }
  }
  return false;
}

bool Locked(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool locked = false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    locked = errno == EWOULDBLOCK;
  } else {
    ::flock(fd, LOCK_UN);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    // An open-file-description probe also sees record locks of this process's other descriptors.
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0) locked = probe.l_type != F_UNLCK;
  }
  ::close(fd);
  return locked;
}

}  // namespace

bool IsFileInUse(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  // Descriptors first: the probe below opens the file itself.
  return OpenedBySomeProcess(st.st_dev, st.st_ino) || Locked(file);
}

}  // namespace os
