// Connections on real databases: raw statements with bound values, errors, pooling, transactions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/TestServers.h"

namespace {

class ConnectionDbTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const auto kind = *db::ProviderFromName(GetParam());
    if (kind == db::Provider::SQLite) {
      dir_ = std::filesystem::temp_directory_path() / ("kr-conn-" + std::to_string(getpid()));
      std::filesystem::create_directories(dir_);
      params_.ProviderName = "SQLite";
      params_.Database = (dir_ / "c.sqlite").string();
      params_.Options["ForceCreateDatabase"] = "True";
    } else {
      auto p = db::TestScratchDatabase(kind, "kr_conntest_" + std::to_string(getpid()));
      if (!p) {
        if (db::TestServersRequired()) FAIL() << "no " << GetParam() << " test server";
        GTEST_SKIP() << "no " << GetParam() << " test server";
      }
      params_ = *p;
    }
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  db::ConnectionParams params_;
  std::filesystem::path dir_;
};

TEST_P(ConnectionDbTest, BoundValuesNeverBecomeSql) {
  auto c = db::Connection::Open(params_);
  c.Execute("CREATE TABLE T_VALUES (ID INTEGER, NAME VARCHAR(100), RATE DOUBLE PRECISION)");
  const std::string hostile = "x'); DROP TABLE T_VALUES; --";
  EXPECT_EQ(c.Execute("INSERT INTO T_VALUES (ID, NAME, RATE) VALUES (:id, :name, :rate)", {1, hostile, 2.5}), 1);
  EXPECT_EQ(c.Execute("INSERT INTO T_VALUES (ID, NAME, RATE) VALUES (:id, :name, :rate)", {2, nullptr, -1.0}), 1);
  const auto rows = c.Query("SELECT ID, NAME, RATE FROM T_VALUES WHERE ID >= :min ORDER BY ID", {1});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(db::AsInt64(rows[0][0]), 1);
  EXPECT_EQ(db::AsText(rows[0][1]), hostile);
  EXPECT_DOUBLE_EQ(db::AsDouble(rows[0][2]), 2.5);
  EXPECT_TRUE(db::IsNull(rows[1][1]));
  EXPECT_EQ(c.Execute("UPDATE T_VALUES SET NAME = :n WHERE ID = :id", {"y", 99}), 0);
  const auto count = c.QueryValue("SELECT COUNT(*) FROM T_VALUES WHERE NAME = :n", {hostile});
  ASSERT_TRUE(count);
  EXPECT_EQ(db::AsInt64(*count), 1);
  EXPECT_FALSE(c.QueryValue("SELECT ID FROM T_VALUES WHERE ID = :id", {42}));
}

TEST_P(ConnectionDbTest, ErrorsNameTheStatementAndKeepTheConnection) {
  auto c = db::Connection::Open(params_);
  try {
    c.Query("SELECT NOPE FROM NO_SUCH_TABLE");
    FAIL();
  } catch (const db::DbError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find(c.Description()), std::string::npos) << text;
    EXPECT_NE(text.find("SELECT NOPE FROM NO_SUCH_TABLE"), std::string::npos) << text;
  }
  EXPECT_TRUE(db::AsInt64(*c.QueryValue("SELECT 1 + 1")) == 2);

  db::Connection closed;
  EXPECT_FALSE(closed.IsOpen());
  EXPECT_THROW(closed.Query("SELECT 1"), db::DbError);
}

TEST_P(ConnectionDbTest, PoolGivesBackTheSameConnection) {
  db::ConnectionPool pool;
  {
    auto a = pool.Acquire(params_);
    a.Execute("CREATE TABLE T_POOL (ID INTEGER)");
    EXPECT_EQ(pool.IdleCount(), 0u);
  }
  EXPECT_EQ(pool.IdleCount(), 1u);
  {
    auto b = pool.Acquire(params_);  // the idle one
    EXPECT_EQ(pool.IdleCount(), 0u);
    auto c = pool.Acquire(params_);  // a second one
    c.Execute("INSERT INTO T_POOL (ID) VALUES (:id)", {5});
    EXPECT_EQ(db::AsInt64(*b.QueryValue("SELECT COUNT(*) FROM T_POOL")), 1);
    // A transaction left open goes back rolled back.
    b.Begin();
    b.Execute("INSERT INTO T_POOL (ID) VALUES (:id)", {6});
  }
  EXPECT_EQ(pool.IdleCount(), 2u);
  auto d = pool.Acquire(params_);
  EXPECT_EQ(db::AsInt64(*d.QueryValue("SELECT COUNT(*) FROM T_POOL")), 1);
  EXPECT_FALSE(d.InTransaction());
  auto wrong = params_;
  wrong.Database += "_missing";
  if (wrong.ProviderName == "SQLite") wrong.Options.erase("ForceCreateDatabase");
  EXPECT_THROW(pool.Acquire(wrong), db::DbError);
}

TEST_P(ConnectionDbTest, BinaryAndUnicodeText) {
  auto c = db::Connection::Open(params_);
  const char* blobType = params_.ProviderName == "PostgreSQL" ? "BYTEA"
                         : params_.ProviderName == "MySQL"   ? "LONGBLOB"
                                                             : "BLOB";
  c.Execute(std::string("CREATE TABLE T_BIN (ID INTEGER, DATA ") + blobType + ", NAME VARCHAR(50))");
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  bytes += std::string("\0\xff\0", 3);
  c.Execute("INSERT INTO T_BIN (ID, DATA, NAME) VALUES (:id, :d, :n)", {1, db::Binary{bytes}, "Ёжик в тумане ✓"});
  c.Execute("INSERT INTO T_BIN (ID, DATA, NAME) VALUES (:id, :d, :n)", {2, nullptr, nullptr});
  const auto rows = c.Query("SELECT DATA, NAME FROM T_BIN ORDER BY ID", {}, {db::FieldType::Binary, db::FieldType::Text});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(db::AsText(rows[0][0]), bytes);
  EXPECT_EQ(db::AsText(rows[0][1]), "Ёжик в тумане ✓");
  EXPECT_TRUE(db::IsNull(rows[1][0]));
}

INSTANTIATE_TEST_SUITE_P(Providers, ConnectionDbTest, ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
