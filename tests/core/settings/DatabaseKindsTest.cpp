// [DB] DatabaseType: the one mapping to the database kind and the names each kind travels under.

#include <gtest/gtest.h>

#include "core/settings/DatabaseKinds.h"

namespace {

// Each of the seven type numbers must round-trip: number to provider, provider back to the same
// number, and number to the provider and dialect names of its kind.
TEST(DatabaseKinds, EachTypeWithItsProviderAndDialectName) {
  // Provider and dialect names differ for some kinds, so both are checked: type 3 travels as "SQL
  // Server" to the provider but as "MSSQL" as a dialect, and type 4 as "Oracle" and "Oracle12".
  const struct { int type; const char* provider; const char* dialect; } cases[] = {
      {0, "DB2", "DB2"},       {1, "InterBase", "Interbase"}, {2, "MySQL", "MySQL"},
      {3, "SQL Server", "MSSQL"}, {4, "Oracle", "Oracle12"},   {5, "PostgreSQL", "PostgreSQL"},
      {6, "SQLite", "SQLite"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto provider = ProviderOfDatabaseType(c.type);
    ASSERT_TRUE(provider);
    EXPECT_STREQ(db::ProviderName(*provider), c.provider);
    EXPECT_EQ(DatabaseTypeOf(*provider), c.type);
    const TDatabaseKind kind = DatabaseKindOf(c.type);
    EXPECT_EQ(kind.ProviderName, c.provider);
    EXPECT_EQ(kind.DialectName, c.dialect);
  }
}

TEST(DatabaseKinds, AnotherNumberIsNoKind) {
  // Numbers on both sides of the range 0 to 6 give no provider, and DatabaseKindOf answers them
  // with a kind whose two names are empty rather than failing.
  for (int type : {-1, 7, 100}) {
    SCOPED_TRACE(type);
    EXPECT_FALSE(ProviderOfDatabaseType(type));
    const TDatabaseKind kind = DatabaseKindOf(type);
    EXPECT_EQ(kind.ProviderName, "");
    EXPECT_EQ(kind.DialectName, "");
  }
}

}  // namespace
