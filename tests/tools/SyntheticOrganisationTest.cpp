// The benchmark organisation: coherent at any scale, and the same rows for the same seed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/orm/ObjectManager.h"
#include "tests/tools/OrganisationChecks.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"
#include "tests/support/TempFolder.h"

#include <memory>

namespace {

// Each test gets a fresh temporary folder, and every database the test writes lives in it until
// the fixture is destroyed.
class SyntheticOrganisation : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<TempFolder>("kr-synthetic");
    dir_ = temp_->path();
  }

  db::Connection Make(const std::string& name, std::uint64_t seed) {
    tools::SyntheticScale scale;
    scale.Workers = 300;
    scale.Functions = 400;
    scale.Documents = 150;
    scale.PhotoPercent = 5;
    scale.Seed = seed;
    // The file is filled through the object manager inside the callback, then reopened as a plain
    // connection for the checks.
    tools::WriteSqliteOrganisation(dir_ / name, [&](orm::TObjectManager& m) { tools::FillSyntheticOrganisation(m, scale); });
    return db::Connection::Open(tools::SqliteParams(dir_ / name, false));
  }

  // Every row of every table, in key order.
  static std::vector<db::Row> Dump(db::Connection& c) {
    std::vector<db::Row> all;
    TDefaultModel::ForEach([&]<class E>() {
      const orm::TableInfo& t = orm::MappingOf<E>();
      std::vector<db::FieldType> types;
      for (const auto& col : t.Columns())
        types.push_back(col.Kind == orm::ColumnKind::Blob ? db::FieldType::Binary : db::FieldType::Auto);
      // ORDER BY ID makes the dump independent of storage order, so two databases holding the same
      // rows give equal vectors.
      for (auto& r : c.Query("SELECT * FROM " + t.TableName() + " ORDER BY ID", {}, types)) all.push_back(std::move(r));
    });
    return all;
  }

  std::unique_ptr<TempFolder> temp_;
  std::filesystem::path dir_;
};

TEST_F(SyntheticOrganisation, HasTheScaleAskedForAndEveryIdPointsAtARow) {
  db::Connection c = Make("org.sqlite", 7);
  auto count = [&](const std::string& sql) { return db::AsInt64(*c.QueryValue(sql)); };
  EXPECT_EQ(count("SELECT COUNT(*) FROM LITE_WORKER"), 300);
  EXPECT_EQ(count("SELECT COUNT(*) FROM LITE_PROCESS_FUNCTIONS_BLOCKS"), 400);
  EXPECT_EQ(count("SELECT COUNT(*) FROM LITE_DOCUMENT"), 150);
  EXPECT_EQ(count("SELECT COUNT(*) FROM LITE_USERS_LIST"), 60);
  // The two counts are equal only if every active staff row names an existing worker.
  EXPECT_EQ(count("SELECT COUNT(*) FROM LITE_WORKER_STAFF WHERE WORKER_STATUS = 0 AND WORKER_ID IN "
                  "(SELECT ID FROM LITE_WORKER)"),
            count("SELECT COUNT(*) FROM LITE_WORKER_STAFF WHERE WORKER_STATUS = 0"));
  // Comparing with an empty vector makes gtest print every dangling-reference message when the
  // check fails.
  EXPECT_EQ(orgchecks::DanglingReferences(c), std::vector<std::string>{});
  // The returned empty tables are ignored here; only missing tables or columns fail the test.
  orgchecks::CheckTablesAndColumns(c);
}

TEST_F(SyntheticOrganisation, SameSeedSameRowsOtherSeedOtherRows) {
  db::Connection a = Make("a.sqlite", 11);
  db::Connection b = Make("b.sqlite", 11);
  db::Connection other = Make("c.sqlite", 12);
  const auto rowsA = Dump(a);
  // The size floor keeps the equality below from passing on two nearly empty dumps.
  EXPECT_GT(rowsA.size(), 3000u);
  EXPECT_TRUE(rowsA == Dump(b));
  EXPECT_FALSE(rowsA == Dump(other));
}

}  // namespace
