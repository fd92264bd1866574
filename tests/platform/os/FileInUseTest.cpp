// The completeness test of a report result: open descriptors of any process of this account, and locks.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/os/FileInUse.h"
#include "tests/support/TempFolder.h"

namespace {

// A child process that holds `file` open (and, when asked, a lock on it) until it is killed.
struct Holder {
  pid_t pid = -1;
  Holder(const std::filesystem::path& file, int lock) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(file.c_str(), O_RDWR);
      if (lock == 1) ::flock(fd, LOCK_EX);
      if (lock == 2) {
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &l);
      }
      [[maybe_unused]] auto n = ::write(ready[1], "x", 1);
      for (;;) ::pause();
    }
    char c;
    [[maybe_unused]] auto n = ::read(ready[0], &c, 1);
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~Holder() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace

TEST(FileInUse, FreeMissingAndHeldFiles) {
  TempFolder dir;
  const auto file = dir.path() / "r.html";
  EXPECT_FALSE(os::IsFileInUse(file));  // missing
  std::ofstream(file) << "<p>done</p>";
  EXPECT_FALSE(os::IsFileInUse(file));
  {
    const int fd = ::open(file.c_str(), O_RDONLY);  // this process, e.g. a writer thread
    EXPECT_TRUE(os::IsFileInUse(file));
    ::close(fd);
  }
  EXPECT_FALSE(os::IsFileInUse(file));
  for (int lock : {0, 1, 2}) {
    SCOPED_TRACE(lock);
    Holder other(file, lock);
    EXPECT_TRUE(os::IsFileInUse(file));
  }
  EXPECT_FALSE(os::IsFileInUse(file));
  // Another file on the same folder held open is not this one.
  std::ofstream(dir.path() / "other.html") << "x";
  Holder other(dir.path() / "other.html", 0);
  EXPECT_FALSE(os::IsFileInUse(file));
}
