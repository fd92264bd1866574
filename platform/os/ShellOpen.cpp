#include "platform/os/ShellOpen.h"

#include "platform/os/Processes.h"

#include <sys/wait.h>

#include <thread>

namespace os {

void OpenUrl(const std::string& url) {
  // Some desktops keep xdg-open running as long as the browser window: wait for it off the caller's thread.
  const pid_t pid = SpawnDetached("/usr/bin/xdg-open", {url});
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace os
