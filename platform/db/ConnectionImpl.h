#pragma once
// Inside the database layer only: the state of an open connection and of a pool.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <soci/soci.h>

#include "platform/db/ConnectString.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/StatementCache.h"

namespace db {

namespace detail {

inline std::string Replace(std::string text, const std::string& what, const std::string& with) {
  if (what.empty()) return text;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + with.size()))
    text.replace(pos, what.size(), with);
  return text;
}

inline std::string ErrorText(const std::exception& e) {
  // The backend's own message, without SOCI's context (which repeats bound values).
  if (auto* se = dynamic_cast<const soci::soci_error*>(&e)) return se->get_error_message();
  return e.what();
}


}  // namespace detail

using detail::ErrorText;
using detail::Replace;

// A physical connection with the statements kept on it; it goes to the pool and back as one.
struct Link {
  std::unique_ptr<soci::session> session;
  StatementCache statements;  // declared after the session: destroyed before it
  bool broken = false;        // the server went away under it: never handed out again
  // The statement bound as set on this connection (StatementBound.h) and the start of the running statement.
  std::chrono::milliseconds bound{0};
  std::chrono::steady_clock::time_point started{};
  int savedBusyMs = -1;  // SQLite: the busy timeout the bound replaced; -1 before the first bound
  int mariaDb = -1;      // MySQL kind: 1 MariaDB, 0 MySQL, -1 not asked yet
  ~Link();
};

struct Connection::Impl {
  std::int64_t statementsRun = 0;
  StatementObserver observer;
  std::unique_ptr<Link> link;  // none between requests when pooled: taken again at the next statement
  ConnectTarget target;
  std::string password;
  bool inTransaction = false;
  bool shareReads = false;  // see Connection::ShareReads
  bool readOpen = false;    // the shared read transaction is open
  bool pooled = false;
  std::chrono::milliseconds statementBound{0};  // see Connection::SetStatementBound
  std::weak_ptr<ConnectionPool::State> pool;
  std::string poolKey;

  bool IsOpen() const { return link || (pooled && !pool.expired()); }
  // The physical connection, taken from the pool when none is held, with the statement bound set on it and its
  // clock started. Throws DbError.
  Link& Held();
  soci::session& Sql() { return *Held().session; }
  StatementCache& Statements() { return Held().statements; }
  // Gives the physical connection back (rolled back first); a broken one is dropped.
  void Let();
  // After a failed statement: whether the server is still there.
  void CheckAlive() noexcept {
    if (link && !link->broken && !link->session->is_connected()) link->broken = true;
  }

  std::string Scrub(std::string text) const {
    text = Replace(std::move(text), target.ConnectString, "<connection string>");
    if (password.size() >= 4) text = Replace(std::move(text), password, "***");
    return text;
  }

  [[noreturn]] void Fail(std::string_view sql, const std::exception& e) const {
    std::string msg = target.Description + ": " + Scrub(ErrorText(e));
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (!sql.empty()) msg += " (statement: " + std::string(sql) + ")";
    throw DbError(msg);
  }

  // PostgreSQL cannot deallocate a statement inside a failed transaction; it waits for the transaction's end.
  bool DeferStatementDrop() const { return (inTransaction || readOpen) && target.Kind == Provider::PostgreSQL; }

  // The shared read transaction, begun before a read that is not inside an explicit transaction.
  void BeginReads() {
    if (!shareReads || inTransaction || readOpen) return;
    Sql().begin();
    readOpen = true;
  }
  // Ends the shared read transaction (a read-only one: committing and rolling back are the same to the data).
  // A physical connection on which it cannot be ended is let go at once (no later statement may run inside it);
  // a pooled connection takes a new one at its next statement.
  void EndReads(bool failed = false) noexcept;

  // After a failed statement: drops its kept form, ends what it left open, and throws (the caller's own failure
  // with `passAsIs` and a DbError as they are, any other with the statement added).
  [[noreturn]] void FailStatement(const std::optional<std::string>& key, std::string_view sql,
                                  const std::exception& e, bool passAsIs);

  // The kept statement under `key` (none: nullopt) with these values bound, else a new one owned by `fresh`;
  // `types` null for a statement without rows.
  CachedStatement* TakeStatement(const std::optional<std::string>& key, std::string_view sql,
                                 const std::vector<Param>& params, const std::vector<FieldType>* types,
                                 std::unique_ptr<CachedStatement>& fresh);

  // Commits or rolls back the explicit transaction; statements set aside during it are freed either way.
  void EndTransaction(void (soci::session::*end)(), const char* what) {
    inTransaction = false;
    try {
      (Sql().*end)();
    } catch (const std::exception& e) {
      Statements().Release();
      CheckAlive();
      Fail(what, e);
    }
    Statements().Release();
  }

  // Firebird keeps a transaction open all the time; outside an explicit one each statement is committed, so
  // writes become visible and the next read sees what others committed.
  void EndStatement() {
    if (!inTransaction && target.Kind == Provider::InterBase) Sql().commit();
  }
  void AbortStatement() noexcept {
    if (!inTransaction && target.Kind == Provider::InterBase) {
      try {
        if (link) link->session->rollback();
      } catch (...) {
        // The statement's own error is the one to report.
      }
    }
  }
};


struct ConnectionPool::State {
  std::mutex lock;
  std::condition_variable freed;
  std::size_t maxSize = 16;
  std::chrono::milliseconds wait{15000};
  std::size_t open = 0;  // idle and handed out
  std::map<std::string, std::vector<std::unique_ptr<Link>>> idle;  // per target, the most recently returned last
  std::size_t idleCount = 0;

  // The most recently returned idle connection, to `key` when there is one, else to any target; null when none.
  std::unique_ptr<Link> PopIdle(const std::string* key);

  // An idle connection to the target that still answers, else a new one while the pool has room (a failed open
  // throws DbError). When all are in use: with `waitWhenBusy`, waits for a free one up to `wait`, then throws
  // DbError; without, returns nullptr at once.
  std::unique_ptr<Link> Take(const std::string& key, const ConnectTarget& target, const std::string& password,
                             bool waitWhenBusy = true);
  void GiveBack(const std::string& key, std::unique_ptr<Link> link);
};

// Opens a SOCI session and runs the statements that follow opening; DbError without the password.
std::unique_ptr<soci::session> OpenSession(const ConnectTarget& t, const std::string& password);

}  // namespace db
