// personal_bench: the main page's personal tab load (LoadPersonalTimer: the user's row, the linked workers, each
// one's first post, the contacts, the answer to the browser) of signed-in sessions, through the page, against the
// bare SQL reads of the same rows on one connection inside one read transaction (the indexes in place), in the
// same run. The times are per load, best of the passes.
//
//   personal_bench --org FILE.sqlite [--portal DIR] [--sessions 200] [--passes 5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <vector>

#include "bench/sessions/BenchPortal.h"

namespace {

// Runs `run` `passes` times and divides the shortest wall time by `loads`; for example, pass times
// of 120, 100 and 110 ms over 200 loads give 0.5 ms per load. main holds `passes` at one or more,
// so the 1e300 start is always replaced.
template <class F>
double BestMsPerLoad(int passes, std::size_t loads, F run) {
  double best = 1e300;
  for (int i = 0; i < passes; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best / static_cast<double>(loads);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bench_portal;
  // Both counts are held at one or more, so a zero, negative or non-numeric value still gives one
  // session and one pass.
  const int count = std::max(1, std::atoi(Arg(argc, argv, "--sessions", "200").c_str()));
  const int passes = std::max(1, std::atoi(Arg(argc, argv, "--passes", "5").c_str()));
  try {
    // The bare reads open the --org file directly, so PostgreSQL is refused before any portal is
    // built.
    if (Flag(argc, argv, "--pg")) throw std::runtime_error("personal_bench runs on SQLite (--org)");
    const Portal portal(argc, argv);
    std::vector<std::unique_ptr<web::TestSession>> sessions;
    std::vector<int> users;
    for (int i = 0; i < count; ++i) {
      sessions.push_back(portal.SignIn(static_cast<std::size_t>(i)));
      // SignIn takes the login list's users in turn, so users repeat once `count` passes the
      // list's length; the bare reads below repeat them the same way.
      users.push_back(dynamic_cast<TUniMainModule&>(sessions.back()->GetSession().MainModule()).CurrentUserId);
    }
    std::int64_t pageStatements = 0;
    const double page = BestMsPerLoad(passes, sessions.size(), [&] {
      for (auto& t : sessions) {
        auto& main = t->Form<TMainForm>();
        auto& m = dynamic_cast<TUniMainModule&>(t->GetSession().MainModule());
        // The timer is enabled again inside the session before each tick, so every pass fires the
        // load again after the tick SignIn already made.
        t->Run([&] { main.LoadPersonalTimer.SetEnabled(true); });
        // The counter starts after the enabling step, so only the tick's statements are counted;
        // the sum runs over all passes and is divided by users times passes below.
        const db::StatementCounter statements(m.UniConnection);
        t->Tick(main.LoadPersonalTimer);
        pageStatements += statements.Count();
      }
    });

    // A request that reaches no control: the framework's own cost of a request and its answer.
    const double empty = BestMsPerLoad(passes, sessions.size(), [&] {
      for (auto& t : sessions) {
        web::EventRequest e;
        e.Form = t->Form<TMainForm>().Id();
        e.Control = "no-such-control";
        e.Type = "click";
        t->Post(e);
      }
    });

    // A separate connection to the same organisation file, so the page's sessions and their
    // connections play no part in the bare timing.
    db::Connection c = db::Connection::Open(tools::SqliteParams(Arg(argc, argv, "--org", ""), false));
    std::size_t rows = 0;
    // Counts every statement on `c` across all passes.
    const db::StatementCounter bareStatements(c);
    using T = db::FieldType;
    const double bare = BestMsPerLoad(passes, users.size(), [&] {
      for (int u : users) {
        // Each user's reads run in their own read transaction, closed when `reads` leaves scope at
        // the end of the user.
        const db::ReadTransaction reads(c);
        rows += c.Query("SELECT ID, USER_PASSWORD FROM LITE_USERS_LIST WHERE ID = :u", {u}, {T::Int64, T::Text}).size();
        // Holds the ID of the user's last worker in ID order; it stays -1 when the user has no
        // worker, and the contacts read is then skipped.
        std::int64_t last = -1;
        for (const auto& w : c.Query("SELECT ID, WORKER_NAME, WORKER_GENDER, WORKER_PHOTO_NAME FROM LITE_WORKER "
                                     "WHERE WORKER_USER_ID = :u ORDER BY ID",
                                     {u}, {T::Int64, T::Text, T::Int64, T::Text})) {
          last = db::AsInt64(w[0]);
          // Walks the worker's posts with status 0 in ID order until one leads to an org-tree
          // element with a non-empty name.
          for (const auto& ws : c.Query("SELECT ID, STAFF_ID FROM LITE_WORKER_STAFF WHERE WORKER_ID = :w AND "
                                        "WORKER_STATUS = 0 ORDER BY ID",
                                        {last}, {T::Int64, T::Int64})) {
            const auto staff = c.Query("SELECT ID, ORG_ELEMENT_ID FROM LITE_STAFF WHERE ID = :s", {db::AsInt64(ws[1])},
                                       {T::Int64, T::Int64});
            // A post whose staff row is missing is passed over and the next post is tried.
            if (staff.empty()) continue;
            const auto e = c.Query("SELECT ID, ELEMENT_NAME FROM LITE_ORG_TREE WHERE ID = :e",
                                   {db::AsInt64(staff[0][1])}, {T::Int64, T::Text});
            rows += e.size();
            if (!e.empty() && !db::AsText(e[0][1]).empty()) break;
          }
        }
        if (last >= 0)
          rows += c.Query("SELECT ID, WORKER_ID, CONTACT_TYPE, CONTACT, CONTACT_INFO FROM LITE_WORKER_CONTACT WHERE WORKER_ID = :w "
                          "ORDER BY ID",
                          {last})
                      .size();
      }
    });
    // Statement counts build up over every pass, while the times are the best pass per load, so
    // statements are divided by users times passes.
    const double loads = static_cast<double>(users.size()) * passes;
    std::printf("%zu signed-in users, best of %d passes (%zu bare rows read)\n", users.size(), passes, rows);
    std::printf("  personal tab through the page: %.3f ms per load, %.1f statements\n", page,
                static_cast<double>(pageStatements) / loads);
    std::printf("  bare SQL of the same rows:     %.3f ms per load, %.1f statements\n", bare,
                static_cast<double>(bareStatements.Count()) / loads);
    std::printf("  a request that does nothing:   %.3f ms\n", empty);
    // The second ratio takes the framework's empty-request cost out of the page time before
    // comparing it with the bare reads.
    std::printf("  page / bare: %.2f x; page less the empty request / bare: %.2f x\n", page / bare,
                (page - empty) / bare);
  } catch (const std::exception& e) {
    std::cerr << "personal_bench: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
