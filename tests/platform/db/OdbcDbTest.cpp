// The ODBC route (SQL Server, Oracle and DB2 go this way) through a driver this machine has: psqlODBC to the
// PostgreSQL test server, whose password needs braces in an ODBC connection string.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/db/Connection.h"
#include "platform/db/TestServers.h"

namespace {

// Runs `odbcinst -q -d`, which prints each installed driver's name in square brackets at the start
// of a line, and returns true only if some line begins with "[name]". If popen fails or the tool
// prints nothing, the result is false, which the test treats as a missing driver.
bool DriverInstalled(const char* name) {
  FILE* p = popen("odbcinst -q -d 2>/dev/null", "r");
  if (!p) return false;
  char line[256];
  bool found = false;
  while (fgets(line, sizeof line, p))
    if (std::string(line).find(std::string("[") + name + "]") == 0) found = true;
  pclose(p);
  return found;
}

TEST(OdbcDbTest, ConnectsWithAQuotedPasswordAndBindsValues) {
  auto params = db::TestServerParams(db::Provider::PostgreSQL);
  // Skipping is allowed only while TestServersRequired is false; otherwise a missing server or
  // driver fails the test.
  if (!params || !DriverInstalled("PostgreSQL Unicode")) {
    if (db::TestServersRequired()) FAIL() << "no PostgreSQL test server or no psqlODBC driver";
    GTEST_SKIP() << "no PostgreSQL test server or no psqlODBC driver";
  }
  // The provider name picks the SQL Server kind, and the ODBCDriver option names the driver that
  // kind loads, so psqlODBC serves it; Kind() below confirms the kind kept.
  params->ProviderName = "SQL Server";
  params->Options["ODBCDriver"] = "PostgreSQL Unicode";
  // The password must hold a ';' so its quoting in the ODBC connection string is really exercised:
  // left bare, a ';' would end the password attribute there.
  ASSERT_NE(params->Password.find(';'), std::string::npos);
  auto c = db::Connection::Open(*params);
  EXPECT_EQ(c.Kind(), db::Provider::SQLServer);
  c.Execute("CREATE TEMP TABLE T_ODBC (ID INTEGER, NAME VARCHAR(40), RATE DOUBLE PRECISION)");
  // The quote and SQL text go in as a bound value, so they must come back verbatim and the table
  // must still exist for the query.
  c.Execute("INSERT INTO T_ODBC VALUES (:id, :name, :rate)", {1, "Ёжик'; DROP TABLE T_ODBC; --", 0.5});
  // nullptr binds SQL NULL, which the query reads back as a null field.
  c.Execute("INSERT INTO T_ODBC VALUES (:id, :name, :rate)", {2, nullptr, nullptr});
  const auto rows = c.Query("SELECT ID, NAME, RATE FROM T_ODBC ORDER BY ID", {},
                            {db::FieldType::Int64, db::FieldType::Text, db::FieldType::Double});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(db::AsText(rows[0][1]), "Ёжик'; DROP TABLE T_ODBC; --");
  EXPECT_DOUBLE_EQ(db::AsDouble(rows[0][2]), 0.5);
  EXPECT_TRUE(db::IsNull(rows[1][1]));

  auto wrong = *params;
  wrong.Password += "x";
  try {
    db::Connection::Open(wrong);
    FAIL() << "a wrong password connected";
  } catch (const db::DbError& e) {
    // The error raised for a refused login must not echo the password it was given.
    EXPECT_EQ(std::string(e.what()).find(wrong.Password), std::string::npos) << e.what();
  }
}

}  // namespace
