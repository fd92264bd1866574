/*
 * Opens a URL by finding xdg-open on PATH and starting it through SpawnDetached with the URL as
 * its only argument. A detached thread then waits for that process, so the caller does not block
 * and the child is reaped.
 */
#include "platform/os/ShellOpen.h"

#include "platform/os/OsError.h"
#include "platform/os/Processes.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

namespace os {
namespace {

std::filesystem::path FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t cut = dirs.find(':');
    const std::string_view dir = dirs.substr(0, cut);
    // Only absolute entries are tried, because an empty or relative entry would be resolved
    // against the current directory.
    if (!dir.empty() && dir.front() == '/') {
      const auto candidate = std::filesystem::path(dir) / program;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (cut == std::string_view::npos) break;
    dirs.remove_prefix(cut + 1);
  }
  throw OsError("cannot find \"" + std::string(program) + "\" on PATH");
}

}  // namespace

void OpenUrl(const std::string& url) {
  const pid_t pid = SpawnDetached(FindOnPath("xdg-open"), {url});
  // Some desktops keep xdg-open running as long as the browser window: wait for it off the caller's thread.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace os
