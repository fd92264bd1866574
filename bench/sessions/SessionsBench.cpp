// sessions_bench: the resident memory of the server process and its physical database connections with 0, 100
// and 1,000 idle browser sessions, each signed in through the login page and standing on the main page after the
// personal tab's first load (the portal's own session module, login page and main page, driven in-process in one
// application, as the server holds them).
//
//   sessions_bench --org FILE.sqlite [--portal DIR] [--sessions 0,100,1000]
//   sessions_bench --pg [--workers 2000] [--portal DIR] [--sessions ...]
//                        (the test server of scripts/servers/postgres-up: KR_TEST_PG, ...; a synthetic
//                         organisation is written into a scratch schema first)
//
// The users are the organisation's, password "demo" (tools/kr_synthetic_org), taken in turn. --portal names the
// assembled portal folder whose Languages/ and Icons/ are copied (default build/portal).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "bench/sessions/BenchPortal.h"

namespace {

long RssKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bench_portal;
  std::vector<int> counts;
  {
    std::stringstream list(Arg(argc, argv, "--sessions", "0,100,1000"));
    for (std::string n; std::getline(list, n, ',');) counts.push_back(std::atoi(n.c_str()));
  }
  try {
    const Portal portal(argc, argv);
    std::vector<std::unique_ptr<web::TestSession>> sessions;
    malloc_trim(0);
    const long base = RssKiB();
    std::printf("%s\n", portal.OnPostgres() ? "PostgreSQL" : "SQLite");
    std::printf("%10s %12s %12s %16s %14s\n", "sessions", "RSS MiB", "x 0 sessions", "per session KiB",
                "connections");
    double signInMs = 0;
    for (int target : counts) {
      while (static_cast<int>(sessions.size()) < target) {
        const auto t0 = std::chrono::steady_clock::now();
        sessions.push_back(portal.SignIn(sessions.size()));
        signInMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      }
      malloc_trim(0);
      const long rss = RssKiB();
      const auto& pool = SessionConnections();
      std::printf("%10d %12.1f %12.2f %16.1f %8zu (%zu in use)\n", target, rss / 1024.0,
                  static_cast<double>(rss) / static_cast<double>(base),
                  target ? static_cast<double>(rss - base) / target : 0.0, pool.IdleCount() + pool.InUseCount(),
                  pool.InUseCount());
    }
    if (!sessions.empty())
      std::printf("sign-in and personal tab: %.1f ms per session on average\n",
                  signInMs / static_cast<double>(sessions.size()));
  } catch (const std::exception& e) {
    std::cerr << "sessions_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
