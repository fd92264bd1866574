// The demo databases: complete, coherent, and showing every kind of row the portal's pages read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "core/session/PasswordCodec.h"
#include "platform/datetime/DateTime.h"
#include "platform/imaging/Decode.h"
#include "platform/orm/ObjectManager.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/OrganisationChecks.h"
#include "tools/DemoOrganisation.h"
#include "tools/OrganisationDatabase.h"

#include <memory>

namespace tools {
// gtest finds this PrintTo by argument-dependent lookup in the parameter's namespace, so failure
// messages show the database's file name instead of the struct's raw bytes.
void PrintTo(const DemoDatabaseFile& f, std::ostream* os) { *os << f.FileName; }
}  // namespace tools

namespace {

class DemoDatabase : public ::testing::TestWithParam<tools::DemoDatabaseFile> {
 protected:
  // Builds every demo database once for the whole suite in one shared temporary folder, each in
  // its own language. The fixed Today keeps the data independent of the day the tests run, which
  // the literal date '2026-03-01' in LookupsUseAnIndex relies on.
  static void SetUpTestSuite() {
    temp_ = std::make_unique<TempFolder>("kr-demo");
    dir_ = temp_->path();
    for (const auto& f : tools::DemoDatabaseFiles()) {
      tools::DemoOptions o;
      o.Language = f.Language;
      o.Today = datetime::EncodeDate(2026, 3, 18);
      tools::WriteSqliteOrganisation(dir_ / f.FileName, [&](orm::TObjectManager& m) { tools::FillDemoOrganisation(m, o); });
    }
  }
  // Destroying the TempFolder deletes every demo database once the suite's last test has run.
  static void TearDownTestSuite() { temp_.reset(); }

  // Each test opens only the database of its parameter, so one language's failures stay apart from
  // the others'.
  void SetUp() override { c_ = db::Connection::Open(tools::SqliteParams(dir_ / GetParam().FileName, false)); }

  // Count expects a query that returns one value, such as COUNT(*) or MAX, and dereferences that
  // value directly.
  std::int64_t Count(const std::string& sql) { return db::AsInt64(*c_.QueryValue(sql)); }

  // Static, because the files are built once and shared by all tests of the suite; the definitions
  // follow the class.
  static std::unique_ptr<TempFolder> temp_;
  static std::filesystem::path dir_;
  db::Connection c_;
};
std::unique_ptr<TempFolder> DemoDatabase::temp_;
std::filesystem::path DemoDatabase::dir_;

// An empty list of findings passes; on failure gtest prints each finding.
TEST_P(DemoDatabase, EveryTableExistsAndHoldsRows) {
  EXPECT_EQ(orgchecks::CheckTablesAndColumns(c_), std::vector<std::string>{});
}

TEST_P(DemoDatabase, EveryForeignIdPointsAtARow) {
  EXPECT_EQ(orgchecks::DanglingReferences(c_), std::vector<std::string>{});
}

// The lookups of the pages, the messenger and the reminder run go through an index, not a scan of the table.
TEST_P(DemoDatabase, LookupsUseAnIndex) {
  // Each clause is a lookup the portal makes; the value 3 only gives the query a concrete key.
  for (const char* where : {"LITE_WORKER WHERE WORKER_USER_ID = 3",
                            "LITE_WORKER_CONTACT WHERE WORKER_ID = 3",
                            "LITE_MESSAGES WHERE TO_USER_ID = 3",
                            "LITE_MESSAGES WHERE ACTION_DATE_TIME >= '2026-03-01'",
                            "LITE_USER_FIELD_METRIC_TRIGGER WHERE USER_ID = 3",
                            "LITE_USER_FIELD_METRIC_DATA_REAL WHERE USER_ID = 3",
                            "LITE_ORG_TREE WHERE ELEMENT_PARENT_ID = 3",
                            "LITE_PROCESS_ACCESS WHERE USER_ID = 3"}) {
    std::string plan;
    // The last column of each EXPLAIN QUERY PLAN row is its detail text. A full table scan reads
    // like "SCAN LITE_WORKER" and has no "USING INDEX".
    for (const auto& row : c_.Query(std::string("EXPLAIN QUERY PLAN SELECT * FROM ") + where)) plan += db::AsText(row.back());
    EXPECT_NE(plan.find("USING INDEX"), std::string::npos) << where << ": " << plan;
  }
  // An access level is no lookup column.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql LIKE '%(ACCESS_ID)'"), 0);
}

// Rows are read in Id order and matched by position against DemoUsers, so the list's order must be
// the order in which the users were saved.
TEST_P(DemoDatabase, UsersSignInWithTheListedPasswords) {
  const auto users = tools::DemoUsers(GetParam().Language);
  const auto rows = c_.Query("SELECT ID, USER_NAME, USER_PASSWORD, USER_TYPE FROM LITE_USERS_LIST ORDER BY ID");
  // ASSERT stops the test before users[i] could be read past its end.
  ASSERT_EQ(rows.size(), users.size());
  const PasswordCodec codec;
  std::set<std::string> names;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(users[i].UserName);
    EXPECT_EQ(db::AsText(rows[i][1]), users[i].UserName);
    EXPECT_TRUE(names.insert(users[i].UserName).second) << "user names are unique";
    EXPECT_TRUE(codec.CheckPassword(db::AsText(rows[i][2]), users[i].Password));
    // A USER_TYPE of 1 must agree with the Administrator flag, in both directions.
    EXPECT_EQ(db::AsInt64(rows[i][3]) == 1, users[i].Administrator);
    // Every user but the guest is linked to exactly one worker.
    const auto linked = Count("SELECT COUNT(*) FROM LITE_WORKER WHERE WORKER_USER_ID = " + db::AsText(rows[i][0]));
    // A user with an empty password, the guest, has no worker; every other user has exactly one.
    EXPECT_EQ(linked, users[i].Password.empty() ? 0 : 1);
  }
}

TEST_P(DemoDatabase, PhotosAreSquareBitmapsOfTheirSize) {
  const auto rows = c_.Query(
      "SELECT WORKER_PHOTO_DATA_64, WORKER_PHOTO_DATA_96, WORKER_PHOTO_DATA_128 FROM LITE_WORKER "
      "WHERE WORKER_PHOTO_DATA_64 IS NOT NULL",
      {}, {db::FieldType::Binary, db::FieldType::Binary, db::FieldType::Binary});
  // Together with the 30 workers checked in ShowsEveryKindOfRow, this leaves exactly two workers
  // without stored photos.
  EXPECT_EQ(rows.size(), 28u);  // two workers show the default pictures
  for (const auto& r : rows) {
    int k = 0;
    for (int side : {64, 96, 128}) {
      // k steps through columns 0, 1 and 2 alongside the sides 64, 96 and 128.
      const std::string bytes = db::AsText(r[static_cast<std::size_t>(k++)]);
      // ASSERT ends the test here, so DecodeBmp never receives bytes that are not a BMP.
      ASSERT_EQ(imaging::SniffFormat(bytes), imaging::PictureFormat::Bmp);
      const imaging::Picture p = imaging::DecodeBmp(bytes);
      EXPECT_EQ(p.Width(), side);
      EXPECT_EQ(p.Height(), side);
    }
  }
}

TEST_P(DemoDatabase, ShowsEveryKindOfRow) {
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LITE_WORKER"), 30);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT CONTACT_TYPE) FROM LITE_WORKER_CONTACT"), 5);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT TRIGGER_TYPE) FROM LITE_USER_FIELD_METRIC_TRIGGER"), 4);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT USER_FIELD_TYPE) FROM LITE_USER_FIELDS"), 4);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT ELEMENT_TYPE) FROM LITE_ORG_TREE"), 3);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT PROCESS_RESPOSPONSIBLE_TYPE) FROM LITE_PROCESSES"), 3);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT ELEMENT_TYPE_ID) FROM LITE_DOCUMENT_RESPONSIBLE"), 3);
  EXPECT_GT(Count("SELECT COUNT(*) FROM LITE_PROCESSES WHERE CATEGORY_ID = -1"), 0);
  EXPECT_GT(Count("SELECT COUNT(*) FROM LITE_PROCESS_FUNCTIONS_BLOCKS WHERE FUNCTION_NAME IS NULL"), 0);
  EXPECT_GT(Count("SELECT COUNT(*) FROM LITE_DOCUMENT_FILES WHERE FILE_NAME LIKE '%.url'"), 0);
  // Unread messages for several users, and a long text in pieces of at most 1000 characters.
  EXPECT_GE(Count("SELECT COUNT(DISTINCT TO_USER_ID) FROM LITE_MESSAGES WHERE TO_MESSAGE_READ = 0"), 3);
  // A maximum of exactly 1000 shows that at least one piece fills the limit and that none goes
  // over it.
  EXPECT_EQ(Count("SELECT MAX(LENGTH(MESSAGE_NAME)) FROM LITE_MESSAGES"), 1000);
  // Every process and process category has its diagram; every function its long text.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LITE_PROCESSES WHERE PROCESS_DATA IS NULL"), 0);
  // Blocks without a name are exempt, so the nameless block counted above needs no text row.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM LITE_PROCESS_FUNCTIONS_BLOCKS b WHERE FUNCTION_NAME IS NOT NULL AND NOT "
                  "EXISTS (SELECT 1 FROM LITE_PROCESS_FUNCTION_TEXT_DATA t WHERE t.PROCESS_ID = b.PROCESS_ID AND "
                  "t.FUNCTION_ID = b.FUNCTION_ID)"),
            0);
}

TEST_P(DemoDatabase, ValuesBelongToSlotsOfTheirTriggers) {
  // Every stored value is the value of a slot: same user, metric, element, and the trigger's time of day.
  for (const char* table : {"LITE_USER_FIELD_METRIC_DATA_REAL", "LITE_USER_FIELD_METRIC_DATA_STRING",
                            "LITE_USER_FIELD_METRIC_DATA_BOOLEAN", "LITE_USER_FIELD_METRIC_DATA_FILE"}) {
    SCOPED_TRACE(table);
    EXPECT_GT(Count(std::string("SELECT COUNT(*) FROM ") + table), 0);
    // time() compares only the time of day, so values stored on different dates can all belong to
    // the same daily trigger.
    EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM ") + table +
                    " v WHERE NOT EXISTS (SELECT 1 FROM LITE_USER_FIELD_METRIC_TRIGGER t WHERE t.USER_ID = v.USER_ID "
                    "AND t.USER_FIELD_ID = v.USER_FIELD_ID AND t.USER_FIELD_OBJECT = v.USER_FIELD_OBJECT AND "
                    "t.ELEMENT_ID = v.ELEMENT_ID AND time(t.TRIGGER_START_DATE) = time(v.DATE_DATA))"),
              0);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoDatabase, ::testing::ValuesIn(tools::DemoDatabaseFiles()),
                         [](const auto& info) {
                           // Test names must be plain identifiers, so the language names each
                           // instance, not its file name with spaces and Cyrillic letters.
                           switch (info.param.Language) {
                             case tools::DemoLanguage::English: return std::string("English");
                             case tools::DemoLanguage::Russian: return std::string("Russian");
                             case tools::DemoLanguage::Ukrainian: return std::string("Ukrainian");
                           }
                           // Reached only for a language value outside the three cases.
                           return std::string("Other");
                         });

TEST(DemoDatabaseFiles, NamesTheConfigurationToolLooksFor) {
  std::set<std::string> names;
  for (const auto& f : tools::DemoDatabaseFiles()) names.insert(f.FileName);
  // Compared as sets, so the order in which DemoDatabaseFiles lists the files does not matter.
  EXPECT_EQ(names, (std::set<std::string>{"Demo Database (English).sqlite", "Демонстрационная база (на русском).sqlite",
                                          "Демонстраційна база (українською).sqlite"}));
}

}  // namespace
