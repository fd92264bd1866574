#pragma once
// The seven database kinds, named as the connection and Connection.ini name them.
#include <optional>
#include <string>
#include <string_view>

namespace db {

enum class Provider { SQLite, PostgreSQL, MySQL, InterBase, SQLServer, Oracle, DB2 };

// "SQLite", "PostgreSQL", "MySQL", "InterBase", "SQL Server", "Oracle", "DB2"; letter case does not matter.
std::optional<Provider> ProviderFromName(std::string_view name);
const char* ProviderName(Provider p);
// The SOCI backend that speaks to it, loaded by name at run time.
const char* SociBackendName(Provider p);

}  // namespace db
