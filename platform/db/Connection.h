#pragma once
// One open database connection, over SOCI (the backend is loaded by name at run time).
//
// Statements take their values as bound parameters, never as SQL text: placeholders are ":name" words, bound
// in the order they appear (each placeholder once). SQL text given here must be a constant of the program.
//
//   auto rows = c.Query("SELECT ID, WORKER_NAME FROM LITE_WORKER WHERE WORKER_USER_ID = :u", {userId});
//   c.Execute("UPDATE LITE_USERS_LIST SET USER_ONLINE_STATUS = :s WHERE ID = :id", {0, id});
//
// Every failure is a DbError that names the database and the statement and carries the backend's message.
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/db/ConnectionParams.h"
#include "platform/db/DbError.h"
#include "platform/db/Provider.h"

namespace soci {
class session;
}

namespace db {

// Bytes for a binary column; bound the way the backend stores blobs (SQLite and Firebird as blobs, MySQL as
// a binary string, PostgreSQL BYTEA in its hex text form, ODBC as hex).
struct Binary {
  std::string Bytes;
};

// A parameter: NULL, an integer, a float, a text or bytes. Booleans go as 0 and 1.
struct Param {
  std::variant<std::monostate, std::int64_t, double, std::string, Binary> V;
  Param() = default;
  Param(std::nullptr_t) {}
  Param(int v) : V(std::int64_t{v}) {}
  Param(long v) : V(std::int64_t{v}) {}
  Param(long long v) : V(std::int64_t{v}) {}
  Param(bool v) : V(std::int64_t{v ? 1 : 0}) {}
  Param(double v) : V(v) {}
  Param(const char* v) : V(std::string(v)) {}
  Param(std::string v) : V(std::move(v)) {}
  Param(std::string_view v) : V(std::string(v)) {}
  Param(Binary v) : V(std::move(v)) {}
};

// How a result column is read. Auto takes what the backend reports (dates as ISO text, whole seconds).
enum class FieldType { Auto, Int64, Double, Text, Binary };

// A result value: NULL, an integer, a float, or text (bytes of a Binary column are text too).
using Field = std::variant<std::monostate, std::int64_t, double, std::string>;
using Row = std::vector<Field>;

// Field readers for raw rows: NULL and values of another shape give the empty value; numbers in text convert.
std::int64_t AsInt64(const Field& f);
double AsDouble(const Field& f);
std::string AsText(const Field& f);
inline bool IsNull(const Field& f) { return std::holds_alternative<std::monostate>(f); }

class ConnectionPool;

class Connection {
 public:
  Connection();  // closed
  // Opens a connection of its own (not pooled). Throws DbError.
  static Connection Open(const ConnectionParams& params);
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  ~Connection();

  bool IsOpen() const;
  // Rolls back an open transaction; a pooled connection goes back to its pool.
  void Close();
  // A pooled connection gives its physical connection back to the pool (an open transaction rolled back) and
  // stays open: the next statement takes one again. Nothing for a connection of its own.
  void Release();
  // Whether a physical connection is held now (always, while a connection of its own is open).
  bool HoldsLink() const;
  // The longest one statement may run from now on, waiting for another connection's locks included (0: no
  // bound, as opened). A statement past it is stopped, its changes undone, and fails with a DbError saying so;
  // an explicit transaction it ran in is then for the caller to roll back. Set on each physical connection
  // before its next statement outside a transaction.
  void SetStatementBound(std::chrono::milliseconds bound);
  Provider Kind() const;
  // "PostgreSQL database "kr" at 127.0.0.1:5432"
  const std::string& Description() const;

  // Runs a statement that returns rows. `types` says how to read each column (missing entries: Auto).
  std::vector<Row> Query(std::string_view sql, const std::vector<Param>& params = {},
                         const std::vector<FieldType>& types = {});
  // The same, handing each row to `onRow` as it is read (the row may be taken apart), so that a big result
  // is never held twice.
  void QueryEach(std::string_view sql, const std::vector<Param>& params, const std::vector<FieldType>& types,
                 const std::function<void(Row& row)>& onRow);
  // The first column of the first row, or nullopt when there is no row.
  std::optional<Field> QueryValue(std::string_view sql, const std::vector<Param>& params = {},
                                  FieldType type = FieldType::Auto);
  // Runs a statement without rows; returns the number of rows it changed (-1 when the backend cannot say).
  std::int64_t Execute(std::string_view sql, const std::vector<Param>& params = {});

  // The next value of a sequence (Firebird, Oracle, DB2, PostgreSQL).
  std::int64_t NextSequenceValue(const std::string& sequence);

  // Explicit transactions (see Transaction). Outside one, every statement is committed when it ends.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const;

  // With `on`, reads (SELECT statements) outside an explicit transaction share one read transaction, which ends
  // before the next other statement (each write is still committed as it runs), before Begin, at EndReads and
  // when the connection is released or closed. SQLite then takes its file lock once for all of them.
  void ShareReads(bool on);
  void EndReads();

  // The SOCI session, for code of this layer that needs more than the calls above.
  soci::session& Session();

  // How many statements this connection has run (kept prepared ones count at every run), for query counts.
  std::int64_t StatementsRun() const;
  // Hands each statement's text and values to `observer` before it runs (an empty one stops it), for tests and
  // benchmarks that look at the SQL a load sends (see StatementLog).
  using StatementObserver = std::function<void(std::string_view sql, const std::vector<Param>& params)>;
  void ObserveStatements(StatementObserver observer);

 private:
  friend class ConnectionPool;
  struct Impl;
  explicit Connection(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Counts the statements that a connection runs while the counter lives (for query counts in tests and benchmarks).
class StatementCounter {
 public:
  explicit StatementCounter(const Connection& c) : c_(c), start_(c.StatementsRun()) {}
  std::int64_t Count() const { return c_.StatementsRun() - start_; }

 private:
  const Connection& c_;
  std::int64_t start_;
};

// Keeps the statements that a connection runs while the log lives, with their values.
class StatementLog {
 public:
  struct Entry {
    std::string Sql;
    std::vector<Param> Params;
  };
  explicit StatementLog(Connection& c) : c_(c) {
    c_.ObserveStatements([this](std::string_view sql, const std::vector<Param>& params) {
      entries_.push_back({std::string(sql), params});
    });
  }
  ~StatementLog() { c_.ObserveStatements({}); }
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  Connection& c_;
  std::vector<Entry> entries_;
};

// Commits on Commit(); rolls back when it goes out of scope uncommitted (an exception on the way).
class Transaction {
 public:
  explicit Transaction(Connection& c) : c_(c) { c_.Begin(); }
  ~Transaction() {
    if (!done_) {
      try {
        c_.Rollback();
      } catch (...) {
        // A rollback that fails leaves nothing to undo; the first error is the one the caller sees.
      }
    }
  }
  void Commit() {
    c_.Commit();
    done_ = true;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Connection& c_;
  bool done_ = false;
};

// Reads in one transaction, so that SQLite takes its file lock once for all of them; nothing when a transaction
// is already open. Ends with the scope: committed, or rolled back when an exception leaves it.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& c) : c_(c), own_(!c.InTransaction()), exceptions_(std::uncaught_exceptions()) {
    if (own_) c_.Begin();
  }
  ~ReadTransaction() {
    if (!own_) return;
    try {
      if (std::uncaught_exceptions() > exceptions_) c_.Rollback();
      else c_.Commit();
    } catch (...) {
      // A read transaction that cannot end leaves nothing undone; the connection reports its state next time.
    }
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Connection& c_;
  bool own_;
  int exceptions_;
};

}  // namespace db
