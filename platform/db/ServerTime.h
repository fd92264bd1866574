#pragma once
// The database server's current time, by the dialect name of the connection.
#include <optional>
#include <string_view>

#include "platform/datetime/DateTime.h"
#include "platform/db/Connection.h"

namespace db {

// The statement that asks the server for its time ("SELECT NOW()" for "MySQL" and "PostgreSQL", ...), or
// nullptr when the dialect has none ("SQLite" and any other name): then the local clock is the answer.
const char* ServerTimeStatement(std::string_view dialectName);

// The server's time, to the millisecond where the server gives it; nullopt when the dialect has no statement
// (the caller uses its local clock). A failing statement throws DbError.
std::optional<datetime::TDateTime> QueryServerTime(Connection& c, std::string_view dialectName);

}  // namespace db
