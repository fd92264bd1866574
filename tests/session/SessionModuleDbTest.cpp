// The session on the PostgreSQL test server: Server.ini [DB] DatabaseType 5, the server's clock, the login
// list and a sign-in with the user's levels.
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

}  // namespace
