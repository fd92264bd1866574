#include "platform/db/ServerTime.h"

#include <cctype>
#include <string>

#include "platform/datetime/Format.h"

namespace db {

const char* ServerTimeStatement(std::string_view d) {
  if (d == "MySQL" || d == "PostgreSQL") return "SELECT NOW()";
  if (d == "MSSQL") return "SELECT CURRENT_TIMESTAMP";
  if (d == "Oracle" || d == "Oracle12") return "SELECT SYSDATE from dual";
  if (d == "Interbase") return "Select CURRENT_TIMESTAMP from RDB$DATABASE";
  // DB2's call interface takes one statement without its terminator.
  if (d == "DB2") return "values current timestamp";
  return nullptr;
}

namespace {

// "2026-12-16 07:50:01.123456+00", "2026-12-16 07:50:01+05:30": the server's local time, zone dropped.
std::string WithoutZone(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  const size_t t = s.find_first_of(" T");
  if (t == std::string::npos) return s;
  const size_t zone = s.find_first_of("+-", t);
  if (zone != std::string::npos) s.erase(zone);
  return s;
}

// The answer of `sql`, the time statement of `dialectName`.
std::optional<datetime::TDateTime> QueryTime(Connection& c, std::string_view dialectName, const char* sql) {
  if (!sql) return std::nullopt;
  // Text keeps the fraction where the backend delivers text; the others report a date of whole seconds.
  const bool asText = dialectName == "MySQL" || dialectName == "PostgreSQL" || dialectName == "MSSQL";
  // Inside a transaction the server gives the transaction's start: a shared read transaction ends first.
  c.EndReads();
  const auto v = c.QueryValue(sql, {}, asText ? FieldType::Text : FieldType::Auto);
  const std::string text = v ? WithoutZone(AsText(*v)) : std::string();
  if (auto t = datetime::FromIsoText(text)) return t;
  throw DbError(c.Description() + ": the server's time \"" + text + "\" is not a date-time (statement: " + sql + ")");
}

}  // namespace

std::optional<datetime::TDateTime> QueryServerTime(Connection& c, std::string_view dialectName) {
  return QueryTime(c, dialectName, ServerTimeStatement(dialectName));
}

const char* StatementTimeStatement(std::string_view d) {
  if (d == "PostgreSQL") return "SELECT clock_timestamp()";
  return ServerTimeStatement(d);
}

std::optional<datetime::TDateTime> QueryStatementTime(Connection& c, std::string_view dialectName) {
  return QueryTime(c, dialectName, StatementTimeStatement(dialectName));
}

}  // namespace db

namespace db {

datetime::TDateTime CurrentDateTime(Connection& c, std::string_view dialectName, const datetime::Clock& local) {
  // The local time is taken first, as the moment the question is asked.
  const datetime::TDateTime now = local.Now();
  if (!c.IsOpen()) return now;
  if (auto t = QueryServerTime(c, dialectName)) return *t;
  return now;
}

}  // namespace db
