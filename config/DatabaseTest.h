#pragma once
// The connection test of the database tab: one connection opened with exactly the values in the form, through the
// same connection layer as the server, with Connection.ini's provider options read (never created or completed).
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/db/Connection.h"

// The connect time-out of a test whose options set none, so that the window is never held for long.
inline constexpr std::string_view ToolConnectTimeoutSeconds = "15";

struct ConnectionTestInput {
  std::string ProviderName;  // the selected item of the type list: "DB2" ... "SQLite"
  std::string Server, UserName, Password;
  int Port = 0;
  std::string Database;
};

// The SQLite file a test opens: ".sqlite" appended when the name has no extension, then the tool's folder put in
// front when it has no folder part ("base" -> <tool>/base.sqlite, "data/base" -> data/base.sqlite as it stands).
std::string CompleteSQLiteDatabaseName(std::string_view name, const std::filesystem::path& toolFolder);

// What the test opens: the form's values; the provider options of Connection.ini in the tool's folder when the
// file exists (its section's non-empty values), else the design options (SQLite: BusyTimeout 5000); a bounded
// connect time-out when none is set; the SQLite name completed. A test never creates a database file.
db::ConnectionParams ConnectionTestParams(const ConnectionTestInput& input, const std::filesystem::path& toolFolder);

// Opens the connection and checks that it answers (an SQLite file that is no database fails here). Throws
// db::DbError (or ini::IniError for a Connection.ini that cannot be read).
db::Connection OpenTestConnection(const db::ConnectionParams& params);
