/*
 * Tests process listing, name matching, zombie handling and detached spawning against real child
 * processes started from small shell scripts in a temporary folder. WaitFor polls a condition,
 * Child kills and reaps in its destructor, and Find scans ListProcesses for one pid.
 */
#include "platform/os/Processes.h"

#include "platform/os/OsError.h"
#include "tests/support/TempFolder.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

fs::path WriteScript(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body;
  // Replaces the permissions with owner read, write and execute, so the script can run through its
  // #! line.
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

// Sleeps a minute at most in steps, so that a test that dies early leaves nothing behind for long.
const std::string kSleeper = "i=0; while [ $i -lt 60 ]; do sleep 1; i=$((i+1)); done\n";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

template <class Condition>
bool WaitFor(Condition condition) {
  // 500 tries of 10 ms each give about 5 seconds before giving up.
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Kills and reaps a child that a test started.
struct Child {
  pid_t pid;
  // Runs even when an assertion ends the test early, so no child is left running.
  ~Child() {
    kill(pid, SIGKILL);
    // ReapIfExited also returns true once the pid is no longer this process's child, so the wait
    // ends after an earlier reap too.
    WaitFor([this] { return os::ReapIfExited(pid); });
  }
};

std::optional<os::ProcessInfo> Find(pid_t pid) {
  for (const auto& p : os::ListProcesses())
    if (p.Pid == pid) return p;
  return std::nullopt;
}

TEST(ProcessNameMatches, ComparesWholeNamesIgnoringAsciiCase) {
  const std::vector<std::string> names = {"ostrel", "ostrel.exe"};
  const struct {
    const char* name;
    bool matches;
  } cases[] = {{"ostrel", true},         {"OSTREL.EXE", true},     {"Ostrel.Exe", true},  {"xostrel.exe", false},
               {"ostrel.exe.bak", false}, {"ostre", false},         {"ostrel ", false},    {"", false},
               {"ostrel.ex", false}};
  // Whole names only, with ASCII case ignored; a trailing blank or a prefix fails.
  for (const auto& c : cases) EXPECT_EQ(os::ProcessNameMatches(c.name, names), c.matches) << c.name;
}

TEST(ListProcesses, SeesThisProcessAndNamesWithParentheses) {
  const auto self = Find(getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(self->ParentPid, getppid());
  EXPECT_EQ(self->ExeName, fs::read_symlink("/proc/self/exe").filename());

  TempFolder temp;
  // /proc/<pid>/stat wraps the name in parentheses, so a name holding ") (" checks that the name
  // is read whole.
  Child child{os::SpawnDetached(WriteScript(temp.path() / "kr x) (y", kSleeper))};
  const auto p = Find(child.pid);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Comm, "kr x) (y");
  // The spawned process is this process's direct child.
  EXPECT_EQ(p->ParentPid, getpid());
  EXPECT_NE(p->State, 'Z');
}

TEST(IsProcessRunning, CountsLiveProcessesAndNoZombie) {
  TempFolder temp;
  // The pid makes the name unique to this run, so no unrelated process matches it.
  const std::string name = "krps" + std::to_string(getpid());
  EXPECT_FALSE(os::IsProcessRunning({name}));
  const pid_t pid = os::SpawnDetached(WriteScript(temp.path() / name, kSleeper));
  Child child{pid};
  EXPECT_TRUE(os::IsProcessRunning({"x", name}));
  EXPECT_FALSE(os::ReapIfExited(pid));

  kill(pid, SIGKILL);
  // Killed but not reaped: the entry stays in the table with state Z.
  ASSERT_TRUE(WaitFor([&] { return Find(pid) && Find(pid)->State == 'Z'; }));
  EXPECT_FALSE(os::IsProcessRunning({name}));  // the zombie is still in the table, under its name
  EXPECT_TRUE(WaitFor([&] { return os::ReapIfExited(pid); }));
  EXPECT_FALSE(Find(pid));
  // Already reaped, so the pid is no longer a child, and that also reads as true.
  EXPECT_TRUE(os::ReapIfExited(pid));  // no longer ours
}

TEST(SpawnDetached, StartsTheProgramOnItsOwn) {
  TempFolder temp;
  const fs::path work = temp.path() / "work dir";
  fs::create_directory(work);
  // A socket the caller holds open must not reach the child.
  const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  setenv("KR_SPAWN_TEST", "passed on", 1);
  // Ignored in the parent only during the spawn, to show that the child starts with it handled by
  // default again.
  signal(SIGPIPE, SIG_IGN);
  const auto out = temp.path() / "out";
  // The script writes to a .tmp file and then moves it, so out appears only once complete. The
  // sixth field of stat is the session id.
  const auto script = WriteScript(temp.path() / "probe",
                                  "streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                                  "{ pwd; echo \"$1|$2\"; echo \"$KR_SPAWN_TEST\"; echo \"$streams\"; [ -e /proc/$$/fd/" + std::to_string(socketFd) +
                                  " ] && echo inherited || echo closed; cut -d' ' -f6 /proc/$$/stat;"
                                  " grep SigIgn /proc/$$/status; } > '" + out.string() + ".tmp'; mv '" +
                                  out.string() + ".tmp' '" + out.string() + "'\n");
  // The arguments hold a blank, $ and ; to show they arrive unsplit and unexpanded.
  const pid_t pid = os::SpawnDetached(script, {"a b", "$HOME;x"}, work);
  signal(SIGPIPE, SIG_DFL);
  close(socketFd);
  // The script exits on its own; once it is reaped, out has been written.
  ASSERT_TRUE(WaitFor([&] { return os::ReapIfExited(pid); }));
  std::istringstream lines(ReadFile(out));
  std::string cwd, args, env, in, stdoutPath, stderrPath, inherited, session, sigIgn;
  std::getline(lines, cwd);
  std::getline(lines, args);
  std::getline(lines, env);
  std::getline(lines, in);
  std::getline(lines, stdoutPath);
  std::getline(lines, stderrPath);
  std::getline(lines, inherited);
  std::getline(lines, session);
  std::getline(lines, sigIgn);
  EXPECT_EQ(cwd, work.string());
  EXPECT_EQ(args, "a b|$HOME;x");  // arguments as they are, no shell in between
  EXPECT_EQ(env, "passed on");
  EXPECT_EQ(in, "/dev/null");
  EXPECT_EQ(stdoutPath, "/dev/null");
  EXPECT_EQ(stderrPath, "/dev/null");
  EXPECT_EQ(inherited, "closed");
  // A session id equal to the child's own pid means the child leads a new session.
  EXPECT_EQ(session, std::to_string(pid));  // a session of its own
  // SIGPIPE (bit 13) is handled by default again in the child.
  ASSERT_TRUE(sigIgn.starts_with("SigIgn:")) << sigIgn;
  // substr(7) skips "SigIgn:" and stoull skips the leading blanks. SIGPIPE is 13, so its mask bit
  // is 1 << 12, 0x1000.
  EXPECT_EQ(std::stoull(sigIgn.substr(7), nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << sigIgn;
}

TEST(SpawnDetached, ThrowsWhenTheProgramCannotStart) {
  TempFolder temp;
  EXPECT_THROW(os::SpawnDetached(temp.path() / "missing"), os::OsError);
  std::ofstream(temp.path() / "plain") << "not a program";
  // A file created by ofstream is not executable and is not a program, so spawning it throws.
  EXPECT_THROW(os::SpawnDetached(temp.path() / "plain"), os::OsError);
}

}  // namespace
