/*
 * Maps the Provider enum to its display name and to its SOCI backend name, and maps a name back to
 * a Provider, ignoring letter case.
 */
#include "platform/db/Provider.h"

#include <strings.h>

namespace db {

namespace {
// ProviderFromName searches only this list, so each enumerator must appear here.
constexpr Provider kAll[] = {Provider::SQLite, Provider::PostgreSQL, Provider::MySQL, Provider::InterBase,
                             Provider::SQLServer, Provider::Oracle, Provider::DB2};
}

std::optional<Provider> ProviderFromName(std::string_view name) {
  for (Provider p : kAll) {
    const std::string_view n = ProviderName(p);
    // Comparing the lengths first makes the match cover the whole name: "sqlite" finds SQLite, but
    // "sql" finds nothing.
    if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0) return p;
  }
  return std::nullopt;
}

const char* ProviderName(Provider p) {
  switch (p) {
    case Provider::SQLite: return "SQLite";
    case Provider::PostgreSQL: return "PostgreSQL";
    case Provider::MySQL: return "MySQL";
    case Provider::InterBase: return "InterBase";
    case Provider::SQLServer: return "SQL Server";
    case Provider::Oracle: return "Oracle";
    case Provider::DB2: return "DB2";
  }
  // Reached only for a value outside the listed enumerators.
  return "";
}

const char* SociBackendName(Provider p) {
  switch (p) {
    case Provider::SQLite: return "sqlite3";
    case Provider::PostgreSQL: return "postgresql";
    case Provider::MySQL: return "mysql";
    case Provider::InterBase: return "firebird";
    // These three go through ODBC; the ODBCDriver option picks the driver.
    case Provider::SQLServer:
    case Provider::Oracle:
    case Provider::DB2: return "odbc";
  }
  return "";
}

}  // namespace db
