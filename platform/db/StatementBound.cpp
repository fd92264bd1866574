#include "platform/db/StatementBound.h"

#include <algorithm>
#include <string>
#include <thread>

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>  // SQLite's own header, inside namespace sqlite_api

#include "platform/db/ConnectionImpl.h"

namespace db {
namespace {

using Clock = std::chrono::steady_clock;

bool PastDeadline(const Link& link) { return link.bound.count() > 0 && Clock::now() >= link.started + link.bound; }

// SQLite: a lock held by another connection is waited for in short sleeps as long as the connection's own busy
// timeout says (BusyTimeout; none: not at all), and never past the statement's deadline.
int BusyUntilDeadline(void* data, int count) {
  const Link& link = *static_cast<const Link*>(data);
  const auto wait = std::min<Clock::duration>(link.bound, std::chrono::milliseconds(link.savedBusyMs));
  const auto left = link.started + wait - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  const auto step = std::chrono::milliseconds(std::min(1 << std::min(count, 4), 20));
  std::this_thread::sleep_for(std::min<Clock::duration>(step, left));
  return 1;
}

// SQLite: a statement still running at its deadline is interrupted (and its changes undone).
int StopAtDeadline(void* data) { return PastDeadline(*static_cast<const Link*>(data)) ? 1 : 0; }

using sqlite_api::sqlite3;

// The backend's class is in its plugin, loaded at run time: the sanitizer's type check of the cast has no type
// information to check against here.
__attribute__((no_sanitize("vptr"))) sqlite3* SqliteHandle(soci::session& s) {
  return static_cast<soci::sqlite3_session_backend*>(s.get_backend())->conn_;
}

// SQLite's busy timeout as the connection was opened with (PRAGMA busy_timeout), read through SQLite itself.
int BusyTimeoutOf(sqlite3* db) {
  sqlite_api::sqlite3_stmt* st = nullptr;
  int ms = 0;
  if (sqlite_api::sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK &&
      sqlite_api::sqlite3_step(st) == SQLITE_ROW)
    ms = sqlite_api::sqlite3_column_int(st, 0);
  sqlite_api::sqlite3_finalize(st);
  return ms;
}

}  // namespace

void StartStatementClock(Link& link) { link.started = Clock::now(); }

bool RanPastBound(const Link& link) {
  return link.bound.count() > 0 && Clock::now() + std::chrono::milliseconds(50) >= link.started + link.bound;
}

void ApplyStatementBound(Link& link, Provider kind, std::chrono::milliseconds bound) {
  soci::session& s = *link.session;
  const long long ms = std::max<long long>(bound.count(), 0);
  const std::string seconds = std::to_string(std::max<long long>((ms + 999) / 1000, 1));
  switch (kind) {
    case Provider::PostgreSQL:
      s << "SET statement_timeout = " + std::to_string(ms);
      s << "SET lock_timeout = " + std::to_string(ms);
      break;
    case Provider::MySQL: {
      const std::string maria = ms ? "SET SESSION max_statement_time = " + std::to_string(ms / 1000.0)
                                   : std::string("SET SESSION max_statement_time = DEFAULT");
      const std::string mysql = ms ? "SET SESSION max_execution_time = " + std::to_string(ms)
                                   : std::string("SET SESSION max_execution_time = DEFAULT");
      // MariaDB's variable first: MySQL does not know it.
      if (link.mariaDb < 0) {
        try {
          s << maria;
          link.mariaDb = 1;
        } catch (const soci::soci_error&) {
          link.mariaDb = 0;
        }
      } else {
        s << (link.mariaDb == 1 ? maria : mysql);
      }
      if (link.mariaDb == 0) s << mysql;
      s << (ms ? "SET SESSION innodb_lock_wait_timeout = " + seconds
               : std::string("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
      break;
    }
    case Provider::SQLite: {
      sqlite3* db = SqliteHandle(s);
      if (link.savedBusyMs < 0) link.savedBusyMs = BusyTimeoutOf(db);
      if (ms) {
        sqlite_api::sqlite3_busy_handler(db, BusyUntilDeadline, &link);
        sqlite_api::sqlite3_progress_handler(db, 1000, StopAtDeadline, &link);
      } else {
        sqlite_api::sqlite3_progress_handler(db, 0, nullptr, nullptr);
        sqlite_api::sqlite3_busy_timeout(db, link.savedBusyMs);
      }
      break;
    }
    default:
      break;  // the ODBC kinds and Firebird: no bound of their own here
  }
  link.bound = bound;
}

}  // namespace db
