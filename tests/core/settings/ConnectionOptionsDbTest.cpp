// Connection.ini options reach the client settings of the real PostgreSQL and MariaDB test servers.
#include <gtest/gtest.h>

#include "core/settings/ConnectionOptions.h"
#include "platform/db/Connection.h"
#include "platform/db/TestServers.h"
#include "platform/ini/IniFile.h"
#include "tests/support/TempFolder.h"

namespace {

// Gives the test server's parameters when one is configured; if none is and test servers are
// required, a failure is recorded, yet nullopt still comes back so the caller skips.
std::optional<db::ConnectionParams> Server(db::Provider p) {
  auto params = db::TestServerParams(p);
  if (!params && db::TestServersRequired()) ADD_FAILURE() << db::ProviderName(p) << " test server missing";
  return params;
}

}  // namespace

TEST(ConnectionOptionsDb, PostgreSQLClientSettings) {
  auto params = Server(db::Provider::PostgreSQL);
  if (!params) GTEST_SKIP() << "no PostgreSQL test server";
  TempFolder dir;
  ini::IniFile ini(ConnectionIniPath(dir.path()));
  // The ini object was opened before the file existed, so Reload picks up the freshly created
  // sections before the two values are changed.
  ASSERT_TRUE(CreateConnectionIni(ini.Path()));
  ini.Reload();
  ini.WriteString("PostgreSQL", "ApplicationName", "kr portal's test");
  ini.WriteString("PostgreSQL", "Charset", "LATIN1");
  ApplyConnectionOptions(dir.path(), *params);
  db::Connection c = db::Connection::Open(*params);
  // The apostrophe in the name shows that the value reaches the server unaltered.
  EXPECT_EQ(db::AsText(*c.QueryValue("SHOW application_name")), "kr portal's test");
  EXPECT_EQ(db::AsText(*c.QueryValue("SHOW client_encoding")), "LATIN1");
}

TEST(ConnectionOptionsDb, MySQLClientSettings) {
  auto params = Server(db::Provider::MySQL);
  if (!params) GTEST_SKIP() << "no MariaDB test server";
  TempFolder dir;
  dir.Write("Connection.ini", "[MySQL]\nCharset=latin1\nConnectionTimeout=7\n");
  ApplyConnectionOptions(dir.path(), *params);
  // ApplyConnectionOptions fills params in place; the timeout is in Options before any connection
  // is opened.
  EXPECT_EQ(params->Options.at("ConnectionTimeout"), "7");
  db::Connection c = db::Connection::Open(*params);
  EXPECT_EQ(db::AsText(*c.QueryValue("SELECT @@character_set_client")), "latin1");
}

// SQLite gets the write-ahead log where no journal mode is chosen and every commit is synced; a chosen mode, or
// fewer syncs, keep what the file says.
TEST(ConnectionOptionsDb, SQLiteJournalMode) {
  const struct {
    const char* section;
    const char* mode;
  } cases[] = {
      {"", "wal"},
      {"JournalMode=jmDefault\nSynchronous=smFull\n", "wal"},
      {"JournalMode=jmTruncate\n", "truncate"},
      {"Synchronous=smNormal\n", "delete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    TempFolder dir;
    // ForceCreateDatabase lets Open create j.sqlite in each fresh folder; the case's lines follow
    // it in the SQLite section.
    dir.Write("Connection.ini", std::string("[SQLite]\nForceCreateDatabase=True\n") + c.section);
    db::ConnectionParams params;
    params.ProviderName = "SQLite";
    params.Database = (dir.path() / "j.sqlite").string();
    ApplyConnectionOptions(dir.path(), params);
    db::Connection conn = db::Connection::Open(params);
    // Per case: no settings, or jmDefault with smFull, give wal; jmTruncate gives truncate;
    // smNormal leaves SQLite's own delete mode.
    EXPECT_EQ(db::AsText(*conn.QueryValue("PRAGMA journal_mode")), c.mode);
  }
}
