#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The machine's processes, read from /proc, and programs started detached from the caller.
namespace os {

struct ProcessInfo {
  pid_t Pid = 0;
  pid_t ParentPid = 0;
  char State = '?';      // from /proc/PID/stat: 'R', 'S', 'Z' (zombie), ...
  std::string Comm;      // the kernel's name of the process (at most 15 bytes)
  std::string ExeName;   // file-name part of /proc/PID/exe; "" when it cannot be read (another user's process)
};

// Every process of the machine, whatever its user. Processes that end during the scan are left out.
std::vector<ProcessInfo> ListProcesses();

// True when `name` equals one of `names`, ASCII letters compared without regard to case.
bool ProcessNameMatches(std::string_view name, const std::vector<std::string>& names);

// True when a live process (not a zombie) has a name, or an executable file name, that matches one of `names`.
bool IsProcessRunning(const std::vector<std::string>& names);
// The same over a list already taken.
bool IsProcessRunning(const std::vector<ProcessInfo>& processes, const std::vector<std::string>& names);

// Starts `program` with `arguments` (argv[1...]) in a session of its own, the standard streams on /dev/null, no
// descriptor but those three inherited, default signal handling, the caller's environment, in `workingFolder`
// (the caller's when nullopt). Does not wait; the caller reaps the child (ReapIfExited). Throws OsError naming the
// program when it cannot be started.
pid_t SpawnDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                    const std::optional<std::filesystem::path>& workingFolder = std::nullopt);

// Reaps the child `pid` when it has ended. True when it is gone (reaped now, or not a child of ours any more).
bool ReapIfExited(pid_t pid);

}  // namespace os
