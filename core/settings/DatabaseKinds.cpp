/*
 * Maps [DB] DatabaseType numbers to providers through one array whose index is the number. The
 * dialect name and the provider name are both derived from the provider, and an unknown number
 * yields empty names.
 */
#include "core/settings/DatabaseKinds.h"

#include <array>

namespace {

// In [DB] DatabaseType order.
constexpr std::array kTypes{db::Provider::DB2,    db::Provider::InterBase,  db::Provider::MySQL, db::Provider::SQLServer,
                            db::Provider::Oracle, db::Provider::PostgreSQL, db::Provider::SQLite};

}  // namespace

std::optional<db::Provider> ProviderOfDatabaseType(int DatabaseType) {
  // The range check comes before the cast, so -1 or 7 give nullopt, while 3 gives SQLServer.
  if (DatabaseType < 0 || DatabaseType >= static_cast<int>(kTypes.size())) return std::nullopt;
  return kTypes[static_cast<std::size_t>(DatabaseType)];
}

// This is a linear search over the seven entries; a provider that is not in the array gives -1.
int DatabaseTypeOf(db::Provider provider) {
  for (std::size_t i = 0; i < kTypes.size(); ++i)
    if (kTypes[i] == provider) return static_cast<int>(i);
  return -1;
}

const char* DialectNameOf(db::Provider provider) {
  switch (provider) {
    case db::Provider::DB2: return "DB2";
    case db::Provider::InterBase: return "Interbase";
    case db::Provider::MySQL: return "MySQL";
    case db::Provider::SQLServer: return "MSSQL";
    case db::Provider::Oracle: return "Oracle12";
    case db::Provider::PostgreSQL: return "PostgreSQL";
    case db::Provider::SQLite: return "SQLite";
  }
  // Reached only for a provider value outside the listed cases.
  return "";
}

TDatabaseKind DatabaseKindOf(int DatabaseType) {
  const auto provider = ProviderOfDatabaseType(DatabaseType);
  if (!provider) return {};
  return {DialectNameOf(*provider), db::ProviderName(*provider)};
}

// This is an exact comparison that counts letter case, so any other text, "" included, compares in
// SQL.
bool ComparesDateTimesInSql(std::string_view dialectName) { return dialectName != "SQLite"; }
