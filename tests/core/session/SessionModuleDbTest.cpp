// The session on the PostgreSQL test server: Server.ini [DB] DatabaseType 5, the server's clock, the login
// list and a sign-in with the user's levels.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "core/settings/ConnectionOptions.h"
#include "platform/db/TestServers.h"
#include "platform/ini/IniFile.h"
#include "tests/core/session/PortalFixture.h"
#include "tests/support/WebLog.h"

using namespace session_test;

namespace {

// A scratch schema of the PostgreSQL test server; none (a failure when the servers are required) without one.
std::optional<db::ConnectionParams> ScratchPostgres(const std::string& schema) {
  auto params = db::TestScratchDatabase(db::Provider::PostgreSQL, schema);
  if (!params && db::TestServersRequired()) ADD_FAILURE() << "KR_TEST_PG is not set";
  return params;
}

// The small organisation in a scratch schema of the PostgreSQL test server.
Users FillScratchOrganisation(const db::ConnectionParams& params) {
  db::Connection c = db::Connection::Open(params);
  orm::TObjectManager m(c, "PostgreSQL");
  tools::CreateOrganisationSchema(m);
  return FillUsers(m);
}

// Server.ini [DB] of these parameters, and the scratch schema through the provider's own option (the rest of the
// section is completed at creation).
void PointAt(PortalFolder& portal, const db::ConnectionParams& params, const std::string& schema) {
  portal.WriteServerIni("[DB]\nDatabaseType=5\nServer=" + params.Server + "\nPort=" + std::to_string(params.Port) +
                        "\nDatabaseName=" + params.Database + "\nDatabaseUserName=" + params.UserName +
                        "\nDBPassword=" + params.Password);
  WriteFile(portal / "Connection.ini", "[PostgreSQL]\nSchema=" + schema + "\n");
}

const std::vector<std::string> kUserNames{"Admin", "Boris", "Clara", "Dan", "Eve"};

TEST(SessionOnPostgreSQL, SignsInAgainstTheServer) {
  const auto params = ScratchPostgres("kr_session_test");
  if (!params) GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG)";
  const Users users = FillScratchOrganisation(*params);
  PortalFolder portal;
  PointAt(portal, *params, "kr_session_test");

  auto t = portal.Open();
  TUniMainModule& m = ModuleOf(*t);
  ASSERT_TRUE(m.UniConnection.IsOpen());
  EXPECT_EQ(m.DBStringidentifier, "PostgreSQL");
  EXPECT_EQ(m.ProviderName, "PostgreSQL");
  ini::IniFile connectionIni(portal / "Connection.ini");
  EXPECT_EQ(connectionIni.ReadString("PostgreSQL", "Schema", ""), "kr_session_test");
  EXPECT_EQ(connectionIni.ReadString("PostgreSQL", "MultipleConnections", ""), "True");

  // The server's clock, not the test's set one.
  const datetime::TDateTime serverNow = m.GetCurrentDateTime();
  EXPECT_NE(serverNow, portal.Clock->Now());
  EXPECT_LT(std::abs(serverNow - datetime::Now()), 1.0);

  auto& login = t->Form<TLoginForm>();
  EXPECT_EQ(login.Box_Users.Items.Lines(), kUserNames);
  t->Select(login.Box_Users, 2);
  t->Change(login.Box_Users);
  t->Type(login.Password, "wrong");
  t->Click(login.Button_Login);
  EXPECT_EQ(m.CurrentUserId, -1);
  t->Answer(web::mrOk);
  t->Type(login.Password, "Secret123");
  t->Click(login.Button_Login);
  ASSERT_NE(t->Find<TSignedInPage>(), nullptr);
  EXPECT_EQ(m.CurrentUserId, users.Clara);
  EXPECT_EQ(m.OrgStructureAccess, 3);
  EXPECT_EQ(m.ReportsAccess, 2);
  EXPECT_EQ(m.GetUserNameByID(users.Dan), "Dan");
}

int BoxesSaying(const web::TestSession& t, const std::string& text) {
  const auto boxes = t.Dialogs();
  return static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [&](const auto& b) { return b.Text.find(text) != std::string::npos; }));
}

// The session pool's wait, shortened for a test and put back after it.
struct ShortPoolWait {
  ShortPoolWait() { SessionConnections().SetWait(std::chrono::milliseconds(300)); }
  ~ShortPoolWait() { SessionConnections().SetWait(db::ConnectionPool::kDefaultWait); }
};

// A session made while every pooled connection is in use has its database all the same: its sign-in page shows
// the busy pool's error, and a reload once the pool is free again lists the users.
TEST(SessionOnPostgreSQL, ASessionMadeWhileThePoolIsBusyListsTheUsersOnceItIsFree) {
  const auto params = ScratchPostgres("kr_session_busy");
  if (!params) GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG)";
  FillScratchOrganisation(*params);
  PortalFolder portal;
  PointAt(portal, *params, "kr_session_busy");
  const ShortPoolWait shortWait;
  std::vector<db::Connection> busy;
  for (std::size_t i = 0; i < db::ConnectionPool::kDefaultSize; ++i) {
    busy.push_back(SessionConnections().Acquire(*params));
    busy.back().Session();  // held, as by a request that waits on a locked table
  }
  ASSERT_EQ(SessionConnections().InUseCount(), db::ConnectionPool::kDefaultSize);

  auto t = portal.Open();
  TUniMainModule& m = ModuleOf(*t);
  auto& login = t->Form<TLoginForm>();
  EXPECT_TRUE(m.UniConnection.IsOpen());
  EXPECT_TRUE(login.Box_Users.Items.Lines().empty());
  EXPECT_EQ(BoxesSaying(*t, "database connections are in use"), 1);
  EXPECT_EQ(BoxesSaying(*t, m.Lng_FailedToConnect), 0);

  busy.clear();
  t->Document();  // the reload
  EXPECT_EQ(login.Box_Users.Items.Lines(), kUserNames);
  EXPECT_TRUE(t->Dialogs().empty());  // the busy box belonged to the answer before
  EXPECT_TRUE(login.Box_Users.Enabled());
  EXPECT_EQ(SessionConnections().InUseCount(), 0u);
  SessionConnections().Clear();
}

// Another program holds the users' table locked (for as long as the test runs, so the test does not wait for
// it): a sign-in, which reads that table, ends within the statement bound with the error box and gives its
// connection back; another session's requests that do not read the table are answered at once; once the lock
// is gone the sign-in goes through.
TEST(SessionOnPostgreSQL, ALockedTableEndsTheRequestWithinTheStatementBound) {
  using namespace std::chrono;
  const auto params = ScratchPostgres("kr_session_locked");
  if (!params) GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG)";
  const Users users = FillScratchOrganisation(*params);
  PortalFolder portal;
  PointAt(portal, *params, "kr_session_locked");
  auto t = portal.Open();
  auto other = portal.Open();
  TUniMainModule& m = ModuleOf(*t);
  m.UniConnection.SetStatementBound(milliseconds(300));
  auto& login = t->Form<TLoginForm>();
  t->Select(login.Box_Users, 2);
  t->Change(login.Box_Users);
  t->Type(login.Password, "Secret123");

  db::Connection locker = db::Connection::Open(*params);
  locker.Begin();
  locker.Execute("LOCK TABLE LITE_USERS_LIST IN ACCESS EXCLUSIVE MODE");
  auto start = steady_clock::now();
  {
    const WebLog log;
    t->Click(login.Button_Login);
    EXPECT_LT(steady_clock::now() - start, seconds(2));
    EXPECT_EQ(BoxesSaying(*t, m.Lng_DatabaseError), 1);  // the statement and its bound go to the log
    EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [](const std::string& l) {
      return l.find("did not finish the statement within 300 ms") != std::string::npos;
    }));
  }
  EXPECT_EQ(m.CurrentUserId, -1);
  EXPECT_FALSE(m.UniConnection.HoldsLink());
  EXPECT_EQ(SessionConnections().InUseCount(), 0u);

  start = steady_clock::now();
  auto& otherLogin = other->Form<TLoginForm>();
  other->Select(otherLogin.Box_Languages, 0);
  other->Change(otherLogin.Box_Languages);
  EXPECT_NO_THROW(ModuleOf(*other).GetOrgNameByID(1));  // reads another table
  ModuleOf(*other).UniConnection.Release();
  EXPECT_LT(steady_clock::now() - start, milliseconds(500));

  locker.Rollback();
  t->Answer(web::mrOk);
  t->Click(login.Button_Login);
  ASSERT_NE(t->Find<TSignedInPage>(), nullptr);
  EXPECT_EQ(m.CurrentUserId, users.Clara);
  t.reset();
  other.reset();
  SessionConnections().Clear();
}

// An open that fails at creation shows Lng_FailedToConnect; a reload runs the creation again, as a new session's,
// and lists the users once the database is reached (a reload while it is not leaves the one box).
TEST(SessionOnPostgreSQL, AReloadAfterAFailedOpenOpensAgain) {
  const auto params = ScratchPostgres("kr_session_reopen");
  if (!params) GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG)";
  FillScratchOrganisation(*params);
  PortalFolder portal;
  db::ConnectionParams unreachable = *params;
  unreachable.Port = 1;  // nothing listens there
  PointAt(portal, unreachable, "kr_session_reopen");

  auto t = portal.Open();
  TUniMainModule& m = ModuleOf(*t);
  auto& login = t->Form<TLoginForm>();
  EXPECT_FALSE(m.UniConnection.IsOpen());
  EXPECT_TRUE(login.Box_Users.Items.Lines().empty());
  EXPECT_EQ(BoxesSaying(*t, m.Lng_FailedToConnect), 1);
  t->Document();
  EXPECT_TRUE(login.Box_Users.Items.Lines().empty());
  EXPECT_EQ(BoxesSaying(*t, m.Lng_FailedToConnect), 1);

  PointAt(portal, *params, "kr_session_reopen");
  t->Document();
  EXPECT_TRUE(m.UniConnection.IsOpen());
  EXPECT_EQ(login.Box_Users.Items.Lines(), kUserNames);
  EXPECT_TRUE(login.Box_Users.Enabled());
}

// A server of the test's own, so that it can be stopped and started under a signed-in session.
class OwnPostgres {
 public:
  OwnPostgres() : dir_(fs::temp_directory_path() / ("kr-pg-restart-" + std::to_string(::getpid()))) {
    const char* source = std::getenv("KR_SOURCE_DIR");
    if (!source) return;
    const fs::path env = dir_ / "env";
    fs::create_directories(dir_);
    const std::string up = std::string(source) + "/scripts/servers/postgres-up " + (dir_ / "state").string();
    if (std::system((up + " > " + env.string()).c_str()) != 0) return;
    const std::string text = ReadFile(env);
    auto value = [&](const std::string& name) {
      const auto at = text.find("export " + name + "=");
      if (at == std::string::npos) return std::string();
      const auto start = at + name.size() + 8;
      return text.substr(start, text.find('\n', start) - start);
    };
    const std::string where = value("KR_TEST_PG");  // host:port/database
    params_.ProviderName = "PostgreSQL";
    params_.Server = where.substr(0, where.find(':'));
    params_.Port = std::atoi(where.substr(where.find(':') + 1).c_str());
    params_.Database = where.substr(where.find('/') + 1);
    params_.UserName = value("KR_TEST_PG_USER");
    params_.Password = ReadFile(dir_ / "state" / "password");
    started_ = true;
  }
  ~OwnPostgres() {
    if (const char* source = std::getenv("KR_SOURCE_DIR"))
      std::system((std::string(source) + "/scripts/servers/postgres-down " + (dir_ / "state").string() +
                   " > /dev/null 2>&1").c_str());
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool Started() const { return started_; }
  const db::ConnectionParams& Params() const { return params_; }
  bool Stop() { return Ctl("stop -m fast"); }
  // Starts it again with the options it had (a restart of a stopped server).
  bool Start() { return Ctl("restart"); }

 private:
  bool Ctl(const std::string& what) {
    const fs::path data = dir_ / "state" / "data";
    return std::system(("runuser -u postgres -- /usr/lib/postgresql/15/bin/pg_ctl -D " + data.string() +
                        " -w -t 30 -l " + (dir_ / "state" / "server.log").string() + " " + what +
                        " > /dev/null 2>&1").c_str()) == 0;
  }
  fs::path dir_;
  db::ConnectionParams params_;
  bool started_ = false;
};

// Between requests the session holds no physical connection; one broken by a server restart is dropped and the
// next request works on a new one.
TEST(SessionOnPostgreSQL, PooledConnectionOutlivesAServerRestart) {
  if (!db::TestServerParams(db::Provider::PostgreSQL) && !db::TestServersRequired())
    GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG)";
  OwnPostgres pg;
  ASSERT_TRUE(pg.Started());
  const db::ConnectionParams& params = pg.Params();
  Users users{};
  {
    db::Connection c = db::Connection::Open(params);
    orm::TObjectManager m(c, "PostgreSQL");
    tools::CreateOrganisationSchema(m);
    users = FillUsers(m);
  }
  PortalFolder portal;
  portal.WriteServerIni("[DB]\nDatabaseType=5\nServer=" + params.Server + "\nPort=" + std::to_string(params.Port) +
                        "\nDatabaseName=" + params.Database + "\nDatabaseUserName=" + params.UserName +
                        "\nDBPassword=" + params.Password);
  auto t = portal.Open();
  TUniMainModule& m = ModuleOf(*t);
  auto& login = t->Form<TLoginForm>();
  t->Select(login.Box_Users, 2);
  t->Change(login.Box_Users);
  t->Type(login.Password, "Secret123");
  t->Click(login.Button_Login);
  ASSERT_NE(t->Find<TSignedInPage>(), nullptr);
  EXPECT_FALSE(m.UniConnection.HoldsLink());
  EXPECT_EQ(SessionConnections().InUseCount(), 0u);
  EXPECT_GE(SessionConnections().IdleCount(), 1u);

  ASSERT_TRUE(pg.Stop());
  // While the server is down a request fails with the database's error and the session stays open.
  EXPECT_THROW(t->Run([&] { return m.GetUserNameByID(users.Dan); }), db::DbError);
  EXPECT_TRUE(m.UniConnection.IsOpen());
  EXPECT_FALSE(m.UniConnection.HoldsLink());
  ASSERT_TRUE(pg.Start());
  EXPECT_EQ(t->Run([&] { return m.GetUserNameByID(users.Dan); }), "Dan");
  EXPECT_EQ(t->Run([&] { return m.GetUserNameByID(users.Eve); }), "Eve");
  EXPECT_EQ(SessionConnections().InUseCount(), 0u);
  SessionConnections().Clear();
}

}  // namespace
