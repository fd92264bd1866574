// Connection strings: every value reaches the backend's parser as one value, whatever it holds.
#include <gtest/gtest.h>

#include "platform/db/ConnectString.h"
#include "platform/db/DbError.h"

namespace {

db::ConnectionParams Params(const char* provider) {
  db::ConnectionParams p;
  p.ProviderName = provider;
  p.Server = "127.0.0.1";
  p.Port = 5432;
  p.Database = "kr";
  p.UserName = "portal";
  p.Password = "secret";
  return p;
}

TEST(ConnectString, QuotingPerParser) {
  const struct {
    const char* value;
    const char* libpq;
    const char* odbc;
  } cases[] = {
      {"plain", "'plain'", "plain"},
      {"a b", "'a b'", "a b"},
      {" lead", "' lead'", "{ lead}"},
      {"it's", "'it\\'s'", "it's"},
      {"back\\slash", "'back\\\\slash'", "back\\slash"},
      {"x;host=evil", "'x;host=evil'", "{x;host=evil}"},
      {"br}ace", "'br}ace'", "{br}}ace}"},
      {"", "''", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(db::QuoteLibpq(c.value), c.libpq);
    EXPECT_EQ(db::QuoteMySql(c.value), c.libpq);
    EXPECT_EQ(db::QuoteOdbc(c.value), c.odbc);
  }
  // SOCI's PostgreSQL backend strips one pair of double quotes and splits at blanks outside them.
  EXPECT_EQ(db::QuoteSociLibpq("a\"b"), "'a\"b'");
  EXPECT_EQ(db::QuoteSociLibpq("a b"), "\"'a b'\"");
  EXPECT_FALSE(db::QuoteSociLibpq("a \"b"));
  // Firebird's parser has no escapes at all.
  EXPECT_EQ(db::QuoteFirebird("p;w'x", "pw"), "p;w'x");
  EXPECT_EQ(db::QuoteFirebird("p w", "pw"), "\"p w\"");
  EXPECT_THROW(db::QuoteFirebird("\"q", "pw"), db::DbError);  // a leading quote would open a quoted value
  EXPECT_THROW(db::QuoteFirebird("a \"b", "the password"), db::DbError);
}

TEST(ConnectString, PerProvider) {
  auto pg = Params("PostgreSQL");
  pg.Password = "pa ss;word'";
  auto t = db::BuildConnectTarget(pg);
  EXPECT_EQ(t.Backend, "postgresql");
  EXPECT_NE(t.ConnectString.find("password=\"'pa ss;word\\''\""), std::string::npos) << t.ConnectString;
  EXPECT_TRUE(t.PgPassLine.empty());
  EXPECT_EQ(t.Description, "PostgreSQL database \"kr\" at 127.0.0.1:5432");

  // A password with a blank and '"' goes through a password file instead.
  pg.Password = "a \"b:c\\";
  t = db::BuildConnectTarget(pg);
  EXPECT_EQ(t.ConnectString.find("password"), std::string::npos);
  EXPECT_EQ(t.PgPassLine, "*:*:*:*:a \"b\\:c\\\\\n");

  auto my = Params("mysql");  // provider names in any letter case
  my.Password = "a 'b\" c";
  t = db::BuildConnectTarget(my);
  EXPECT_EQ(t.ConnectString, "host='127.0.0.1' port=5432 db='kr' user='portal' password='a \\'b\" c' charset='utf8mb4'");

  auto fb = Params("InterBase");
  fb.Port = 3051;
  fb.Database = "/data/org.fdb";
  t = db::BuildConnectTarget(fb);
  EXPECT_EQ(t.ConnectString, "service=127.0.0.1/3051:/data/org.fdb user=portal password=secret charset=UTF8");
  fb.Password = "two words";
  EXPECT_NE(db::BuildConnectTarget(fb).ConnectString.find("password=\"two words\""), std::string::npos);
  fb.Password = "a \"b";
  try {
    db::BuildConnectTarget(fb);
    FAIL();
  } catch (const db::DbError& e) {
    EXPECT_EQ(std::string(e.what()).find("a \"b"), std::string::npos) << "the password is never in a message";
  }

  auto ms = Params("SQL Server");
  ms.Options["ODBCDriver"] = "FreeTDS";
  ms.Password = "x};DRIVER={evil";
  t = db::BuildConnectTarget(ms);
  EXPECT_EQ(t.Backend, "odbc");
  EXPECT_EQ(t.ConnectString,
            "DRIVER=FreeTDS;SERVER=127.0.0.1;PORT=5432;DATABASE=kr;ClientCharset=UTF-8;UID=portal;"
            "PWD={x}};DRIVER={evil}");
  EXPECT_THROW(db::BuildConnectTarget(Params("Oracle")), db::DbError);  // no ODBC driver named

  EXPECT_THROW(db::BuildConnectTarget(Params("")), db::DbError);
  EXPECT_THROW(db::BuildConnectTarget(Params("Access")), db::DbError);
}

TEST(ConnectString, SQLiteFileAndOptions) {
  db::ConnectionParams p;
  p.ProviderName = "SQLite";
  p.Database = "/no/such/dir/org.sqlite";
  EXPECT_THROW(db::BuildConnectTarget(p), db::DbError);  // a missing file is not created unless asked
  p.Options["ForceCreateDatabase"] = "True";
  p.Options["busytimeout"] = "5000";  // keys match without regard to letter case
  p.Options["LockingMode"] = "lmNormal";
  p.Options["Synchronous"] = "smExtra";
  p.Options["ForeignKeys"] = "True";
  p.Options["JournalMode"] = "jmDefault";   // the driver's default: no pragma
  auto t = db::BuildConnectTarget(p);
  EXPECT_EQ(t.ConnectString, "/no/such/dir/org.sqlite");
  EXPECT_EQ(t.AfterOpen, (std::vector<std::string>{"PRAGMA busy_timeout = 5000", "PRAGMA locking_mode = NORMAL",
                                                   "PRAGMA synchronous = EXTRA", "PRAGMA foreign_keys = ON"}));
  p.Database = "/tmp/a b=c.sqlite";
  EXPECT_EQ(db::BuildConnectTarget(p).ConnectString, "db=\"/tmp/a b=c.sqlite\"");
}

// An option value the driver cannot take fails the connection, naming the provider, option and value; an empty
// value leaves the driver's default.
TEST(ConnectString, RejectedOptionValuesFailNamingTheOption) {
  const struct { const char* provider; const char* key; const char* value; } cases[] = {
      {"SQLite", "LockingMode", "lmBogus"},
      {"SQLite", "Synchronous", "OFF; DROP TABLE X"},
      {"SQLite", "JournalMode", "WAL"},
      {"SQLite", "BusyTimeout", "5s"},
      {"SQLite", "BusyTimeout", "-1"},
      {"SQLite", "ForeignKeys", "Maybe"},
      {"SQLite", "ForceCreateDatabase", "yes"},
      {"PostgreSQL", "SSLMode", "smSometimes"},
      {"PostgreSQL", "ConnectionTimeout", "99999999999"},
      {"MySQL", "ConnectionTimeout", "ten"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.provider) + " " + c.key + "=" + c.value);
    db::ConnectionParams p;
    p.ProviderName = c.provider;
    p.Database = ":memory:";
    p.Options[c.key] = c.value;
    try {
      db::BuildConnectTarget(p);
      ADD_FAILURE() << "accepted";
    } catch (const db::DbError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("[") + c.provider + "] " + c.key + "=" + c.value),
                std::string::npos)
          << e.what();
    }
    p.Options[c.key] = "";
    EXPECT_NO_THROW(db::BuildConnectTarget(p));
  }
}

}  // namespace
