// Events per second of kr_service on the PostgreSQL test server, side by side in one run: one node reached
// directly, the same node behind HAProxy (the proxy's own cost), and two nodes behind it. Each setup gets its own
// browsers (one loopback address each) that sign in as users of their own and then post the main page's unread
// count tick (a heartbeat write and a count) as fast as their answers come, for the given time, each on one kept-alive
// connection as a browser does.
//
//   eval "$(scripts/servers/postgres-up DIR)"
//   nodes_bench [--clients 50] [--seconds 20] [--service build/programs/kr_service] [--haproxy /usr/sbin/haproxy]
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "bench/support/Arguments.h"
#include "platform/db/TestServers.h"
#include "tests/nodes/NodeCluster.h"

using namespace nodetest;
using Clock = std::chrono::steady_clock;

namespace {

struct Result {
  long events = 0, errors = 0, signIns = 0;
  double seconds = 0;
};

// `clients` browsers from 127.<net>.x sign in through `port`, then tick for `seconds`.
Result Run(int port, int net, int clients, int seconds) {
  std::vector<Browser> browsers;
  for (int i = 0; i < clients; ++i)
    browsers.emplace_back("127." + std::to_string(net) + "." + std::to_string(i / 250) + "." +
                              std::to_string(i % 250 + 1),
                          port, /*keep=*/true);
  std::atomic<long> events{0}, errors{0}, signIns{0};
  std::atomic<bool> go{false};
  Clock::time_point until;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i)
    threads.emplace_back([&, i] {
      Browser& b = browsers[static_cast<std::size_t>(i)];
      try {
        if (!b.SignIn(i)) {
          ++errors;
          return;
        }
      } catch (const std::exception&) {
        ++errors;
        return;
      }
      ++signIns;
      while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const std::string timer = b.IdOf("MessagesTimer");
      while (Clock::now() < until) {
        try {
          const Reply r = b.Post(timer, "timer");
          if (r.status == 200 && r.body.find("\"end\"") == std::string::npos) ++events;
          else ++errors;
        } catch (const std::exception&) {
          ++errors;
        }
      }
    });
  // Every browser signs in first; the timed part is the ticks alone.
  while (signIns + errors < clients) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = Clock::now();
  until = start + std::chrono::seconds(seconds);
  go = true;
  for (auto& t : threads) t.join();
  Result r;
  r.events = events;
  r.errors = errors;
  r.signIns = signIns;
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int clients = std::atoi(BenchArg(argc, argv, "--clients", "50").c_str());
  const int seconds = std::atoi(BenchArg(argc, argv, "--seconds", "20").c_str());
  const std::string service = BenchArg(argc, argv, "--service", "build/programs/kr_service");
  const std::string haproxy = BenchArg(argc, argv, "--haproxy", "/usr/sbin/haproxy");
  const std::string schema = "kr_nodes_bench";
  auto pg = db::TestScratchDatabase(db::Provider::PostgreSQL, schema);
  if (!pg) {
    std::cerr << "nodes_bench: no PostgreSQL test server (KR_TEST_PG)\n";
    return 2;
  }
  try {
    FillOrganisation(*pg, clients * 3 + 10);
    std::string tmpl = (fs::temp_directory_path() / "kr-nodes-bench-XXXXXX").string();
    const fs::path dir = mkdtemp(tmpl.data());
    const int port0 = NodeHome(dir / "node0", *pg, schema, 0), port1 = NodeHome(dir / "node1", *pg, schema, 0);
    const int proxyOne = FreePort(), proxyTwo = FreePort();
    Process node0({service, "--home", (dir / "node0").string(), "--node", "0"}, dir / "node0.txt");
    Process node1({service, "--home", (dir / "node1").string(), "--node", "1"}, dir / "node1.txt");
    WaitUntilServing(port0, node0);
    WaitUntilServing(port1, node1);
    ProxyConfig(dir / "one.cfg", proxyOne, {port0});
    ProxyConfig(dir / "two.cfg", proxyTwo, {port0, port1});
    Process one({haproxy, "-db", "-f", (dir / "one.cfg").string()}, dir / "one.txt");
    Process two({haproxy, "-db", "-f", (dir / "two.cfg").string()}, dir / "two.txt");
    WaitForProxy(proxyOne, one);
    WaitForProxy(proxyTwo, two);
    // Browser i of every setup signs in as the login list's user i, from an address of its setup's own.
    const struct {
      const char* name;
      int port, net;
    } setups[] = {{"one node", port0, 1}, {"one node behind haproxy", proxyOne, 2}, {"two nodes behind haproxy", proxyTwo, 3}};
    std::printf("%d clients, %d s each\n", clients, seconds);
    for (const auto& s : setups) {
      const Result r = Run(s.port, s.net, clients, seconds);
      std::printf("%-26s %8.0f events/s  (%ld events, %ld errors, %ld signed in)\n", s.name, r.events / r.seconds,
                  r.events, r.errors, r.signIns);
      std::fflush(stdout);
    }
    one.Stop();
    two.Stop();
    node0.Stop();
    node1.Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
  } catch (const std::exception& e) {
    std::cerr << "nodes_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
