/*
 * Builds and opens the connection of the settings window's database test. ConnectionTestParams
 * copies the form's values, takes provider options from Connection.ini or SQLite defaults, bounds
 * the connect time-out and turns an SQLite name into a file path. OpenTestConnection then opens it
 * and, for SQLite, runs one query.
 */
#include "config/DatabaseTest.h"

#include "core/settings/ConnectionOptions.h"

namespace fs = std::filesystem;

std::string CompleteSQLiteDatabaseName(std::string_view name, const fs::path& toolFolder) {
  fs::path file{std::string(name)};
  if (!file.has_extension()) file += ".sqlite";
  if (!file.has_parent_path()) file = toolFolder / file;
  return file.string();
}

db::ConnectionParams ConnectionTestParams(const ConnectionTestInput& input, const fs::path& toolFolder) {
  db::ConnectionParams p;
  p.ProviderName = input.ProviderName;
  p.Server = input.Server;
  p.UserName = input.UserName;
  p.Password = input.Password;
  p.Port = input.Port;
  p.Database = input.Database;
  if (p.ProviderName == "SQLite") p.Options["BusyTimeout"] = "5000";
  // Options read from the file replace the whole map, so the SQLite BusyTimeout set above remains
  // only when ReadConnectionOptions yields nothing.
  if (auto options = ReadConnectionOptions(ConnectionIniPath(toolFolder), p.ProviderName)) p.Options = *options;
  if (!p.Options.contains("ConnectionTimeout")) p.Options["ConnectionTimeout"] = std::string(ToolConnectTimeoutSeconds);
  // A test must not leave an empty database behind where the administrator mistyped a name.
  p.Options.erase("ForceCreateDatabase");
  // Done last, so an SQLite name such as "base" becomes the tool folder's base.sqlite whatever the
  // options hold.
  if (p.ProviderName == "SQLite") p.Database = CompleteSQLiteDatabaseName(p.Database, toolFolder);
  return p;
}

db::Connection OpenTestConnection(const db::ConnectionParams& params) {
  db::Connection c = db::Connection::Open(params);
  // The query reads SQLite's catalogue table, so a file that is no database throws here instead of
  // passing as opened. Other providers are returned as Open left them.
  if (c.Kind() == db::Provider::SQLite) c.QueryValue("SELECT COUNT(*) FROM sqlite_master");
  return c;
}
