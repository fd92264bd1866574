// kr_service, the portal server: reads its settings from the start folder, opens the HTTP(S) listener and serves
// until SIGTERM or SIGINT.
//   kr_service [--home DIR] [--node N]
// The start folder is the program's own folder unless --home names another. Several servers on one database are
// nodes 0 to 255, each in its own start folder; only node 0 sends the reminder mails.
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/server/ServerModule.h"
#include "core/session/LoginFrm.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "platform/web/Application.h"
#include "programs/ServiceArguments.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& message, int status = 1) {
  std::cerr << "kr_service: " << message << std::endl;
  return status;
}

}  // namespace

#ifdef KR_WITH_JEMALLOC
// jemalloc's settings (MALLOC_CONF still overrides): freed pages go back to the system within about a second, by
// a thread of its own, so the memory of ended sessions returns without a trim.
extern "C" const char* malloc_conf;
const char* malloc_conf = "background_thread:true,dirty_decay_ms:1000,muzzy_decay_ms:0";
#endif

int main(int argc, char** argv) {
  // With glibc's allocator: memory freed by ended sessions goes back to the system only from whole free pages;
  // spread over one arena per serving thread it mostly does not (the session manager's trim frees far less then).
  // Two arenas unless MALLOC_ARENA_MAX says otherwise.
  if (!getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
  ServiceArguments args;
  try {
    args = ParseServiceArguments(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    return Fail(e.what(), 2);
  }
  const std::optional<fs::path>& home = args.Home;

  std::error_code ec;
  fs::path start;
  if (home) {
    start = fs::absolute(*home, ec);
    if (ec || !fs::is_directory(start, ec)) return Fail("the start folder " + home->string() + " does not exist");
  } else {
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Fail("cannot find the program's own folder: " + ec.message());
    start = exe.parent_path();
  }

  // Termination signals are taken by this thread alone: every thread started below inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a browser that goes away mid-answer must not end the server

  ServerModuleOptions options;
  // The classes the framework makes for every session: the session module, the login page, the main page.
  options.Classes = {web::MainModuleClass<TUniMainModule>(), web::FormClass<TLoginForm>(), web::FormClass<TMainForm>()};
  options.StartPath = start;
  options.NodeNumber = args.Node;
  options.Version = {KR_VERSION_MAJOR, KR_VERSION_MINOR, KR_VERSION_PATCH, KR_VERSION_TWEAK};
  std::optional<TUniServerModule> module;
  try {
    module.emplace(options);
    module->OpenListener();
  } catch (const std::exception& e) {
    module.reset();
    return Fail(e.what());
  }
  std::cout << "kr_service: " << module->Title() << ", " << (module->Options().EnableSSL ? "https" : "http")
            << " on port " << module->ListenerPort() << ", node " << args.Node << ", start folder " << start.string() << std::endl;

  int signal = 0;
  while (sigwait(&stopSignals, &signal) != 0) {
  }
  std::cout << "kr_service: stopping on signal " << signal << std::endl;
  module->UniGUIServerModuleBeforeShutdown();
  module->Shutdown();
  module.reset();
  return 0;
}
