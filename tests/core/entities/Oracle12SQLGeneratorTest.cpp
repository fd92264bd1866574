// The "Oracle12" dialect and its registration.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/entities/Oracle12SQLGenerator.h"
#include "platform/orm/SQLGeneratorRegister.h"

namespace {

using orm::TSchemaImporterRegister;
using orm::TSQLGeneratorRegister;

// Oracle12 and the base Oracle generator differ in DialectName and in constraint name length, 128
// against 30. Display name and next-sequence SQL stay the same. The table name has 50 characters,
// so "PK_" plus the name has 53. That fits in 128, and Oracle12 keeps it whole, while the base
// must bring it to 30. A plain cut to 30 would give "PK_LITE_PROCESS_RESPONSIBLE_GR" for this
// table and for LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS alike, and the last check requires them to
// differ.
TEST(Oracle12SQLGenerator, DiffersFromOracleOnlyInNameAndConstraintLength) {
  const TOracle12SQLGenerator g;
  const orm::TOracleSQLGenerator base;
  EXPECT_EQ(g.DialectName(), "Oracle12");
  EXPECT_EQ(g.MaxConstraintNameLength(), 128);
  EXPECT_EQ(base.DialectName(), "Oracle");
  EXPECT_EQ(base.MaxConstraintNameLength(), 30);
  EXPECT_EQ(orm::TAnsiSQLGenerator().MaxConstraintNameLength(), 50);
  EXPECT_EQ(g.DisplayName(), "Oracle SQL Generator");
  EXPECT_EQ(g.NextSequenceValueSql("SEQ_LITE_WORKER"), base.NextSequenceValueSql("SEQ_LITE_WORKER"));
  const std::string table = "LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS";
  EXPECT_EQ(g.ConstraintName("PK", table), "PK_" + table);
  EXPECT_EQ(base.ConstraintName("PK", table).size(), 30u);
  EXPECT_NE(base.ConstraintName("PK", table), base.ConstraintName("PK", "LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS"));
}

TEST(Oracle12SQLGenerator, RegisteredOnceAndFoundInAnyLetterCase) {
  auto& generators = TSQLGeneratorRegister::Instance();
  // This holds only while nothing earlier in the same process has registered Oracle12, because
  // both registers are process-wide instances.
  EXPECT_FALSE(TSchemaImporterRegister::Instance().HasImporter("Oracle12"));
  const auto first = RegisterOracle12SQLGenerator();
  // Sessions register again, from many threads at once: the first registration stays.
  std::vector<std::thread> sessions;
  std::vector<std::shared_ptr<const orm::TSQLGenerator>> seen(16);
  // Sixteen threads register at once, and each must get back the same pointer as the first call. A
  // second instance or a replaced entry fails the comparison.
  for (int i = 0; i < 16; ++i) sessions.emplace_back([&seen, i] { seen[i] = RegisterOracle12SQLGenerator(); });
  for (auto& t : sessions) t.join();
  for (const auto& s : seen) EXPECT_EQ(s, first);

  // Lookup ignores letter case, and registering the generator also made an importer available
  // under the same names.
  for (const char* name : {"Oracle12", "oracle12", "ORACLE12", "oRaClE12"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(generators.GetGenerator(name), first);
    EXPECT_TRUE(TSchemaImporterRegister::Instance().HasImporter(name));
  }
  EXPECT_EQ(generators.GetGenerator("Oracle12")->MaxConstraintNameLength(), 128);
  EXPECT_EQ(generators.GetGenerator("Oracle")->DialectName(), "Oracle");
  EXPECT_EQ(generators.GetGenerator("oracle")->MaxConstraintNameLength(), 30);
  int entries = 0;
  // Names() lists the dialect upper-cased, and exactly once, after seventeen registrations; the
  // importer register holds one entry in all.
  for (const auto& n : generators.Names()) entries += n == "ORACLE12";
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(TSchemaImporterRegister::Instance().Count(), 1u);
  EXPECT_EQ(TSchemaImporterRegister::Instance().GetImporter("oracle12")->DisplayName(), "Oracle Schema Importer");
}

// Unknown names throw ESQLGeneratorNotFound, including the empty name and a spaced "Oracle 12".
// The importer register throws the same type for plain "Oracle", which has no importer.
TEST(SQLGeneratorRegister, UnknownNamesFail) {
  auto& generators = TSQLGeneratorRegister::Instance();
  for (const char* name : {"", "Oracle13", "Oracle 12", "SQL Server"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(generators.GetGenerator(name), orm::ESQLGeneratorNotFound);
  }
  EXPECT_THROW(TSchemaImporterRegister::Instance().GetImporter("Oracle"), orm::ESQLGeneratorNotFound);
  // The dialect names of every database type.
  for (const char* name : {"SQLite", "PostgreSQL", "MySQL", "Interbase", "MSSQL", "Oracle", "DB2"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(generators.GetGenerator(name)->DialectName(), name);
  }
}

// The subclass keeps SQLite's dialect name, so registering it replaces the "SQLite" entry instead
// of adding one. A shared_ptr taken before the swap still points to the old generator.
TEST(SQLGeneratorRegister, RegisteringANameAgainReplacesIt) {
  struct TSQLiteVariant : orm::TSQLiteSQLGenerator {
    std::string DisplayName() const override { return "variant"; }
  };
  auto& generators = TSQLGeneratorRegister::Instance();
  const auto original = generators.GetGenerator("SQLite");
  generators.RegisterGenerator(std::make_shared<TSQLiteVariant>());
  EXPECT_EQ(generators.GetGenerator("sqlite")->DisplayName(), "variant");
  EXPECT_EQ(original->DisplayName(), "SQLite SQL Generator");  // a holder keeps the instance it took
  // Registering the original again restores it, so later tests in the process get the same
  // instance as before.
  generators.RegisterGenerator(original);
  EXPECT_EQ(generators.GetGenerator("SQLite"), original);
}

}  // namespace
