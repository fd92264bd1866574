#pragma once
// [DB] DatabaseType: the database kinds, each with the provider name of its connection and the dialect name of
// its object managers.
#include <string>
#include <string_view>

struct TDatabaseKind {
  std::string DialectName;   // "DB2", "Interbase", "MySQL", "MSSQL", "Oracle12", "PostgreSQL", "SQLite"
  std::string ProviderName;  // "DB2", "InterBase", "MySQL", "SQL Server", "Oracle", "PostgreSQL", "SQLite"
};

// 0 DB2, 1 InterBase, 2 MySQL, 3 SQL Server, 4 Oracle, 5 PostgreSQL, 6 SQLite; any other value gives two empty
// names (a connection that cannot be opened).
TDatabaseKind DatabaseKindOf(int DatabaseType);

// The dialect name that belongs to a provider name ("SQL Server" gives "MSSQL", "InterBase" "Interbase", "Oracle"
// "Oracle12"); the other names give themselves.
std::string DialectNameOfProvider(std::string_view providerName);

// SQLite keeps date-times in several stored forms (text of several shapes, day numbers), so they are compared after
// reading there; the other dialects compare them in SQL.
bool ComparesDateTimesInSql(std::string_view dialectName);
