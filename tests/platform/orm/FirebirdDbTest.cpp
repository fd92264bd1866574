// The "Interbase" dialect on Firebird, embedded (no server): keys from SEQ_<table>, booleans as SMALLINT,
// date-times and blobs through the client library. Test entities only: the organisation schema has names
// longer than Firebird 3's 31 characters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/datetime/DateTime.h"
#include "platform/db/Connection.h"
#include "platform/db/ServerTime.h"
#include "platform/db/TestServers.h"
#include "platform/orm/ObjectManager.h"
#include "platform/orm/SQLGeneratorRegister.h"
#include "platform/orm/SchemaGenerator.h"
#include "tests/platform/orm/SampleEntities.h"
#include "tests/support/TempFolder.h"

#include <memory>

namespace {

using datetime::EncodeDateTime;
using orm::Eq;

// Each test creates a new Firebird database file in a temporary folder with isql-fb, then opens it
// through the InterBase provider and builds LITE_SAMPLE_RECORD; without isql-fb the test skips, or
// fails when test servers are required.
class FirebirdDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/isql-fb")) {
      if (db::TestServersRequired()) FAIL() << "isql-fb is missing (firebird3.0-utils)";
      GTEST_SKIP() << "isql-fb is missing";
    }
    temp_ = std::make_unique<TempFolder>("kr-fb");
    dir_ = temp_->path();
    const auto file = (dir_ / "test.fdb").string();
    // isql creates the database file in-process; the path is ours, so it is safe inside the quotes.
    FILE* isql = popen("/usr/bin/isql-fb -q >/dev/null 2>&1", "w");
    // popen gives null when the shell cannot be started.
    ASSERT_NE(isql, nullptr);
    // The statement goes to isql's standard input; UTF8 as the default character set lets the
    // Cyrillic name round-trip.
    std::fprintf(isql, "CREATE DATABASE '%s' USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n", file.c_str());
    // pclose returns isql's exit status; anything but 0 means the database was not created.
    ASSERT_EQ(pclose(isql), 0);
    params_.ProviderName = "InterBase";
    params_.Database = file;
    params_.UserName = "SYSDBA";
    conn_ = db::Connection::Open(params_);
    // Default options: NULLs only where the mapping allows them.
    orm::CreateTables(conn_, *orm::TSQLGeneratorRegister::Instance().GetGenerator("Interbase"),
                      {&orm::MappingOf<TLiteSampleRecord>()});
  }
  void TearDown() override {
    conn_.Close();
  }

  db::ConnectionParams params_;
  db::Connection conn_;
  std::unique_ptr<TempFolder> temp_;
  std::filesystem::path dir_;
};

TEST_F(FirebirdDbTest, RoundTripKeysCriteriaUpdateRemove) {
  // The dialect is written "interbase" here and "Interbase" elsewhere; both are accepted.
  orm::TObjectManager m(conn_, "interbase");
  TLiteSampleRecord a;
  a.Name = "Петренко \"q\" ';";
  a.Counter = 7;
  a.Big = 1LL << 40;
  a.Rate = 0.125;
  a.Flag = true;
  // The last millisecond of a leap day checks the date and the fraction together.
  a.Stamp = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
  a.Birth = EncodeDateTime(2000, 1, 1);
  a.Checked = true;
  // NUL and high bytes at the start, then 70000 bytes of 'x'.
  a.Data.Data = std::string("\0\xff\0\xfe", 4) + std::string(70000, 'x');
  TLiteSampleRecord b;
  b.Name = "second";
  b.Stamp = EncodeDateTime(2024, 3, 1, 9, 30);
  m.Save(a);
  m.Save(b);
  EXPECT_EQ(a.Id, 1);  // SEQ_LITE_SAMPLE_RECORD starts at 1
  EXPECT_EQ(b.Id, 2);

  auto got = m.Find<TLiteSampleRecord>(a.Id);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Name, a.Name);
  EXPECT_EQ(got->Big, a.Big);
  EXPECT_TRUE(got->Flag);
  EXPECT_EQ(got->Checked, std::optional<bool>(true));
  EXPECT_EQ(datetime::DecodeDateTime(got->Stamp), datetime::DecodeDateTime(a.Stamp));
  EXPECT_EQ(got->Birth, a.Birth);
  EXPECT_TRUE(got->Data == a.Data);
  EXPECT_FALSE(got->Extra);
  EXPECT_FALSE(got->Note);

  // b matches by date and a by Flag; Id descending puts b first.
  auto late = m.Find<TLiteSampleRecord>()
                  .Where(orm::Ge("Stamp", EncodeDateTime(2024, 3, 1)) || Eq("Flag", true))
                  .OrderBy("Id", false)
                  .List();
  ASSERT_EQ(late.size(), 2u);
  EXPECT_EQ(late[0].Name, "second");

  b.Note = "note";
  // A full update; Note goes from NULL to "note".
  m.Update(b);
  EXPECT_EQ(m.Find<TLiteSampleRecord>(b.Id)->Note, std::optional<std::string>("note"));
  m.Remove(a);
  EXPECT_FALSE(m.Find<TLiteSampleRecord>(a.Id));

  // What one connection writes, the next one reads (nothing is left in an open transaction).
  db::Connection other = db::Connection::Open(params_);
  orm::TObjectManager m2(other, "Interbase");
  // Only b is left after the Remove.
  EXPECT_EQ(m2.Find<TLiteSampleRecord>().List().size(), 1u);
}

TEST_F(FirebirdDbTest, ServerTime) {
  const auto t = db::QueryServerTime(conn_, "Interbase");
  ASSERT_TRUE(t);
  // The embedded server shares this machine's clock, so its time lies within 1.0 of the current
  // time.
  EXPECT_LT(std::abs(*t - datetime::UnixToDateTime(static_cast<double>(std::time(nullptr)))), 1.0);
}

}  // namespace
