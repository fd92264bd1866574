// The connection test of the database tab against real databases: SQLite files (present, missing, not a
// database, completed names) and the PostgreSQL server of the test command. Connection.ini is only read.
#include <gtest/gtest.h>

#include "config/DatabaseTest.h"
#include "platform/db/TestServers.h"
#include "tests/config/ConfigTestSupport.h"

namespace fs = std::filesystem;
using namespace configtest;

namespace {

// Each test gets its own tool folder and a shown window whose messages and errors land in rec_
// instead of dialogs, so the tests can count them.
class ConfigConnectionDbTest : public ::testing::Test {
 protected:
  // App() comes first because no widget can be made before the QApplication exists. Errors are
  // cleared after show() so that whatever loading the window reports does not count against a
  // test.
  void SetUp() override {
    App();
    window_ = std::make_unique<TMain>(TestEnvironment(folder_, rec_));
    window_->show();
    rec_->Errors.clear();
  }
  // A real SQLite database with one table.
  void MakeDatabase(const fs::path& file) {
    db::ConnectionParams p;
    p.ProviderName = "SQLite";
    p.Database = file.string();
    p.Options["ForceCreateDatabase"] = "True";
    db::Connection c = db::Connection::Open(p);
    // A table is written so that the file holds real database content, unlike the text file the
    // failure test uses.
    c.Execute("CREATE TABLE T (ID INTEGER)");
  }
  void TestSQLite(const std::string& name) {
    // Index 6 is SQLite. The name is typed and the button clicked as a user would, so the result
    // arrives through rec_.
    window_->Box_Databases->setCurrentIndex(6);
    window_->DatabaseName->setText(QString::fromStdString(name));
    window_->Button_Connect->click();
  }
  // The success text is taken from the window in its current language, so the expectations do not
  // depend on the shipped wording.
  QString Connected() const { return QString::fromStdString(window_->Texts().Lng_ConnectedSuccessfuly); }

  ToolFolder folder_;
  std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
  // Declared last, so it is destroyed first, before the folder and the recorder its environment
  // uses.
  std::unique_ptr<TMain> window_;
};

// A name without an extension gets .sqlite. A bare name goes into the tool folder, a relative path
// with a folder stays relative, and absolute paths and non-ASCII names keep their place.
TEST_F(ConfigConnectionDbTest, CompletesSQLiteNamesAsTheToolDoes) {
  const fs::path tool = "/opt/korvel";
  EXPECT_EQ(CompleteSQLiteDatabaseName("base", tool), "/opt/korvel/base.sqlite");
  EXPECT_EQ(CompleteSQLiteDatabaseName("base.db", tool), "/opt/korvel/base.db");
  EXPECT_EQ(CompleteSQLiteDatabaseName("data/base", tool), "data/base.sqlite") << "relative to the current folder";
  EXPECT_EQ(CompleteSQLiteDatabaseName("/srv/kr/base.sqlite", tool), "/srv/kr/base.sqlite");
  EXPECT_EQ(CompleteSQLiteDatabaseName("Демо база", tool), "/opt/korvel/Демо база.sqlite");
}

TEST_F(ConfigConnectionDbTest, EmptyDatabaseNameShowsNothing) {
  // Index 5 is PostgreSQL. With server and user filled but no database name, the click must show
  // neither a message nor an error.
  window_->Box_Databases->setCurrentIndex(5);
  window_->Server->setText("127.0.0.1");
  window_->DatabaseUserName->setText("nobody");
  window_->DatabaseName->clear();
  window_->Button_Connect->click();
  EXPECT_TRUE(rec_->Messages.empty());
  EXPECT_TRUE(rec_->Errors.empty());
}

TEST_F(ConfigConnectionDbTest, ExistingSQLiteFileConnects) {
  MakeDatabase(folder_ / "full.sqlite");
  MakeDatabase(folder_ / "base.sqlite");
  // One full path and one bare name, which completes to base.sqlite in the tool folder. Each must
  // give exactly one success message.
  for (const std::string& name : {(folder_ / "full.sqlite").string(), std::string("base")}) {
    SCOPED_TRACE(name);
    rec_->Messages.clear();
    TestSQLite(name);
    ASSERT_EQ(rec_->Messages.size(), 1u);
    EXPECT_EQ(rec_->Messages[0], Connected());
    // The streamed text is built only when the expectation fails, which means Errors has an entry,
    // so front() always has one to read.
    EXPECT_TRUE(rec_->Errors.empty()) << S(rec_->Errors.front());
  }
}

TEST_F(ConfigConnectionDbTest, MissingOrBrokenSQLiteFileFailsAndCreatesNothing) {
  // Plain text in a .sqlite file: the bare name "text" completes to it and must fail as not a
  // database.
  folder_.Write("text.sqlite", "this is not a database, only some words in a file");
  // Even a Connection.ini that allows creating databases does not make the test create one; the file is only read.
  folder_.Write("Connection.ini", "[SQLite]\nForceCreateDatabase=True\nBusyTimeout=\n");
  // Kept to show at the end that Connection.ini was left byte for byte as written.
  const std::string connectionIni = folder_.Read("Connection.ini");
  // A bare name with no file, a full path to no file, and the text file.
  for (const std::string& name : {std::string("nothere"), (folder_ / "gone.sqlite").string(), std::string("text")}) {
    SCOPED_TRACE(name);
    rec_->Errors.clear();
    TestSQLite(name);
    EXPECT_TRUE(rec_->Messages.empty());
    ASSERT_EQ(rec_->Errors.size(), 1u) << "the error is shown once";
    EXPECT_FALSE(rec_->Errors[0].isEmpty());
  }
  // No missing file was created, even though Connection.ini asks for ForceCreateDatabase.
  EXPECT_FALSE(folder_.Exists("nothere.sqlite"));
  EXPECT_FALSE(folder_.Exists("gone.sqlite"));
  EXPECT_EQ(folder_.Read("Connection.ini"), connectionIni);
  // The last name typed is still in the field after its failure.
  EXPECT_EQ(window_->DatabaseName->text(), "text") << "the form keeps its values";
}

TEST_F(ConfigConnectionDbTest, ConnectionIniIsNeverCreatedOrCompleted) {
  MakeDatabase(folder_ / "base.sqlite");
  // First with no Connection.ini at all, then with one holding only a PostgreSQL section. Neither
  // connection may create or add to the file.
  TestSQLite("base");
  EXPECT_FALSE(folder_.Exists("Connection.ini"));
  folder_.Write("Connection.ini", "[PostgreSQL]\nSSLMode=smDisable\n");
  TestSQLite("base");
  EXPECT_EQ(folder_.Read("Connection.ini"), "[PostgreSQL]\nSSLMode=smDisable\n");
  EXPECT_EQ(rec_->Messages, (std::vector<QString>{Connected(), Connected()}));
}

TEST_F(ConfigConnectionDbTest, OptionsComeFromConnectionIniOnlyWhenItExists) {
  // With no Connection.ini, the parameters carry the tool's own defaults, here a BusyTimeout of
  // 5000, and the bare name is completed in the folder given.
  ConnectionTestInput in{"SQLite", "", "", "", 0, "base"};
  db::ConnectionParams design = ConnectionTestParams(in, folder_.path());
  EXPECT_EQ(design.Options["BusyTimeout"], "5000");
  EXPECT_EQ(design.Database, (folder_ / "base.sqlite").string());
  // Once the file exists, its SQLite section alone supplies the options. An empty value and the
  // value EmptyStr both drop the key, and the default BusyTimeout is not added back.
  folder_.Write("Connection.ini", "[SQLite]\nBusyTimeout=\nLockingMode=lmNormal\nJournalMode=EmptyStr\n");
  db::ConnectionParams fromFile = ConnectionTestParams(in, folder_.path());
  EXPECT_FALSE(fromFile.Options.contains("BusyTimeout")) << "an empty key leaves the provider's default";
  EXPECT_FALSE(fromFile.Options.contains("JournalMode")) << "EmptyStr is a missing key";
  EXPECT_EQ(fromFile.Options["LockingMode"], "lmNormal");
  ConnectionTestInput pg{"PostgreSQL", "127.0.0.1", "kr", "pw", 5432, "kr"};
  // Even with a file that has no PostgreSQL section, the PostgreSQL parameters still get a
  // 15-second connection timeout.
  EXPECT_EQ(ConnectionTestParams(pg, folder_.path()).Options["ConnectionTimeout"], "15") << "never unbounded";
}

// A value in Connection.ini that the driver cannot take fails the test, naming the section, key and value.
TEST_F(ConfigConnectionDbTest, AnOptionValueTheDriverCannotTakeFailsTheTest) {
  MakeDatabase(folder_ / "base.sqlite");
  // Each case writes a Connection.ini holding only that key, so the single error can be matched to
  // it.
  const struct { const char* key; const char* value; } cases[] = {
      {"LockingMode", "lmBogus"}, {"Synchronous", "smSometimes"}, {"JournalMode", "WAL"}, {"BusyTimeout", "soon"},
      {"ForeignKeys", "Maybe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    folder_.Write("Connection.ini", std::string("[SQLite]\n") + c.key + "=" + c.value + "\n");
    rec_->Messages.clear();
    rec_->Errors.clear();
    TestSQLite("base");
    EXPECT_TRUE(rec_->Messages.empty());
    ASSERT_EQ(rec_->Errors.size(), 1u);
    // The error quotes the offending line as "[SQLite] key=value".
    EXPECT_TRUE(rec_->Errors[0].contains(QString("[SQLite] ") + c.key + "=" + c.value)) << S(rec_->Errors[0]);
  }
  // Valid values for the same keys connect again, which shows the failures above came from the
  // values and not from having the file at all.
  folder_.Write("Connection.ini", "[SQLite]\nLockingMode=lmNormal\nJournalMode=jmDefault\n");
  rec_->Messages.clear();
  TestSQLite("base");
  EXPECT_EQ(rec_->Messages, std::vector<QString>{Connected()});
}

TEST_F(ConfigConnectionDbTest, PostgreSQLServerOfTheTestCommand) {
  // The parameters of the server the test command started, or nothing when it started none.
  const auto server = db::TestServerParams(db::Provider::PostgreSQL);
  if (!server) {
    // When servers are required, a missing one fails the test instead of skipping it.
    if (db::TestServersRequired()) FAIL() << "KR_REQUIRE_SERVERS=1 but KR_TEST_PG unset";
    GTEST_SKIP() << "no PostgreSQL test server (scripts/servers/postgres-up)";
  }
  TMain& m = *window_;
  m.Box_Databases->setCurrentIndex(5);
  m.DatabaseUserName->setText(QString::fromStdString(server->UserName));
  m.DBPassword->setText(QString::fromStdString(server->Password));
  m.Server->setText(QString::fromStdString(server->Server));
  m.Port->setText(QString::number(server->Port));
  m.DatabaseName->setText(QString::fromStdString(server->Database));
  m.Button_Connect->click();
  EXPECT_EQ(rec_->Messages, std::vector<QString>{Connected()});
  EXPECT_TRUE(rec_->Errors.empty()) << S(rec_->Errors.front());

  // A refused login: the database layer's message, once, and never the password.
  rec_->Messages.clear();
  // The wrong password contains quotes, and the error must hold no part of it.
  m.DBPassword->setText("wrong password 'quoted'");
  m.Button_Connect->click();
  EXPECT_TRUE(rec_->Messages.empty());
  ASSERT_EQ(rec_->Errors.size(), 1u);
  EXPECT_FALSE(rec_->Errors[0].contains("wrong password"));
  // The failed attempt leaves the form's fields as they were typed.
  EXPECT_EQ(S(m.Server->text()), server->Server);
}

}  // namespace
