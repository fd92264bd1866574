#include "core/DatabaseKinds.h"

TDatabaseKind DatabaseKindOf(int DatabaseType) {
  switch (DatabaseType) {
    case 0: return {"DB2", "DB2"};
    case 1: return {"Interbase", "InterBase"};
    case 2: return {"MySQL", "MySQL"};
    case 3: return {"MSSQL", "SQL Server"};
    case 4: return {"Oracle12", "Oracle"};
    case 5: return {"PostgreSQL", "PostgreSQL"};
    case 6: return {"SQLite", "SQLite"};
    default: return {};
  }
}

std::string DialectNameOfProvider(std::string_view providerName) {
  if (providerName == "SQL Server") return "MSSQL";
  if (providerName == "InterBase") return "Interbase";
  if (providerName == "Oracle") return "Oracle12";
  return std::string(providerName);
}

bool ComparesDateTimesInSql(std::string_view dialectName) { return dialectName != "SQLite"; }
