// heartbeat_bench: the main page's 30-second heartbeat (MessagesTimer: the online stamp, a write, and the unread
// count) and the messenger list's 5-second tick (PassiveChatTimer) with 1, 16 and 64 signed-in sessions firing
// at once, each session on its own thread, as concurrent browsers' requests run on the server's threads. Every
// tick is timed through the page; p50 and p99 per case. On SQLite the same run measures the rollback journal
// (JournalMode=jmDelete) and the journal mode the server picks by itself (the write-ahead log), both under
// Synchronous smExtra, the creation value.
//
//   heartbeat_bench --org FILE.sqlite [--portal DIR] [--clients 1,16,64] [--ticks 20]
//   heartbeat_bench --pg [--workers 2000] [--portal DIR] [--clients ...] [--ticks ...]
#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/sessions/BenchPortal.h"
#include "pages/MessagesUnit.h"

namespace {

struct Figures {
  double p50 = 0, p99 = 0;
};

Figures Percentiles(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(q * (ms.size() - 1) + 0.5))]; };
  return {at(0.50), at(0.99)};
}

// Every client fires `ticks` times at once with the others; the latencies of all ticks.
template <class Fire>
std::vector<double> Burst(std::vector<std::unique_ptr<web::TestSession>>& clients, int ticks, Fire fire) {
  std::vector<std::vector<double>> each(clients.size());
  std::barrier start(static_cast<std::ptrdiff_t>(clients.size()));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < clients.size(); ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      for (int k = 0; k < ticks; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        fire(*clients[i]);
        each[i].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
    });
  for (auto& t : threads) t.join();
  std::vector<double> all;
  for (auto& v : each) all.insert(all.end(), v.begin(), v.end());
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bench_portal;
  std::vector<int> counts;
  {
    std::stringstream list(Arg(argc, argv, "--clients", "1,16,64"));
    for (std::string n; std::getline(list, n, ',');) counts.push_back(std::atoi(n.c_str()));
  }
  const int ticks = std::max(1, std::atoi(Arg(argc, argv, "--ticks", "20").c_str()));
  try {
    Portal portal(argc, argv);
    std::vector<std::pair<std::string, std::string>> modes;
    if (portal.OnPostgres()) modes = {{"PostgreSQL", ""}};
    else
      modes = {{"SQLite, rollback journal", "JournalMode=jmDelete\nSynchronous=smExtra\n"},
               {"SQLite, write-ahead log", "JournalMode=jmDefault\nSynchronous=smExtra\n"}};
    std::printf("%-26s %8s %12s %12s %12s %12s %6s %6s\n", "database", "clients", "beat p50 ms", "beat p99 ms",
                "list p50 ms", "list p99 ms", "stmts", "stmts");
    for (const auto& [name, lines] : modes) {
      portal.SetConnectionIni(lines);
      for (int n : counts) {
        std::vector<std::unique_ptr<web::TestSession>> clients;
        for (int i = 0; i < n; ++i) clients.push_back(portal.SignIn(static_cast<std::size_t>(i)));
        auto& first = dynamic_cast<TUniMainModule&>(clients.front()->GetSession().MainModule());
        const db::StatementCounter beatStatements(first.UniConnection);
        const Figures beat = Percentiles(Burst(clients, ticks, [](web::TestSession& t) {
          t.Tick(t.Form<TMainForm>().MessagesTimer);
        }));
        const double perBeat = static_cast<double>(beatStatements.Count()) / ticks;
        for (auto& t : clients) t->Run([] { MessagesForm().ShowModal(); });
        const db::StatementCounter listStatements(first.UniConnection);
        const Figures list = Percentiles(Burst(clients, ticks, [](web::TestSession& t) {
          t.Tick(t.Form<TMessagesForm>().PassiveChatTimer);
        }));
        const double perList = static_cast<double>(listStatements.Count()) / ticks;
        std::printf("%-26s %8d %12.2f %12.2f %12.2f %12.2f %6.1f %6.1f\n", name.c_str(), n, beat.p50, beat.p99,
                    list.p50, list.p99, perBeat, perList);
        std::fflush(stdout);
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "heartbeat_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
