// db_bench: many small reads over one connection, the way pages and services ask for single items.
//   db_bench FILE.sqlite [PASSES]   (an organisation from kr_synthetic_org)
// Prints, per read kind, the best time of the passes: one key lookup per worker, each a statement of its own, and
// the same lookups inside one read transaction (as a page load, a tick or a reminder batch makes them) and with
// the reads of a session's connection sharing one.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"

namespace {

// Runs `run` `passes` times and returns the fastest wall-clock time in milliseconds, so a slower
// first pass on cold caches does not set the result.
double BestMs(int passes, const std::function<void()>& run) {
  // Starts above any real duration, so the first pass always becomes the best.
  double best = 1e300;
  for (int i = 0; i < passes; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: db_bench FILE.sqlite [PASSES]\n";
    return 2;
  }
  // A missing PASSES gives 3; zero, a negative number or text that atoi reads as 0 is raised to 1,
  // so BestMs always runs at least once.
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  // Any std::exception from opening or querying ends the run with its message on stderr and exit
  // code 1.
  try {
    db::ConnectionParams p;
    p.ProviderName = "SQLite";
    p.Database = argv[1];
    db::Connection c = db::Connection::Open(p);
    // The worker keys in key order, read once and reused by every per-id pass below.
    std::vector<std::int64_t> ids;
    for (const auto& r : c.Query("SELECT ID FROM LITE_WORKER ORDER BY ID", {}, {db::FieldType::Int64}))
      ids.push_back(db::AsInt64(r[0]));
    // Rows summed over every pass of every kind and printed at the end, so the query results are
    // used.
    std::size_t seen = 0;
    const double byId = BestMs(passes, [&] {
      for (auto id : ids)
        seen += c.Query("SELECT ID, WORKER_NAME, WORKER_GENDER, WORKER_BIRTH_DATE FROM LITE_WORKER WHERE ID = :id",
                        {id}, {db::FieldType::Int64, db::FieldType::Text, db::FieldType::Int64, db::FieldType::Text})
                    .size();
    });
    // The same statements as the byId pass, kept in a lambda so the transaction pass runs exactly
    // the same lookups.
    auto byIdLookups = [&] {
      for (auto id : ids)
        seen += c.Query("SELECT ID, WORKER_NAME, WORKER_GENDER, WORKER_BIRTH_DATE FROM LITE_WORKER WHERE ID = :id",
                        {id}, {db::FieldType::Int64, db::FieldType::Text, db::FieldType::Int64, db::FieldType::Text})
                    .size();
    };
    const double byIdInOne = BestMs(passes, [&] {
      // Held for the whole pass, so every lookup of the pass runs inside this one read
      // transaction, which ends when the lambda returns.
      const db::ReadTransaction reads(c);
      byIdLookups();
    });
    // Only workers with a positive user id, in worker order; their count is printed with the
    // result.
    std::vector<std::int64_t> users;
    for (const auto& r : c.Query("SELECT WORKER_USER_ID FROM LITE_WORKER WHERE WORKER_USER_ID > 0 ORDER BY ID", {},
                                 {db::FieldType::Int64}))
      users.push_back(db::AsInt64(r[0]));
    // Takes the connection as a parameter, so the same lookups are timed on `c` and on the pooled
    // connection.
    auto byUserLookups = [&](db::Connection& on) {
      for (auto u : users)
        seen += on.Query("SELECT ID, WORKER_NAME FROM LITE_WORKER WHERE WORKER_USER_ID = :u", {u},
                         {db::FieldType::Int64, db::FieldType::Text})
                    .size();
    };
    const double byUser = BestMs(passes, [&] { byUserLookups(c); });
    db::ConnectionPool pool;
    // A second connection from a pool, opened with the same parameters as `c`.
    db::Connection shared = pool.Acquire(p);
    shared.ShareReads(true);
    // Release runs at the end of each timed pass, so its cost is part of byUserShared.
    const double byUserShared = BestMs(passes, [&] {
      byUserLookups(shared);
      shared.Release();
    });
    // No field types are passed here, unlike the worker lookups; the printout labels this pass
    // "any columns".
    const double staff = BestMs(passes, [&] {
      for (auto id : ids)
        seen += c.Query("SELECT ID, WORKER_ID, STAFF_ID, WORKER_STATUS, ENTRY_DATE FROM LITE_WORKER_STAFF WHERE ID = :id",
                        {id})
                    .size();
    });
    // Worker id n counts the contact rows with keys 3n to 3n+2; for example, id 5 counts the keys
    // 15 to 17. COUNT(*) always returns one row, so the dereference has a value.
    const double count = BestMs(passes, [&] {
      for (auto id : ids)
        seen += static_cast<std::size_t>(
            db::AsInt64(*c.QueryValue("SELECT COUNT(*) FROM LITE_WORKER_CONTACT WHERE ID BETWEEN :a AND :b",
                                      {id * 3, id * 3 + 2})));
    });
    std::cout << ids.size() << " workers, best of " << passes << " passes (" << seen << " rows seen)\n"
              << "  worker by id, typed columns:   " << byId << " ms\n"
              << "    the same in one read transaction: " << byIdInOne << " ms\n"
              << "  worker by user id (" << users.size() << " users): " << byUser << " ms\n"
              << "    reads shared by a session's connection: " << byUserShared << " ms\n"
              << "  staff row by id, any columns:  " << staff << " ms\n"
              << "  count over a key range:        " << count << " ms\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "db_bench: " << e.what() << "\n";
    return 1;
  }
}
