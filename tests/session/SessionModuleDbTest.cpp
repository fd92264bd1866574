// The session on the PostgreSQL test server: Server.ini [DB] DatabaseType 5, the server's clock, the login
// list and a sign-in with the user's levels.
#include <unistd.h>

#include <cstdlib>

#include "core/ConnectionOptions.h"
#include "platform/db/TestServers.h"
#include "platform/ini/IniFile.h"
#include "tests/session/PortalFixture.h"

using namespace session_test;

namespace {

TEST(SessionOnPostgreSQL, SignsInAgainstTheServer) {
  auto params = db::TestScratchDatabase(db::Provider::PostgreSQL, "kr_session_test");
  if (!params) {
    if (db::TestServersRequired()) FAIL() << "KR_TEST_PG is not set";
    GTEST_SKIP() << "no PostgreSQL test server (KR_TEST_PG)";
  }
  Users users{};
  {
    db::Connection c = db::Connection::Open(*params);
    orm::TObjectManager m(c, "PostgreSQL");
    tools::CreateOrganisationSchema(m);
    users = FillUsers(m);
  }

  PortalFolder portal;
  portal.WriteServerIni("[DB]\nDatabaseType=5\nServer=" + params->Server + "\nPort=" + std::to_string(params->Port) +
                        "\nDatabaseName=" + params->Database + "\nDatabaseUserName=" + params->UserName +
                        "\nDBPassword=" + params->Password);
  // The scratch schema through the provider's own option; the rest of the section is completed at creation.
  WriteFile(portal / "Connection.ini", "[PostgreSQL]\nSchema=kr_session_test\n");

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
  EXPECT_EQ(login.Box_Users.Items.Lines(), (std::vector<std::string>{"Admin", "Boris", "Clara", "Dan", "Eve"}));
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
