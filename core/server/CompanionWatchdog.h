#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "platform/os/Processes.h"

// Keeps the companion program `ostrel` running beside the server. The server module's SchedulerTimer calls Check
// on its own thread; nothing else touches the watchdog.
class CompanionWatchdog {
 public:
  using ProcessLister = std::function<std::vector<os::ProcessInfo>()>;
  // `listProcesses` gives the processes a check looks through: the whole machine unless a test says otherwise.
  explicit CompanionWatchdog(ProcessLister listProcesses = os::ListProcesses) : listProcesses_(std::move(listProcesses)) {}

  // One check: when no live process is named "ostrel" or "ostrel.exe" (any letter case, started from any folder),
  // starts `startFolder`/ostrel in `startFolder`, detached. A missing program or a start that fails does nothing
  // and reports nothing; the next check tries again.
  void Check(const std::filesystem::path& startFolder);

 private:
  // Companions started here and not reaped yet: an exited one must not linger as a zombie.
  std::vector<pid_t> started_;
  ProcessLister listProcesses_;
};
