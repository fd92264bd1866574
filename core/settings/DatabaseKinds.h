#pragma once
// [DB] DatabaseType: the one mapping from the stored number to the database kind, and the names that each kind
// travels under: the provider name of its connection and Connection.ini's section (db::ProviderName), and the
// dialect name of its object managers, held in DBStringidentifier.
#include <optional>
#include <string>
#include <string_view>

#include "platform/db/Provider.h"

// 0 DB2, 1 InterBase, 2 MySQL, 3 SQL Server, 4 Oracle, 5 PostgreSQL, 6 SQLite; nothing for any other value.
std::optional<db::Provider> ProviderOfDatabaseType(int DatabaseType);
// The [DB] DatabaseType of the kind (also its place in the configuration tool's list).
int DatabaseTypeOf(db::Provider provider);
// "DB2", "Interbase", "MySQL", "MSSQL", "Oracle12", "PostgreSQL", "SQLite".
const char* DialectNameOf(db::Provider provider);

struct TDatabaseKind {
  std::string DialectName;   // DialectNameOf
  std::string ProviderName;  // db::ProviderName
};
// Both names of the kind; two empty names for a DatabaseType that is none (a connection that cannot be opened).
TDatabaseKind DatabaseKindOf(int DatabaseType);

// SQLite keeps date-times in several stored forms (text of several shapes, day numbers), so they are compared after
// reading there; the other dialects compare them in SQL.
bool ComparesDateTimesInSql(std::string_view dialectName);
