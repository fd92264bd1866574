// The mapper on real databases: one fixture, run on SQLite always and on the PostgreSQL and MariaDB test
// servers when scripts/test started them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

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

// The provider name is what db::ProviderFromName reads and what the skip messages and test names
// show; the dialect name picks the SQL generator and is handed to every object manager and
// server-time call.
struct Backend {
  const char* provider;
  const char* dialect;
};

// Each test gets its own connection and a freshly built LITE_SAMPLE_RECORD table: on SQLite a file
// in a new temporary folder, on the other kinds a scratch database that the test-server helper
// provides.
class DataDbTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // Only SQLite is handled locally; any other kind goes to the shared test servers.
    const auto kind = *db::ProviderFromName(GetParam().provider);
    if (kind == db::Provider::SQLite) {
      temp_ = std::make_unique<TempFolder>("kr-data");
      dir_ = temp_->path();
      params_.ProviderName = "SQLite";
      params_.Database = (dir_ / "data.sqlite").string();
      params_.Options["ForceCreateDatabase"] = "True";
      params_.Options["BusyTimeout"] = "5000";
    } else {
      // The process id in the name keeps test processes that run at the same time against one
      // server apart.
      auto p = db::TestScratchDatabase(kind, "kr_datatest_" + std::to_string(getpid()));
      if (!p) {
        // FAIL() returns from SetUp, so with KR_REQUIRE_SERVERS set a missing server fails the
        // test instead of reaching the skip below.
        if (db::TestServersRequired()) FAIL() << "no " << GetParam().provider << " test server";
        GTEST_SKIP() << "no " << GetParam().provider << " test server (scripts/test starts one)";
      }
      // The scratch parameters carry the server's user and password, which
      // APasswordThatNeedsQuotingConnects reads back from params_.
      params_ = *p;
    }
    conn_ = db::Connection::Open(params_);
    // The generator is used only by Recreate to write CREATE TABLE in this backend's SQL.
    dialect_ = orm::TSQLGeneratorRegister::Instance().GetGenerator(GetParam().dialect);
    // Every test starts from an empty table whose columns keep the mapping's own nullability.
    Recreate<TLiteSampleRecord>();
  }

  void TearDown() override {
    conn_.Close();
  }

  // Drops and recreates E's table; a DbError from the DROP is swallowed so the first run, with no
  // table yet, still works, while any other exception passes on. allowNulls=true lets raw INSERTs
  // that set only one or two columns succeed, which two tests below rely on.
  template <class E>
  void Recreate(bool allowNulls = false) {
    const auto& t = orm::MappingOf<E>();
    try {
      conn_.Execute("DROP TABLE " + t.TableName());
    } catch (const db::DbError&) {
      // not there yet
    }
    // No indexes are requested.
    orm::CreateTables(conn_, *dialect_, {&t}, {.AllowNulls = allowNulls, .Indexed = {}});
  }

  // Fills every member with a value near a limit, so a lossy conversion in any column kind shows
  // up in the round trip; the name mixes Cyrillic letters, both quote kinds, a semicolon and a
  // comment dash.
  static TLiteSampleRecord Sample() {
    TLiteSampleRecord r;
    r.Name = "Иванов Пётр 'O\"Brien'; --";
    // One above the smallest 32-bit int.
    r.Counter = -2147483647;
    // This is 2^53+1, the first integer a double cannot hold, so any pass through a double would
    // read back as 9007199254740992.
    r.Big = 9007199254740993LL;
    r.Rate = 1234.5678;
    r.Flag = true;
    // Stamp carries 123 ms and Seen a whole second, so both the fraction and its absence are
    // checked.
    r.Stamp = EncodeDateTime(2024, 3, 5, 10, 20, 30, 123);
    r.Birth = EncodeDateTime(1985, 12, 31);
    // An empty string, zero and false in the optional members must come back as present values,
    // not NULL.
    r.Note = "";
    r.Level = 0;
    r.Seen = EncodeDateTime(2024, 3, 5, 9, 30, 0, 0);
    r.Checked = false;
    std::string bytes;
    // 204800 bytes where byte i is i*7 mod 256, e.g. i=37 gives 259 & 0xFF = 3; since 7 is odd,
    // every 256 bytes hold all byte values.
    for (int i = 0; i < 200 * 1024; ++i) bytes += static_cast<char>((i * 7) & 0xFF);
    // A NUL and a 0xFF at the very start would cut or mangle the blob on any path that treats it
    // as C text.
    bytes[0] = '\0';
    bytes[1] = '\xFF';
    r.Data.Data = bytes;
    // The length 3 must be given because the literal begins with NUL; built from the pointer alone
    // the string would be empty.
    r.Extra = orm::TBlob{std::string("\0\xFF\0", 3)};
    return r;
  }

  db::ConnectionParams params_;
  db::Connection conn_;
  std::shared_ptr<const orm::TSQLGenerator> dialect_;
  // Owns the SQLite folder and deletes it with the fixture; stays null on the server backends.
  std::unique_ptr<TempFolder> temp_;
  std::filesystem::path dir_;
};

// The second row leaves every optional member unset, so it checks that NULL reads back as an empty
// optional rather than a default value.
TEST_P(DataDbTest, EveryColumnKindRoundTrips) {
  orm::TObjectManager m(conn_, GetParam().dialect);
  TLiteSampleRecord full = Sample();
  // Save writes the database's key into full.Id, which Find uses below.
  m.Save(full);
  TLiteSampleRecord empty;
  empty.Name = "";
  m.Save(empty);

  auto got = m.Find<TLiteSampleRecord>(full.Id);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Name, full.Name);
  EXPECT_EQ(got->Counter, full.Counter);
  EXPECT_EQ(got->Big, full.Big);
  EXPECT_DOUBLE_EQ(got->Rate, full.Rate);
  EXPECT_TRUE(got->Flag);
  // Date-times to the millisecond; a whole second stays whole.
  EXPECT_EQ(datetime::DecodeDateTime(got->Stamp), datetime::DecodeDateTime(full.Stamp));
  ASSERT_TRUE(got->Seen);
  EXPECT_EQ(datetime::DecodeDateTime(*got->Seen), datetime::DecodeDateTime(*full.Seen));
  ASSERT_TRUE(got->Birth);
  // Birth is a date without a time part, so it is compared as the exact stored value.
  EXPECT_EQ(*got->Birth, *full.Birth);
  EXPECT_EQ(got->Note, std::optional<std::string>(""));
  EXPECT_EQ(got->Level, std::optional<int>(0));
  EXPECT_EQ(got->Checked, std::optional<bool>(false));
  // EXPECT_TRUE on == instead of EXPECT_EQ, so a failure prints the size rather than 200 KiB of
  // bytes.
  EXPECT_TRUE(got->Data == full.Data) << "blob of " << got->Data.Data.size() << " bytes";
  EXPECT_EQ(got->Extra, full.Extra);

  auto none = m.Find<TLiteSampleRecord>(empty.Id);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->Birth);
  EXPECT_FALSE(none->Note);
  EXPECT_FALSE(none->Level);
  EXPECT_FALSE(none->Seen);
  EXPECT_FALSE(none->Checked);
  EXPECT_TRUE(none->Data.Data.empty());
  EXPECT_FALSE(none->Extra);
  // Only two rows exist, so a key 1000 past the first one finds nothing and Find returns an empty
  // optional.
  EXPECT_FALSE(m.Find<TLiteSampleRecord>(full.Id + 1000));
}

// The raw INSERT bypasses the mapper and leaves every column but NAME at NULL; members that are
// not optional must read as their type's empty value instead of raising an error.
TEST_P(DataDbTest, NullInAMemberThatCannotHoldItReadsAsEmpty) {
  Recreate<TLiteSampleRecord>(/*allowNulls=*/true);
  conn_.Execute("INSERT INTO LITE_SAMPLE_RECORD (NAME) VALUES (NULL)");
  orm::TObjectManager m(conn_, GetParam().dialect);
  auto rows = m.Find<TLiteSampleRecord>().List();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Name, "");
  EXPECT_EQ(rows[0].Counter, 0);
  EXPECT_EQ(rows[0].Stamp, 0);
  EXPECT_FALSE(rows[0].Flag);
  EXPECT_TRUE(rows[0].Data.Data.empty());
}

TEST_P(DataDbTest, SaveTakesTheKeyFromTheDatabase) {
  orm::TObjectManager m(conn_, GetParam().dialect);
  TLiteSampleRecord a = Sample(), b = Sample();
  a.Id = 777;  // ignored: the database gives the key
  m.Save(a);
  m.Save(b);
  // Keys grow with each Save, and MAX(ID) equal to b.Id shows that the key the object got is the
  // one the table holds.
  EXPECT_GT(a.Id, 0);
  EXPECT_GT(b.Id, a.Id);
  const auto max = conn_.QueryValue("SELECT MAX(ID) FROM LITE_SAMPLE_RECORD", {}, db::FieldType::Int64);
  ASSERT_TRUE(max);
  EXPECT_EQ(db::AsInt64(*max), b.Id);
}

// Rows are saved in array order, so their keys rise in that order and ordering by Id gives the
// insertion order; beta has no Level, and the stamps fall on days 1 to 5 at 12:00:00.500.
TEST_P(DataDbTest, CriteriaWithConditionsAndOrderings) {
  orm::TObjectManager m(conn_, GetParam().dialect);
  const struct {
    const char* name;
    int counter;
    std::optional<int> level;
    int day;
  } rows[] = {{"alpha", 1, 1, 1}, {"beta", 2, std::nullopt, 2}, {"gamma", 3, 3, 3}, {"delta", 3, 4, 4}, {"альфа", 5, 5, 5}};
  for (const auto& r : rows) {
    TLiteSampleRecord e;
    e.Name = r.name;
    e.Counter = r.counter;
    e.Level = r.level;
    e.Stamp = EncodeDateTime(2024, 1, r.day, 12, 0, 0, 500);
    m.Save(e);
  }
  // Joins the names in the order List returns them; no rows give "".
  auto names = [&](orm::TCriteria<TLiteSampleRecord> c) {
    std::string out;
    for (const auto& e : c.List()) out += (out.empty() ? "" : ",") + e.Name;
    return out;
  };
  using namespace orm;
  // A fresh criteria for each use, so one case's Where does not pile onto the next.
  auto all = [&] { return m.Find<TLiteSampleRecord>(); };
  const struct {
    const char* what;
    TCondition where;
    std::string expected;
  } cases[] = {
      {"=", Eq("Counter", 3), "gamma,delta"},
      {"<>", Ne("counter", 3), "alpha,beta,альфа"},
      {"<", Lt("Counter", 3), "alpha,beta"},
      {"<=", Le("Counter", 3), "alpha,beta,gamma,delta"},
      {">", Gt("Counter", 3), "альфа"},
      {">=", Ge("Counter", 3), "gamma,delta,альфа"},
      {"like", Like("Name", "%l%a"), "alpha,delta"},
      {"is null", IsNull("Level"), "beta"},
      {"is not null", IsNotNull(&TLiteSampleRecord::Level) && Lt("Level", 4), "alpha,gamma"},
      {"in", In("Name", std::vector<std::string>{"beta", "альфа", "none"}), "beta,альфа"},
      {"empty in", In("Id", std::vector<int>{}), ""},
      // An empty list is left out of the SQL: its part of an OR drops, an AND with it reads nothing.
      {"or empty in", (Eq("Counter", 5) && In("Id", std::vector<int>{})) || Eq("Counter", 1), "alpha"},
      {"and empty in", Eq("Counter", 1) && In("Id", std::vector<int>{}), ""},
      {"not empty in", !In("Id", std::vector<int>{}) && Lt("Counter", 3), "alpha,beta"},
      {"not of or empty in", !(In("Id", std::vector<int>{}) || Ge("Counter", 3)), "alpha,beta"},
      {"or", Eq("Counter", 1) || Eq("Name", "delta"), "alpha,delta"},
      {"and/or", (Eq("Counter", 3) || Eq("Counter", 5)) && !Eq("Name", "gamma"), "delta,альфа"},
      {"date window", Ge("Stamp", EncodeDateTime(2024, 1, 2, 12, 0, 0, 500)) &&
                          Lt("Stamp", EncodeDateTime(2024, 1, 4, 12, 0, 0, 500)),
       "beta,gamma"},
  };
  // Each expected string lists matches in insertion order. For example, "not of or empty in" drops
  // the empty In inside the OR, leaving NOT(Counter >= 3), which is alpha and beta; "like" %l%a
  // matches a Latin l followed later by a final a, so gamma, beta and the Cyrillic name fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(names(all().Where(c.where).OrderBy("Id")), c.expected);
  }
  // Counter descending, then Name ascending breaks the tie at 3: delta before gamma.
  EXPECT_EQ(names(all().OrderBy("Counter", false).OrderBy("Name")), "альфа,delta,gamma,beta,alpha");
  // Two Where calls combine as AND, 1 < Counter < 5, giving beta, gamma and delta, here listed by
  // Id descending.
  EXPECT_EQ(names(all().Where(Gt("Counter", 1)).Where(Lt("Counter", 5)).OrderBy(&TLiteSampleRecord::Id, false)),
            "delta,gamma,beta");

  // UniqueResult gives the one match, an empty optional for none, and throws EObjectManagerError
  // for two or more.
  auto one = all().Where(Eq("Name", "gamma")).UniqueResult();
  ASSERT_TRUE(one);
  EXPECT_EQ(one->Counter, 3);
  EXPECT_FALSE(all().Where(Eq("Name", "nobody")).UniqueResult());
  EXPECT_THROW(all().Where(Eq("Counter", 3)).UniqueResult(), orm::EObjectManagerError);
  EXPECT_THROW(all().Where(Eq("NoSuchMember", 3)).List(), orm::EMappingError);
  // The member name is checked even when the empty list would otherwise send no statement.
  EXPECT_THROW(all().Where(In("NoSuchMember", std::vector<int>{})).List(), orm::EMappingError);
  // A condition that can never hold sends no statement.
  {
    // The counter sees the statements sent on conn_ while it lives; the braces end it before the
    // queries below.
    db::StatementCounter count(conn_);
    EXPECT_EQ(names(all().Where(Eq("Counter", 1) && In("Id", std::vector<int>{}))), "");
    EXPECT_EQ(count.Count(), 0);
  }

  // A projection reads the key and the named members only.
  auto slim = all().Select({"Name"}).Where(Eq("Name", "gamma")).List();
  ASSERT_EQ(slim.size(), 1u);
  EXPECT_EQ(slim[0].Name, "gamma");
  // Counter was not read, so it keeps its default; the key is read anyway and matches the row
  // found by UniqueResult above.
  EXPECT_EQ(slim[0].Counter, 0);
  EXPECT_EQ(slim[0].Id, one->Id);
}

TEST_P(DataDbTest, UpdateAndRemove) {
  orm::TObjectManager m(conn_, GetParam().dialect);
  TLiteSampleRecord a = Sample(), b = Sample();
  m.Save(a);
  m.Save(b);
  a.Name = "renamed";
  // Resetting the optionals makes Update write NULL into NOTE and EXTRA.
  a.Note.reset();
  a.Extra.reset();
  a.Stamp = EncodeDateTime(2025, 6, 7, 8, 9, 10, 11);
  m.Update(a);
  auto got = m.Find<TLiteSampleRecord>(a.Id);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Name, "renamed");
  EXPECT_FALSE(got->Note);
  EXPECT_FALSE(got->Extra);
  EXPECT_EQ(datetime::DecodeDateTime(got->Stamp), datetime::DecodeDateTime(a.Stamp));
  EXPECT_EQ(m.Find<TLiteSampleRecord>(b.Id)->Name, b.Name);  // the other row is untouched

  // Only the named members are written.
  TLiteSampleRecord partial;
  // partial has an empty Name and Data; because only Counter is written, b's Name and Data must
  // survive, which a full update would have blanked.
  partial.Id = b.Id;
  partial.Counter = 42;
  m.Update(partial, {"Counter"});
  got = m.Find<TLiteSampleRecord>(b.Id);
  EXPECT_EQ(got->Counter, 42);
  EXPECT_EQ(got->Name, b.Name);
  EXPECT_EQ(got->Data, b.Data);

  // Remove goes by a's key; b's row stays.
  m.Remove(a);
  EXPECT_FALSE(m.Find<TLiteSampleRecord>(a.Id));
  EXPECT_TRUE(m.Find<TLiteSampleRecord>(b.Id));
}

// The SELECT below names every column by hand, so any name the rule produced differently makes the
// query itself fail; USER_FIELD_STR_ID, N_1 and N_31 are fetched only to prove they exist.
TEST_P(DataDbTest, NamesOfTheNamingRuleAreTheDatabasesNames) {
  using E = TSampleRuleNames;
  Recreate<E>();
  orm::TObjectManager m(conn_, GetParam().dialect);
  E e;
  e.ElementParentID = -1;
  e.UserFieldStrID = 9;
  e.WorkerIdCode = "12345";
  e.WorkerPhotoData64.Data = "64";
  e.WorkerPhotoData128.Data = "128";
  e.n1 = true;
  e.n31 = true;
  e.Str9 = "s9";
  e.WorkerInfoData.Data = "info";
  e.ProcessResposponsible = 3;
  m.Save(e);
  // The names as the rule's table gives them, written by hand.
  const auto rows = conn_.Query(
      "SELECT ID, ELEMENT_PARENT_ID, USER_FIELD_STR_ID, WORKER_ID_CODE, N_1, N_31, STR_9, PROCESS_RESPOSPONSIBLE "
      "FROM LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS",
      {}, {db::FieldType::Int64, db::FieldType::Int64, db::FieldType::Int64, db::FieldType::Text,
           db::FieldType::Text, db::FieldType::Text, db::FieldType::Text, db::FieldType::Int64});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(db::AsInt64(rows[0][0]), e.Id);
  EXPECT_EQ(db::AsInt64(rows[0][1]), -1);
  EXPECT_EQ(db::AsText(rows[0][3]), "12345");
  EXPECT_EQ(db::AsText(rows[0][6]), "s9");
  EXPECT_EQ(db::AsInt64(rows[0][7]), 3);
  // The blobs hold plain ASCII, so they are compared as text.
  const auto blobs = conn_.Query(
      "SELECT WORKER_PHOTO_DATA_64, WORKER_PHOTO_DATA_128, WORKER_INFO FROM LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS",
      {}, {db::FieldType::Binary, db::FieldType::Binary, db::FieldType::Binary});
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(db::AsText(blobs[0][0]), "64");
  EXPECT_EQ(db::AsText(blobs[0][1]), "128");
  EXPECT_EQ(db::AsText(blobs[0][2]), "info");
  // Member names are matched without regard to case; no blob equals "x", so the row is found only
  // through N31 = true.
  auto back = m.Find<E>().Where(Eq("workerinfodata", orm::TBlob{"x"}) || Eq("N31", true)).List();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back[0].n1);
  EXPECT_EQ(back[0].WorkerInfoData.Data, "info");
}

TEST_P(DataDbTest, MissingTableOrColumnNamesIt) {
  orm::TObjectManager m(conn_, GetParam().dialect);
  conn_.Execute("DROP TABLE LITE_SAMPLE_RECORD");
  conn_.Execute("CREATE TABLE LITE_SAMPLE_RECORD (ID INTEGER, NAME VARCHAR(10))");
  try {
    m.Find<TLiteSampleRecord>(1);
    FAIL() << "no error";
  } catch (const db::DbError& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("COUNTER"), std::string::npos) << text;
  }
  conn_.Execute("DROP TABLE LITE_SAMPLE_RECORD");
  try {
    m.Find<TLiteSampleRecord>().List();
    FAIL() << "no error";
  } catch (const db::DbError& e) {
    std::string text = e.what();
    // Upper-cased before the search because a server may report the table name in lower case, as
    // PostgreSQL does with unquoted names.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(text.find("LITE_SAMPLE_RECORD"), std::string::npos) << e.what();
  }
}

TEST_P(DataDbTest, TransactionRollsBackUnlessCommitted) {
  orm::TObjectManager m(conn_, GetParam().dialect);
  TLiteSampleRecord kept = Sample();
  {
    // Committed, so this row stays.
    db::Transaction t(conn_);
    m.Save(kept);
    t.Commit();
  }
  try {
    // The exception leaves the scope before Commit, and the transaction's destructor rolls the
    // second Save back; only the committed row remains.
    db::Transaction t(conn_);
    TLiteSampleRecord lost = Sample();
    m.Save(lost);
    throw std::runtime_error("on the way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(m.Find<TLiteSampleRecord>().List().size(), 1u);
}

TEST_P(DataDbTest, ServerTimeByDialect) {
  const datetime::FixedClock local(EncodeDateTime(2001, 2, 3, 4, 5, 6));
  // A default connection is not open, so CurrentDateTime answers with the given local clock.
  db::Connection closed;
  EXPECT_EQ(db::CurrentDateTime(closed, GetParam().dialect, local), local.Now());
  const auto t = db::QueryServerTime(conn_, GetParam().dialect);
  // SQLite has no server clock: QueryServerTime is empty and the database clock falls back to the
  // local one.
  if (std::string(GetParam().dialect) == "SQLite") {
    EXPECT_FALSE(t);  // the local clock answers
    EXPECT_EQ(db::DatabaseClock(conn_, "SQLite", local).Now(), local.Now());
    return;
  }
  // A server clock is read, so it cannot equal the fixed 2001 value.
  EXPECT_NE(db::DatabaseClock(conn_, GetParam().dialect, local).Now(), local.Now());
  ASSERT_TRUE(t);
  // The test servers run on this machine, in UTC or local time: within a day of the local clock.
  EXPECT_LT(std::abs(*t - datetime::UnixToDateTime(static_cast<double>(std::time(nullptr)))), 1.0);
}

// Inside an explicit transaction the statement clock moves on (PostgreSQL's NOW() would stand at the
// transaction's start; MySQL's NOW() is the statement's, to the second).
TEST_P(DataDbTest, StatementTimeMovesOnInsideATransaction) {
  // Dialects without a statement-time query are skipped.
  if (!db::StatementTimeStatement(GetParam().dialect)) GTEST_SKIP() << "the local clock answers";
  // The transaction stays open across both queries, so a clock fixed at the transaction's start
  // would give two equal values.
  db::Transaction t(conn_);
  const auto first = db::QueryStatementTime(conn_, GetParam().dialect);
  // 1100 ms is more than one second, so even a clock with whole-second resolution must move.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const auto second = db::QueryStatementTime(conn_, GetParam().dialect);
  ASSERT_TRUE(first && second);
  EXPECT_LT(*first, *second);
}

TEST_P(DataDbTest, APasswordThatNeedsQuotingConnects) {
  // SQLite parameters carry no password.
  if (params_.Password.empty()) GTEST_SKIP() << "no password on this kind";
  // The scratch password must hold a space, semicolon, quote or backslash, so that connecting
  // proves the password is quoted.
  EXPECT_NE(params_.Password.find_first_of(" ;'\"\\"), std::string::npos);
  db::Connection ok = db::Connection::Open(params_);
  EXPECT_TRUE(ok.IsOpen());
  auto wrong = params_;
  // The suffix is a space and a key=value pair, so it reaches the server as part of one password
  // only when quoted, and the login must then be refused.
  wrong.Password = params_.Password + " x=1";
  try {
    db::Connection::Open(wrong);
    FAIL() << "a wrong password connected";
  } catch (const db::DbError& e) {
    // The refused password must not appear in the error text.
    EXPECT_EQ(std::string(e.what()).find(wrong.Password), std::string::npos) << e.what();
  }
}

TEST_P(DataDbTest, SQLiteDateTimesInEveryStoredForm) {
  if (std::string(GetParam().provider) != "SQLite") GTEST_SKIP() << "SQLite only";
  // Nullable columns let the raw INSERTs below set only STAMP.
  Recreate<TLiteSampleRecord>(/*allowNulls=*/true);
  const struct {
    const char* stored;
    datetime::TDateTime expected;
  } cases[] = {
      {"'2024-03-05 10:20:30'", EncodeDateTime(2024, 3, 5, 10, 20, 30)},
      {"'2024-03-05T10:20:30.123'", EncodeDateTime(2024, 3, 5, 10, 20, 30, 123)},
      {"'2024-03-05 10:20:30.123456'", EncodeDateTime(2024, 3, 5, 10, 20, 30, 123)},
      {"'2024-03-05'", EncodeDateTime(2024, 3, 5)},
      {"45356.5", 45356.5},  // a REAL day number
  };
  // The literals go in exactly as written, as text in several ISO forms or as a REAL; the
  // microsecond case expects 123 ms.
  for (const auto& c : cases) conn_.Execute(std::string("INSERT INTO LITE_SAMPLE_RECORD (STAMP) VALUES (") + c.stored + ")");
  orm::TObjectManager m(conn_, "SQLite");
  // Ordering by Id lines the rows up with the cases.
  const auto rows = m.Find<TLiteSampleRecord>().OrderBy("Id").List();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(cases[i].stored);
    EXPECT_EQ(datetime::DecodeDateTime(rows[i].Stamp), datetime::DecodeDateTime(cases[i].expected));
  }

  // Written as ISO text, with ".mmm" only when there are milliseconds.
  conn_.Execute("DELETE FROM LITE_SAMPLE_RECORD");
  TLiteSampleRecord whole, fraction;
  whole.Stamp = EncodeDateTime(2024, 3, 5, 9, 30);
  fraction.Stamp = EncodeDateTime(2024, 3, 5, 9, 30, 0, 7);
  m.Save(whole);
  m.Save(fraction);
  const auto raw = conn_.Query("SELECT STAMP, typeof(STAMP) FROM LITE_SAMPLE_RECORD ORDER BY ID", {},
                               {db::FieldType::Text, db::FieldType::Text});
  ASSERT_EQ(raw.size(), 2u);
  // A whole second is written with no fraction, and 7 ms as the three digits ".007".
  EXPECT_EQ(db::AsText(raw[0][0]), "2024-03-05 09:30:00");
  EXPECT_EQ(db::AsText(raw[1][0]), "2024-03-05 09:30:00.007");
  EXPECT_EQ(db::AsText(raw[0][1]), "text");

  // Text that is no date must raise an error naming table and column, not read as some date.
  conn_.Execute("INSERT INTO LITE_SAMPLE_RECORD (STAMP) VALUES ('yesterday')");
  try {
    m.Find<TLiteSampleRecord>().List();
    FAIL() << "no error";
  } catch (const db::DbError& e) {
    EXPECT_NE(std::string(e.what()).find("LITE_SAMPLE_RECORD.STAMP"), std::string::npos) << e.what();
  }
}

// The fourth argument names each instance by its provider, so results read as
// Providers/DataDbTest.Name/SQLite and so on.
INSTANTIATE_TEST_SUITE_P(Providers, DataDbTest,
                         ::testing::Values(Backend{"SQLite", "SQLite"}, Backend{"PostgreSQL", "PostgreSQL"},
                                           Backend{"MySQL", "MySQL"}),
                         [](const auto& info) { return std::string(info.param.provider); });

}  // namespace
