// Connections on real databases: raw statements with bound values, errors, pooling, transactions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionPool.h"
#include "platform/db/TestServers.h"
#include "tests/support/TempFolder.h"

#include <memory>

namespace {

class ConnectionDbTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const auto kind = *db::ProviderFromName(GetParam());
    if (kind == db::Provider::SQLite) {
      temp_ = std::make_unique<TempFolder>("kr-conn");
      dir_ = temp_->path();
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
  db::ConnectionParams params_;
  std::unique_ptr<TempFolder> temp_;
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

// A released connection holds no physical one and takes one again at its next statement; a full pool makes a
// statement wait for one to come back, then gives a clear error. A connection acquired from a full pool is open
// all the same and works once the pool has room again.
TEST_P(ConnectionDbTest, BoundedPoolLendsPhysicalConnectionsPerUse) {
  db::ConnectionPool pool(1, std::chrono::milliseconds(200));
  auto a = pool.Acquire(params_);
  a.Execute("CREATE TABLE T_LEND (ID INTEGER)");
  a.Begin();
  a.Execute("INSERT INTO T_LEND (ID) VALUES (:id)", {1});
  auto late = pool.Acquire(params_);
  EXPECT_TRUE(late.IsOpen());
  EXPECT_FALSE(late.HoldsLink());
  try {
    late.Query("SELECT ID FROM T_LEND");
    FAIL() << "a statement on a full pool";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("all 1 database connections are in use"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(late.IsOpen());
  a.Release();  // the open transaction is rolled back
  EXPECT_EQ(db::AsInt64(*late.QueryValue("SELECT COUNT(*) FROM T_LEND")), 0);
  late.Close();
  EXPECT_TRUE(a.IsOpen());
  EXPECT_FALSE(a.HoldsLink());
  EXPECT_EQ(pool.InUseCount(), 0u);
  {
    auto b = pool.Acquire(params_);
    EXPECT_EQ(db::AsInt64(*b.QueryValue("SELECT COUNT(*) FROM T_LEND")), 0);
    // Given back while the other waits: the waiter gets it.
    std::thread giver([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      b.Release();
    });
    a.Execute("INSERT INTO T_LEND (ID) VALUES (:id)", {2});
    giver.join();
  }
  EXPECT_TRUE(a.HoldsLink());
  EXPECT_EQ(db::AsInt64(*a.QueryValue("SELECT COUNT(*) FROM T_LEND")), 1);
  a.Close();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(pool.IdleCount(), 1u);
}

// Reads that share a read transaction leave every write committed as it runs; a failed read does not spoil the
// next one, and a released connection holds no transaction that would keep another writer out.
TEST_P(ConnectionDbTest, SharedReadsLeaveWritesCommittedAsTheyRun) {
  db::ConnectionPool pool;
  auto a = pool.Acquire(params_);
  a.Execute("CREATE TABLE T_SHARED (ID INTEGER)");
  a.ShareReads(true);
  auto count = [](db::Connection& c) { return db::AsInt64(*c.QueryValue("SELECT COUNT(*) FROM T_SHARED")); };
  EXPECT_EQ(count(a), 0);
  a.Execute("INSERT INTO T_SHARED (ID) VALUES (:id)", {1});
  EXPECT_FALSE(a.InTransaction());
  auto b = db::Connection::Open(params_);
  EXPECT_EQ(count(b), 1);
  EXPECT_THROW(a.Query("SELECT NOPE FROM T_SHARED"), db::DbError);
  EXPECT_EQ(count(a), 1);
  a.Release();
  b.Execute("INSERT INTO T_SHARED (ID) VALUES (:id)", {2});
  EXPECT_EQ(count(a), 2);
  // A write made while a shared read still hands out rows is committed too.
  a.QueryEach("SELECT ID FROM T_SHARED ORDER BY ID", {}, {db::FieldType::Int64}, [&](db::Row& row) {
    a.Execute("INSERT INTO T_SHARED (ID) VALUES (:id)", {db::AsInt64(row[0]) + 10});
  });
  EXPECT_EQ(count(b), 4);
  a.Execute("DELETE FROM T_SHARED WHERE ID > :id", {10});
  // An explicit transaction is the caller's own: its writes wait for its commit.
  a.Begin();
  a.Execute("INSERT INTO T_SHARED (ID) VALUES (:id)", {3});
  a.Rollback();
  EXPECT_EQ(count(a), 2);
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

// Statements are kept prepared per connection and run again with each call's own values.
TEST_P(ConnectionDbTest, KeptStatementsTakeEachCallsValues) {
  auto c = db::Connection::Open(params_);
  c.Execute("CREATE TABLE T_KEPT (ID INTEGER PRIMARY KEY, NAME VARCHAR(50), RATE DOUBLE PRECISION)");
  const std::string insert = "INSERT INTO T_KEPT (ID, NAME, RATE) VALUES (:id, :name, :rate)";
  for (int i = 1; i <= 6; ++i)
    c.Execute(insert, {i, i % 2 ? db::Param("n" + std::to_string(i)) : db::Param(nullptr), i * 0.5});
  const std::string select = "SELECT ID, NAME FROM T_KEPT WHERE ID >= :min ORDER BY ID";
  for (int min : {5, 2, 7, 1}) {
    const auto rows = c.Query(select, {min}, {db::FieldType::Int64, db::FieldType::Text});
    ASSERT_EQ(rows.size(), static_cast<size_t>(std::max(0, 7 - min))) << min;
    for (size_t k = 0; k < rows.size(); ++k) {
      const int id = min + static_cast<int>(k);
      EXPECT_EQ(db::AsInt64(rows[k][0]), id);
      if (id % 2) EXPECT_EQ(db::AsText(rows[k][1]), "n" + std::to_string(id));
      else EXPECT_TRUE(db::IsNull(rows[k][1])) << id;
    }
  }
  EXPECT_EQ(db::AsInt64(*c.QueryValue("SELECT COUNT(*) FROM T_KEPT WHERE NAME = :n", {"n3"})), 1);
  EXPECT_EQ(db::AsInt64(*c.QueryValue("SELECT COUNT(*) FROM T_KEPT WHERE NAME = :n", {"none"})), 0);

  // A read stopped by the caller halfway leaves nothing open: another connection can still write.
  EXPECT_THROW(c.QueryEach(select, {1}, {}, [](db::Row&) { throw std::runtime_error("enough"); }),
               std::runtime_error);
  {
    auto other = db::Connection::Open(params_);
    EXPECT_EQ(other.Execute("UPDATE T_KEPT SET RATE = :r WHERE ID = :id", {9.0, 1}), 1);
  }
  EXPECT_EQ(c.Query(select, {1}).size(), 6u);

  // A statement that failed inside a transaction runs again after the rollback.
  c.Begin();
  EXPECT_THROW(c.Execute(insert, {1, "again", 0.0}), db::DbError);
  c.Rollback();
  EXPECT_EQ(c.Execute(insert, {7, "n7", 3.5}), 1);
  EXPECT_EQ(c.Query(select, {7}).size(), 1u);

  // A changed table is read with its new columns.
  const std::string all = "SELECT * FROM T_KEPT WHERE ID = :id";
  ASSERT_EQ(c.Query(all, {7}).at(0).size(), 3u);
  c.Execute("ALTER TABLE T_KEPT ADD EXTRA INTEGER");
  ASSERT_EQ(c.Query(all, {7}).at(0).size(), 4u);
}

// Another program holds a table locked (for as long as the test runs): a statement that waits for it is stopped
// at the connection's bound with an error saying so, its transaction leaves nothing written, the connection goes
// back to the pool, and statements that do not touch the table run at once. A statement that merely runs long is
// stopped the same way.
TEST_P(ConnectionDbTest, AStatementBoundStopsAWaitForAnotherProgramsLock) {
  using namespace std::chrono;
  const auto kind = *db::ProviderFromName(GetParam());
  {
    auto setup = db::Connection::Open(params_);
    for (const char* table : {"T_LOCKED", "T_FREE"}) {
      setup.Execute(std::string("CREATE TABLE ") + table + " (ID INTEGER, N INTEGER)");
      setup.Execute(std::string("INSERT INTO ") + table + " (ID, N) VALUES (1, 0)");
    }
  }
  auto locker = db::Connection::Open(params_);
  locker.Begin();
  if (kind == db::Provider::PostgreSQL) locker.Execute("LOCK TABLE T_LOCKED IN ACCESS EXCLUSIVE MODE");
  else locker.Execute("UPDATE T_LOCKED SET N = 9 WHERE ID = 1");  // SQLite: the file's write lock; MySQL: the row

  db::ConnectionPool pool;
  db::ConnectionParams session = params_;
  session.Options["BusyTimeout"] = "5000";  // SQLite: as the sessions' Connection.ini has it; the bound is shorter
  auto c = pool.Acquire(session);
  c.ShareReads(true);  // as a session's connection
  const auto bound = milliseconds(300);
  c.SetStatementBound(bound);
  // MySQL waits for a row lock in whole seconds.
  const auto slack = kind == db::Provider::MySQL ? seconds(3) : seconds(2);

  auto start = steady_clock::now();
  try {
    db::Transaction t(c);
    c.Execute("UPDATE T_FREE SET N = 1 WHERE ID = 1");
    c.Execute("UPDATE T_LOCKED SET N = 1 WHERE ID = 1");
    t.Commit();
    ADD_FAILURE() << "the write went through the lock";
  } catch (const db::DbError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("did not finish the statement within 300 ms"), std::string::npos) << text;
    EXPECT_NE(text.find("T_"), std::string::npos) << text;
  }
  EXPECT_LT(steady_clock::now() - start, slack);
  c.Release();
  EXPECT_EQ(pool.InUseCount(), 0u);

  if (kind == db::Provider::PostgreSQL) {
    // A read of the locked table is bounded too.
    start = steady_clock::now();
    EXPECT_THROW(c.Query("SELECT N FROM T_LOCKED"), db::DbError);
    EXPECT_LT(steady_clock::now() - start, slack);
    c.Release();
  }

  // Another request, not touching the table, is answered at once and finds nothing half-written.
  auto other = pool.Acquire(session);
  other.SetStatementBound(bound);
  start = steady_clock::now();
  EXPECT_EQ(db::AsInt64(*other.QueryValue("SELECT N FROM T_FREE WHERE ID = 1")), 0);
  EXPECT_LT(steady_clock::now() - start, milliseconds(250));
  other.Release();

  // A statement that only runs long is stopped at the bound as well.
  const char* slow = kind == db::Provider::PostgreSQL ? "SELECT pg_sleep(20)"
                     : kind == db::Provider::SQLite
                         ? "WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R WHERE I < 2000000000) "
                           "SELECT COUNT(*) FROM R"
                         : nullptr;
  if (slow) {
    start = steady_clock::now();
    EXPECT_THROW(c.Query(slow), db::DbError);
    EXPECT_LT(steady_clock::now() - start, slack);
    c.Release();
  }

  // Once the lock is gone the same connection writes as before.
  locker.Rollback();
  c.Execute("UPDATE T_LOCKED SET N = 2 WHERE ID = 1");
  EXPECT_EQ(db::AsInt64(*c.QueryValue("SELECT N FROM T_LOCKED WHERE ID = 1")), 2);
  c.Release();
}

INSTANTIATE_TEST_SUITE_P(Providers, ConnectionDbTest, ::testing::Values("SQLite", "PostgreSQL", "MySQL"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
