#pragma once

#include <sys/types.h>

#include <filesystem>
#include <vector>

// Keeps the companion program `ostrel` running beside the server. The server module's SchedulerTimer calls Check
// on its own thread; nothing else touches the watchdog.
class CompanionWatchdog {
 public:
  // One check: when no live process is named "ostrel" or "ostrel.exe" (any letter case, started from any folder),
  // starts `startFolder`/ostrel in `startFolder`, detached. A missing program or a start that fails does nothing
  // and reports nothing; the next check tries again.
  void Check(const std::filesystem::path& startFolder);

 private:
  // Companions started here and not reaped yet: an exited one must not linger as a zombie.
  std::vector<pid_t> started_;
};
