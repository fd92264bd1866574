#include "core/server/CompanionWatchdog.h"

#include "platform/os/OsError.h"
#include "platform/os/Processes.h"

#include <algorithm>
#include <system_error>

void CompanionWatchdog::Check(const std::filesystem::path& startFolder) {
  std::erase_if(started_, [](pid_t pid) { return os::ReapIfExited(pid); });
  if (os::IsProcessRunning(listProcesses_(), {"ostrel", "ostrel.exe"})) return;

  const std::filesystem::path program = startFolder / "ostrel";
  std::error_code ec;
  if (!std::filesystem::exists(program, ec)) return;  // follows a link to its target
  try {
    started_.push_back(os::SpawnDetached(program, {}, startFolder));
  } catch (const os::OsError&) {
    // Not reported; the next check tries again.
  }
}
