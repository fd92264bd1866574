#pragma once
// The database server's current time, by the dialect name of the connection.
#include <optional>
#include <string_view>

#include <string>

#include "platform/datetime/Clock.h"
#include "platform/datetime/DateTime.h"
#include "platform/db/Connection.h"

namespace db {

// The statement that asks the server for its time ("SELECT NOW()" for "MySQL" and "PostgreSQL", ...), or
// nullptr when the dialect has none ("SQLite" and any other name): then the local clock is the answer.
const char* ServerTimeStatement(std::string_view dialectName);

// The server's time, to the millisecond where the server gives it; nullopt when the dialect has no statement
// (the caller uses its local clock). A failing statement throws DbError.
std::optional<datetime::TDateTime> QueryServerTime(Connection& c, std::string_view dialectName);

// The statement that asks for the server's time at the moment it runs, also inside an explicit transaction:
// PostgreSQL's NOW() stands at the transaction's start there, clock_timestamp() does not. The other dialects'
// statements of ServerTimeStatement already give the statement's own time.
const char* StatementTimeStatement(std::string_view dialectName);
// QueryServerTime by StatementTimeStatement.
std::optional<datetime::TDateTime> QueryStatementTime(Connection& c, std::string_view dialectName);

// The database server's time where there is one to ask: a closed connection, or a dialect without a
// statement, gives `local`'s time. A failing statement throws DbError.
datetime::TDateTime CurrentDateTime(Connection& c, std::string_view dialectName, const datetime::Clock& local);

// The same as a clock, for code that takes a datetime::Clock. The connection and the local clock must
// outlive it; it is used on the connection's thread.
class DatabaseClock final : public datetime::Clock {
 public:
  DatabaseClock(Connection& c, std::string dialectName, const datetime::Clock& local)
      : c_(&c), dialect_(std::move(dialectName)), local_(&local) {}
  datetime::TDateTime Now() const override { return CurrentDateTime(*c_, dialect_, *local_); }

 private:
  Connection* c_;
  std::string dialect_;
  const datetime::Clock* local_;
};

}  // namespace db
