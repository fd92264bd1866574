#include "core/server/CompanionWatchdog.h"

#include "platform/os/Processes.h"
#include "tests/support/TempFolder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The stand-in companion: notes where and how it was started, then sleeps a minute at most (so that a test that
// dies early leaves nothing behind for long).
constexpr std::string_view kStandIn =
    "#!/bin/sh\n"
    "echo \"$(pwd) $#\" >> \"$(dirname \"$0\")/starts\"\n"
    "i=0; while [ $i -lt 60 ]; do sleep 1; i=$((i+1)); done\n";

template <class Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Only this program's own children: other programs' companions (another copy of this test, a portal running on
// the machine) are none of the test's business. The list is still read from /proc, zombies included.
std::vector<os::ProcessInfo> OwnChildren() {
  std::vector<os::ProcessInfo> children;
  for (auto& p : os::ListProcesses())
    if (p.ParentPid == getpid()) children.push_back(p);
  return children;
}

class CompanionWatchdogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const auto& p : OwnChildren()) {
      kill(p.Pid, SIGKILL);
      waitpid(p.Pid, nullptr, 0);
    }
  }

  void InstallStandIn(const fs::path& file) const {
    std::ofstream(file) << kStandIn;
    fs::permissions(file, fs::perms::owner_all);
  }

  // Live companions that this test program started.
  static std::vector<os::ProcessInfo> Companions() {
    std::vector<os::ProcessInfo> found;
    for (auto& p : OwnChildren())
      if (p.State != 'Z' && os::ProcessNameMatches(p.Comm, {"ostrel", "ostrel.exe"}))
        found.push_back(p);
    return found;
  }
  static std::optional<os::ProcessInfo> Find(pid_t pid) {
    for (auto& p : os::ListProcesses())
      if (p.Pid == pid) return p;
    return std::nullopt;
  }

  TempFolder home;
  CompanionWatchdog watchdog{OwnChildren};
};

TEST_F(CompanionWatchdogTest, StartsTheCompanionOnceAndAgainAfterItExits) {
  InstallStandIn(home / "ostrel");
  watchdog.Check(home.path());
  auto running = Companions();
  ASSERT_EQ(running.size(), 1u);
  // From the start folder, in the start folder, without arguments, in a session of its own.
  ASSERT_TRUE(WaitFor([&] { return !home.Read("starts").empty(); }));
  EXPECT_EQ(home.Read("starts"), fs::canonical(home.path()).string() + " 0\n");
  EXPECT_EQ(getsid(running[0].Pid), running[0].Pid);

  watchdog.Check(home.path());
  watchdog.Check(home.path());
  EXPECT_EQ(Companions().size(), 1u);

  // It dies; the exited child is a zombie under its old name until the next check reaps it and starts a new one.
  const pid_t first = running[0].Pid;
  kill(first, SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return Find(first) && Find(first)->State == 'Z'; }));
  watchdog.Check(home.path());
  EXPECT_FALSE(Find(first));
  running = Companions();
  ASSERT_EQ(running.size(), 1u);
  EXPECT_NE(running[0].Pid, first);
  watchdog.Check(home.path());
  EXPECT_EQ(Companions().size(), 1u);
}

TEST_F(CompanionWatchdogTest, AnyProcessOfTheNameCountsAndNoOtherDoes) {
  TempFolder elsewhere;
  InstallStandIn(home / "ostrel");

  // A process whose name merely contains the companion's does not count.
  InstallStandIn(elsewhere / "xostrel.exe");
  const pid_t lookalike = os::SpawnDetached(elsewhere / "xostrel.exe");
  watchdog.Check(home.path());
  EXPECT_EQ(Companions().size(), 1u);
  for (const auto& p : Companions()) {
    kill(p.Pid, SIGKILL);
    waitpid(p.Pid, nullptr, 0);
  }
  kill(lookalike, SIGKILL);
  waitpid(lookalike, nullptr, 0);

  // "OSTREL.EXE" started from another folder counts as running: nothing is started.
  InstallStandIn(elsewhere / "OSTREL.EXE");
  const pid_t other = os::SpawnDetached(elsewhere / "OSTREL.EXE");
  const auto before = home.Read("starts");
  watchdog.Check(home.path());
  ASSERT_EQ(Companions().size(), 1u);
  EXPECT_EQ(Companions()[0].Pid, other);
  EXPECT_EQ(home.Read("starts"), before);
}

TEST_F(CompanionWatchdogTest, AProcessAnywhereOnTheMachineCountsUnlessItIsAZombie) {
  InstallStandIn(home / "ostrel");
  const struct {
    os::ProcessInfo other;  // a process of another user, not this program's child
    size_t started;
  } cases[] = {
      {{1, 0, 'S', "OSTREL.EXE", ""}, 0},
      {{1, 0, 'S', "sh", "ostrel"}, 0},  // found by its executable's name
      {{1, 0, 'Z', "ostrel", ""}, 1},
      {{1, 0, 'S', "ostrel2", ""}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other.Comm + "/" + c.other.ExeName + " " + c.other.State);
    CompanionWatchdog machine([&] {
      auto all = OwnChildren();
      all.push_back(c.other);
      return all;
    });
    machine.Check(home.path());
    EXPECT_EQ(Companions().size(), c.started);
    TearDown();
  }
}

TEST_F(CompanionWatchdogTest, AMissingProgramLeavesNoTrace) {
  fs::create_symlink(home / "gone", home / "ostrel");  // a link counts only when its target exists
  for (int i = 0; i < 3; ++i) watchdog.Check(home.path());
  EXPECT_TRUE(Companions().empty());
  for (const auto& p : os::ListProcesses()) EXPECT_NE(p.ParentPid, getpid()) << p.Comm;
  EXPECT_EQ(std::distance(fs::directory_iterator(home.path()), fs::directory_iterator{}), 1);

  // A file that cannot run is not started either, and nothing is reported.
  fs::remove(home / "ostrel");
  std::ofstream(home / "ostrel") << "not a program";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(watchdog.Check(home.path()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(Companions().empty());
}

}  // namespace
