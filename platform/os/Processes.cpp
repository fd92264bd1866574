/*
 * Reads the machine's processes from /proc and starts programs detached from the server.
 * ListProcesses makes one ProcessInfo for each numeric /proc entry from its stat file and exe
 * link. IsProcessRunning matches names over that list and skips zombies. SpawnDetached starts a
 * program with posix_spawn in a session of its own; the caller keeps the returned ID and calls
 * ReapIfExited until it gives true, so that an ended child does not stay a zombie.
 */
#include "platform/os/Processes.h"

#include "platform/os/OsError.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <memory>
#include <system_error>

extern char** environ;

namespace os {
namespace {

std::optional<std::string> ReadSmallFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data(4096, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  return data;
}

std::optional<pid_t> ParsePid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pid);
  // from_chars takes no sign or blanks, and the end check refuses trailing text, so names such as
  // "self" give nullopt.
  if (ec != std::errc{} || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

// /proc/PID/stat: "pid (comm) state ppid ...". The name may hold ") ", so the last ")" ends it.
bool ParseStat(std::string_view stat, ProcessInfo& info) {
  const size_t open = stat.find('(');
  const size_t close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
  info.Comm = std::string(stat.substr(open + 1, close - open - 1));
  std::string_view rest = stat.substr(close + 1);
  // After ")" come a space, the state letter and a space, skipped together by the prefix of three.
  // Example: "1 (systemd) S 0 1" gives Comm "systemd", State 'S' and ParentPid 0.
  if (rest.size() < 4 || rest[0] != ' ') return false;
  info.State = rest[1];
  rest.remove_prefix(3);
  const size_t end = rest.find(' ');
  const auto ppid = rest.substr(0, end);
  // Zero is handled apart because ParsePid refuses it, yet the kernel reports 0 as the parent of
  // its first processes.
  if (ppid == "0") {
    info.ParentPid = 0;
  } else if (auto p = ParsePid(ppid)) {
    info.ParentPid = *p;
  } else {
    return false;
  }
  return true;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};
struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

}  // namespace

std::vector<ProcessInfo> ListProcesses() {
  std::vector<ProcessInfo> processes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const auto pid = ParsePid(it->path().filename().native());
    if (!pid) continue;
    const auto stat = ReadSmallFile(it->path() / "stat");
    ProcessInfo info;
    info.Pid = *pid;
    if (!stat || !ParseStat(*stat, info)) continue;
    std::error_code linkError;
    // Reading exe fails for other accounts' processes; ExeName then stays empty.
    std::string exe = std::filesystem::read_symlink(it->path() / "exe", linkError).filename().native();
    if (!linkError) {
      // A program whose file was replaced or removed still runs under its old name.
      constexpr std::string_view kDeleted = " (deleted)";
      if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
      info.ExeName = std::move(exe);
    }
    processes.push_back(std::move(info));
  }
  return processes;
}

bool ProcessNameMatches(std::string_view name, const std::vector<std::string>& names) {
  for (const std::string& candidate : names) {
    if (candidate.size() != name.size()) continue;
    bool equal = true;
    for (size_t i = 0; equal && i < name.size(); ++i) equal = AsciiUpper(name[i]) == AsciiUpper(candidate[i]);
    if (equal) return true;
  }
  return false;
}

bool IsProcessRunning(const std::vector<std::string>& names) { return IsProcessRunning(ListProcesses(), names); }

bool IsProcessRunning(const std::vector<ProcessInfo>& processes, const std::vector<std::string>& names) {
  bool running = false;
  for (const ProcessInfo& p : processes) {
    if (p.State == 'Z' || p.State == 'X') continue;
    // The kernel cuts Comm to 15 bytes, so a longer program name can match only through ExeName.
    if (ProcessNameMatches(p.Comm, names) || (!p.ExeName.empty() && ProcessNameMatches(p.ExeName, names)))
      running = true;
  }
  return running;
}

pid_t SpawnDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                    const std::optional<std::filesystem::path>& workingFolder) {
  FileActions files;
  for (int fd = 0; fd <= 2; ++fd)
    posix_spawn_file_actions_addopen(&files.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  // The server's listening socket and database handles must not live on in the child.
  posix_spawn_file_actions_addclosefrom_np(&files.actions, 3);
  if (workingFolder) posix_spawn_file_actions_addchdir_np(&files.actions, workingFolder->c_str());

  SpawnAttributes attrs;
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  // Resetting every signal to its default and using an empty mask keep ignored or blocked signals
  // of the server from reaching the child; SETSID detaches it from the caller's session and
  // terminal.
  posix_spawnattr_setsigdefault(&attrs.attributes, &all);
  posix_spawnattr_setsigmask(&attrs.attributes, &none);
  posix_spawnattr_setflags(&attrs.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argvStrings;
  argvStrings.push_back(program.native());
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& s : argvStrings) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn searches no PATH, so program must be a path to the file.
  const int rc = posix_spawn(&pid, program.c_str(), &files.actions, &attrs.attributes, argv.data(), environ);
  // posix_spawn returns the error number itself rather than setting errno.
  if (rc != 0) throw OsError("cannot start \"" + program.string() + "\": " + std::system_category().message(rc));
  return pid;
}

bool ReapIfExited(pid_t pid) {
  int status = 0;
  // With WNOHANG, waitpid returns 0 at once while the child still runs, which gives false.
  const pid_t rc = waitpid(pid, &status, WNOHANG);
  if (rc == pid) return true;
  // ECHILD means there is no such child to wait for, as after an earlier reap, so it counts as
  // gone.
  return rc < 0 && errno == ECHILD;
}

}  // namespace os
