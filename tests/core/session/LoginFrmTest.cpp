// The login page over a small SQLite organisation: the lists, the password rule, the module levels, the
// cookies and the remembered sign-in with its token store.
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <regex>

#include "core/session/SignInThrottle.h"
#include "core/session/SignInTokens.h"
#include "core/settings/ServerSettings.h"
#include "platform/crypto/ProtectedValue.h"
#include "platform/crypto/Random.h"
#include "platform/db/Connection.h"
#include "platform/web/ErrorLog.h"
#include "tests/core/session/PortalFixture.h"
#include "tests/support/WebLog.h"

using namespace session_test;

namespace {

class LoginPage : public ::testing::Test {
 protected:
  void SetUp() override { users = portal.MakeSqlite(); }

  // Picks the user at `position` in the list and types `password` (when the edit takes it), then Login.
  void SignIn(web::TestSession& t, int position, const std::string& password, std::optional<bool> remember = {}) {
    auto& login = t.Form<TLoginForm>();
    t.Select(login.Box_Users, position);
    t.Change(login.Box_Users);
    if (login.Password.Enabled()) t.Type(login.Password, password);
    if (remember && login.CheckBox_SaveLoginInfo.Enabled()) t.Check(login.CheckBox_SaveLoginInfo, *remember);
    t.Click(login.Button_Login);
  }
  static bool SignedIn(web::TestSession& t) { return !t.Ended() && t.Find<TSignedInPage>() != nullptr; }

  static std::map<std::string, web::CookieOut> Cookies(web::TestSession& t) {
    std::map<std::string, web::CookieOut> out;
    for (auto& c : t.TakeSentCookies()) out[c.Name] = c;
    return out;
  }

  PortalFolder portal;
  Users users{};
};

constexpr int kAdmin = 0, kBoris = 1, kClara = 2, kDan = 3, kEve = 4;

TEST_F(LoginPage, ListsUsersByNameAndTheLanguageFilesWithTheInstallationDefault) {
  auto t = portal.Open();
  auto& login = t->Form<TLoginForm>();
  EXPECT_EQ(login.Box_Users.Items.Lines(), (std::vector<std::string>{"Admin", "Boris", "Clara", "Dan", "Eve"}));
  EXPECT_EQ(login.Box_Users.ItemIndex(), 0);
  EXPECT_TRUE(login.Box_Users.Enabled());
  EXPECT_EQ(login.Box_Languages.Items.Lines(),
            (std::vector<std::string>{"English.ini", "Russian.ini", "Ukrainian.ini"}));
  EXPECT_EQ(login.Box_Languages.Text(), "English.ini");
  // The captions come from the English file, not the built-in Russian texts.
  const TUniMainModule& m = ModuleOf(*t);
  EXPECT_EQ(login.Caption(), m.Lng_Login);
  EXPECT_NE(m.Lng_Login, "Авторизация");
  EXPECT_EQ(login.Button_Login.Caption(), m.Lng_Login2);
  EXPECT_EQ(login.Box_Users.FieldLabel(), m.Lng_User);
  // Admin has a password: the edit takes it and "remember" is offered, ticked.
  EXPECT_TRUE(login.Password.Enabled());
  EXPECT_TRUE(login.CheckBox_SaveLoginInfo.Enabled());
  EXPECT_TRUE(login.CheckBox_SaveLoginInfo.Checked());
  // Nobody is signed in yet.
  EXPECT_EQ(m.CurrentUserId, -1);
  EXPECT_EQ(m.CurrentUserType, -1);
}

TEST_F(LoginPage, PicksTheLanguageFromTheCookieOrTheInstallationDefault) {
  const struct {
    const char* cookie;
    const char* selected;
  } cases[] = {{"russian.INI", "Russian.ini"}, {"Ukrainian.ini", "Ukrainian.ini"}, {"Gone.ini", "English.ini"},
               {"../Server.ini", "English.ini"}, {"", "English.ini"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cookie);
    auto t = portal.Open({{"_kr_portal_desktop_Language", c.cookie}});
    auto& login = t->Form<TLoginForm>();
    EXPECT_EQ(login.Box_Languages.Text(), c.selected);
    EXPECT_EQ(login.SelectedLanguage(), c.selected);
  }
  // Picking another language reloads the texts and the captions.
  auto t = portal.Open();
  auto& login = t->Form<TLoginForm>();
  t->Select(login.Box_Languages, 1);
  t->Change(login.Box_Languages);
  EXPECT_EQ(login.Caption(), "Авторизация");
  EXPECT_EQ(login.SelectedLanguage(), "Russian.ini");
}

TEST_F(LoginPage, LoginIdCookieSelectsThatUserWhenInRange) {
  const struct {
    const char* cookie;
    int selected;
  } cases[] = {{"3", kDan}, {"5", 0}, {"-1", 0}, {"abc", 0}, {"2x", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cookie);
    auto t = portal.Open({{"_kr_portal_desktop_LoginId", c.cookie}});
    EXPECT_EQ(t->Form<TLoginForm>().Box_Users.ItemIndex(), c.selected);
  }
}

TEST_F(LoginPage, PasswordRule) {
  const struct {
    int user;
    const char* typed;
    bool accepted;
  } cases[] = {
      {kAdmin, "admin", true},    {kAdmin, "Admin", false},        {kAdmin, "", false},
      {kClara, "Secret123", true}, {kClara, "secret123", false},   {kClara, "Secret1234", false},
      {kBoris, "", true},          // no password (Null): the edit is disabled and empty
      {kEve, "", true},            // the empty password text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.user) + " " + c.typed);
    auto t = portal.Open();
    SignIn(*t, c.user, c.typed);
    EXPECT_EQ(SignedIn(*t), c.accepted);
    if (!c.accepted) {
      const auto& m = ModuleOf(*t);
      ASSERT_FALSE(t->Dialogs().empty());
      EXPECT_EQ(t->Dialogs().back().Text, m.Lng_WrongPassword);
      EXPECT_EQ(m.CurrentUserId, -1);
      EXPECT_TRUE(t->Form<TLoginForm>().IsOpen());
    }
  }
  // A user without a password cannot type one, nor be remembered.
  auto t = portal.Open();
  auto& login = t->Form<TLoginForm>();
  t->Select(login.Box_Users, kBoris);
  t->Change(login.Box_Users);
  EXPECT_FALSE(login.Password.Enabled());
  EXPECT_FALSE(login.CheckBox_SaveLoginInfo.Enabled());
  EXPECT_FALSE(login.CheckBox_SaveLoginInfo.Checked());
}

// Stored passwords are encoded with [Settings] PasswordPassPhrase (protected in Server.ini) when it is set.
TEST_F(LoginPage, TheSettingsPassPhraseEncodesThePasswords) {
  int zed = 0;
  tools::WriteSqliteOrganisation(portal / "own.sqlite", [&](orm::TObjectManager& m) {
    FillUsers(m);  // encoded with the built-in pass phrase
    TLiteUsersList u;
    u.UserName = "Zed";
    u.UserPassword = PasswordCodec("k3y-of-ours").Encode("pw-Zed");
    m.Save(u);
    zed = u.Id;
  });
  const std::string db = "[DB]\nDatabaseType=6\nDatabaseName=" + (portal / "own.sqlite").string() + "\n";
  const std::string phrase = crypto::ProtectValue("k3y-of-ours", ProtectionKeyPath(portal.Root()));
  portal.WriteServerIni(db + "[Settings]\nPasswordPassPhrase=" + phrase + "\n");
  const int zedAt = 5, danAt = 3;  // by name: Admin, Boris, Clara, Dan, Eve, Zed
  {
    auto t = portal.Open();
    SignIn(*t, zedAt, "pw-Zed");
    ASSERT_TRUE(SignedIn(*t));
    EXPECT_EQ(ModuleOf(*t).CurrentUserId, zed);
  }
  {
    auto t = portal.Open();
    SignIn(*t, danAt, "demo");  // encoded under the other phrase: no match
    EXPECT_FALSE(SignedIn(*t));
  }

  // A protected pass phrase this machine cannot open signs nobody in and names the setting.
  const std::string foreign = crypto::ProtectValue("k3y-of-ours", portal / "other.key");
  portal.WriteServerIni(db + "[Settings]\nPasswordPassPhrase=" + foreign + "\n");
  auto t = portal.Open();
  std::string error;
  try {
    SignIn(*t, zedAt, "pw-Zed");
  } catch (const std::exception& e) {
    error = e.what();
  }
  for (const auto& d : t->Dialogs()) error += d.Text;
  EXPECT_FALSE(SignedIn(*t));
  EXPECT_NE(error.find("[Settings] PasswordPassPhrase"), std::string::npos) << error;
  EXPECT_EQ(error.find("k3y-of-ours"), std::string::npos) << error;
}

TEST_F(LoginPage, SignInSetsTheSessionAndTheModuleLevels) {
  auto t = portal.Open();
  SignIn(*t, kClara, "Secret123");
  ASSERT_TRUE(SignedIn(*t));
  const TUniMainModule& m = ModuleOf(*t);
  EXPECT_EQ(m.CurrentUserId, users.Clara);
  EXPECT_EQ(m.CurrentUserName, "Clara");
  EXPECT_EQ(m.CurrentUserType, 0);
  EXPECT_EQ(m.CurrentLanguage, "English.ini");
  EXPECT_EQ(m.LocalizedPath, (portal / "temp" / "English.ini").string() + "/");
  EXPECT_TRUE(fs::is_directory(m.LocalizedPath));
  EXPECT_FALSE(t->GetSession().MayReadTempFile("English.ini", "0--1-12.html"));  // only reports it is shown
  EXPECT_EQ(t->Find<TSignedInPage>()->Text_UserName.Caption(), "Clara");
  EXPECT_EQ(m.OrgStructureAccess, 3);
  EXPECT_EQ(m.ReportsAccess, 2);
  EXPECT_EQ(m.WorkersAccess, 0);
  EXPECT_EQ(m.ProcessesAccess, 0);

  // The last of two rows for one module decides.
  auto dan = portal.Open();
  SignIn(*dan, kDan, "demo");
  ASSERT_TRUE(SignedIn(*dan));
  EXPECT_EQ(ModuleOf(*dan).ProcessesAccess, 4);

  // The administrator's levels replace the rows (all 0 here).
  auto admin = portal.Open();
  SignIn(*admin, kAdmin, "admin");
  ASSERT_TRUE(SignedIn(*admin));
  const TUniMainModule& a = ModuleOf(*admin);
  EXPECT_EQ(a.CurrentUserType, 1);
  const TModuleAccessLevels levels = a.AccessLevels();
  for (int module = 1; module <= 29; ++module) {
    SCOPED_TRACE(module);
    const bool main = module <= 13 || module == 22 || module == 24 || module == 25 || module == 27 || module == 28;
    EXPECT_EQ(levels.*ModuleLevelField(module), main ? 4 : 1);
  }
}

TEST_F(LoginPage, RememberSetsThreeCookiesAndKeepsOnlyDigests) {
  auto t = portal.Open();
  const std::string before = t->GetSession().Id();
  SignIn(*t, kClara, "Secret123", true);
  ASSERT_TRUE(SignedIn(*t));
  auto cookies = Cookies(*t);
  // Signing in gives the session a new id, sent beside the page's three cookies.
  EXPECT_NE(t->GetSession().Id(), before);
  EXPECT_EQ(cookies.at(web::kSessionCookie).Value, t->GetSession().Id());
  cookies.erase(web::kSessionCookie);
  ASSERT_EQ(cookies.size(), 3u);
  const auto expires = LocalDayToTimePoint(datetime::EncodeDate(2027, 3, 7));  // today + 365 days
  const auto& id = cookies.at("_kr_portal_desktop_LoginId");
  EXPECT_EQ(id.Value, "2");
  EXPECT_EQ(id.Expires, expires);
  EXPECT_FALSE(id.HttpOnly);
  const auto& password = cookies.at("_kr_portal_desktop_Password");
  EXPECT_TRUE(std::regex_match(password.Value, std::regex("[0-9a-f]{64}")));
  EXPECT_TRUE(password.HttpOnly);
  EXPECT_FALSE(password.Secure);  // plain HTTP here
  EXPECT_EQ(password.Expires, expires);
  const auto& language = cookies.at("_kr_portal_desktop_Language");
  EXPECT_EQ(language.Value, "English.ini");
  EXPECT_FALSE(language.HttpOnly);
  EXPECT_EQ(language.Expires, expires);

  const fs::path store = portal / std::string(SignInTokensFileName);
  const std::string text = ReadFile(store);
  EXPECT_EQ(text.find(password.Value), std::string::npos);
  EXPECT_EQ(text.find("Secret123"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  struct stat st {};
  ASSERT_EQ(stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A store that cannot be written (here a folder in the file's place) keeps no remembering, and costs no sign-in.
TEST_F(LoginPage, ATokenStoreThatCannotBeWrittenSignsInWithoutRemembering) {
  fs::create_directory(portal / std::string(SignInTokensFileName));
  std::string log;
  web::SetLogSink([&](const std::string& line) { log += line + "\n"; });
  auto t = portal.Open();
  SignIn(*t, kClara, "Secret123", true);
  web::SetLogSink({});
  ASSERT_TRUE(SignedIn(*t));
  EXPECT_TRUE(t->Dialogs().empty());
  auto cookies = Cookies(*t);
  EXPECT_EQ(cookies.at("_kr_portal_desktop_Password").Value, "");
  EXPECT_EQ(cookies.at("_kr_portal_desktop_LoginId").Value, "2");
  EXPECT_NE(log.find(std::string(SignInTokensFileName)), std::string::npos) << log;
}

// The sign-in page after a time-out says, in its own language, why the user is asked to sign in again.
TEST_F(LoginPage, AfterATimeOutThePageSaysWhy) {
  web::TestSession t(portal.Classes(), portal.Options());
  t.GetSession().MarkAfterTimeOut();
  t.Start();
  ASSERT_EQ(t.Dialogs().size(), 1u);
  EXPECT_EQ(t.Dialogs().front().Text,
            "Your session ended after a period without activity. Please sign in again.");  // English.ini
  auto fresh = portal.Open();
  EXPECT_TRUE(fresh->Dialogs().empty());
}

TEST_F(LoginPage, OverHttpsTheRememberedSignInCookieIsSecure) {
  auto options = portal.Options();
  options.EnableSSL = true;
  web::TestSession t(portal.Classes(), options);
  t.Start();
  SignIn(t, kClara, "Secret123", true);
  ASSERT_TRUE(SignedIn(t));
  const auto cookies = Cookies(t);
  EXPECT_TRUE(cookies.at("_kr_portal_desktop_Password").Secure);
  EXPECT_TRUE(cookies.at("_kr_portal_desktop_Password").HttpOnly);
}

TEST_F(LoginPage, RememberedSignInInANewSession) {
  auto first = portal.Open();
  SignIn(*first, kClara, "Secret123", true);
  const std::string token = Cookies(*first).at("_kr_portal_desktop_Password").Value;
  const std::map<std::string, std::string> jar = {{"_kr_portal_desktop_LoginId", "2"},
                                                  {"_kr_portal_desktop_Password", token},
                                                  {"_kr_portal_desktop_Language", "English.ini"}};

  // The same user is preselected; the edit shows a placeholder (never the token); Login needs no typing.
  auto t = portal.Open(jar);
  auto& login = t->Form<TLoginForm>();
  EXPECT_EQ(login.Box_Users.Text(), "Clara");
  EXPECT_TRUE(login.RememberedSignInPending());
  EXPECT_GE(login.Password.Text().size(), 16u);
  EXPECT_NE(login.Password.Text(), token);
  EXPECT_EQ(t->Document().find(token), std::string::npos);
  t->Click(login.Button_Login);
  ASSERT_TRUE(SignedIn(*t));
  EXPECT_EQ(ModuleOf(*t).CurrentUserId, users.Clara);
  // The presented token is spent and a new one issued.
  const std::string renewed = Cookies(*t).at("_kr_portal_desktop_Password").Value;
  EXPECT_NE(renewed, token);
  auto again = portal.Open(jar);
  EXPECT_FALSE(again->Form<TLoginForm>().RememberedSignInPending());
  EXPECT_TRUE(again->Form<TLoginForm>().Password.Text().empty());
}

TEST_F(LoginPage, TokensThatSignNobodyIn) {
  auto first = portal.Open();
  SignIn(*first, kClara, "Secret123", true);
  const std::string token = Cookies(*first).at("_kr_portal_desktop_Password").Value;
  auto jar = [&](const std::string& position, const std::string& value) {
    return std::map<std::string, std::string>{{"_kr_portal_desktop_LoginId", position},
                                              {"_kr_portal_desktop_Password", value}};
  };
  const struct {
    const char* what;
    std::map<std::string, std::string> cookies;
  } cases[] = {
      {"forged", jar("2", crypto::RandomHex(32))},
      {"not a token", jar("2", "x' OR 1=1 --")},
      {"another user's token", jar("3", token)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = portal.Open(c.cookies);
    EXPECT_FALSE(t->Form<TLoginForm>().RememberedSignInPending());
    EXPECT_TRUE(t->Form<TLoginForm>().Password.Text().empty());
  }

  // The placeholder signs in nobody but the remembered user.
  {
    auto t = portal.Open(jar("2", token));
    auto& login = t->Form<TLoginForm>();
    const std::string placeholder = login.Password.Text();
    ASSERT_TRUE(login.RememberedSignInPending());
    t->Select(login.Box_Users, kDan);
    t->Change(login.Box_Users);
    EXPECT_TRUE(login.Password.Text().empty());
    t->Type(login.Password, placeholder);
    t->Click(login.Button_Login);
    EXPECT_FALSE(SignedIn(*t));
  }

  // A password changed in the database ends the remembered sign-in.
  {
    db::Connection c = db::Connection::Open(tools::SqliteParams(portal / "org.sqlite", false));
    orm::TObjectManager m(c, "SQLite");
    auto clara = m.Find<TLiteUsersList>(users.Clara);
    const auto saved = clara->UserPassword;
    clara->UserPassword = PasswordCodec().Encode("Changed1");
    m.Update(*clara, {"UserPassword"});
    EXPECT_FALSE(portal.Open(jar("2", token))->Form<TLoginForm>().RememberedSignInPending());
    clara->UserPassword = saved;
    m.Update(*clara, {"UserPassword"});
    EXPECT_TRUE(portal.Open(jar("2", token))->Form<TLoginForm>().RememberedSignInPending());
  }

  // Expired with its cookie.
  portal.Clock->Advance(365);
  EXPECT_FALSE(portal.Open(jar("2", token))->Form<TLoginForm>().RememberedSignInPending());
}

TEST_F(LoginPage, WithoutRememberTheUserCookiesAreClearedAndTheTokenSpent) {
  auto first = portal.Open();
  SignIn(*first, kClara, "Secret123", true);
  const std::string token = Cookies(*first).at("_kr_portal_desktop_Password").Value;

  auto t = portal.Open({{"_kr_portal_desktop_LoginId", "2"}, {"_kr_portal_desktop_Password", token}});
  auto& login = t->Form<TLoginForm>();
  t->Check(login.CheckBox_SaveLoginInfo, false);
  t->Click(login.Button_Login);
  ASSERT_TRUE(SignedIn(*t));
  auto cookies = Cookies(*t);
  const auto yesterday = LocalDayToTimePoint(datetime::EncodeDate(2026, 3, 6));
  for (const char* name : {"_kr_portal_desktop_LoginId", "_kr_portal_desktop_Password"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cookies.at(name).Value, "");
    EXPECT_EQ(cookies.at(name).Expires, yesterday);
  }
  EXPECT_EQ(cookies.at("_kr_portal_desktop_Language").Value, "English.ini");
  EXPECT_TRUE(ReadFile(portal / std::string(SignInTokensFileName)).empty());
}

TEST_F(LoginPage, UserRemovedBetweenListingAndSignIn) {
  auto t = portal.Open();
  {
    db::Connection c = db::Connection::Open(tools::SqliteParams(portal / "org.sqlite", false));
    c.Execute("DELETE FROM LITE_USERS_LIST WHERE ID = :id", {users.Clara});
  }
  auto& login = t->Form<TLoginForm>();
  t->Select(login.Box_Users, kClara);
  t->Change(login.Box_Users);
  t->Type(login.Password, "Secret123");
  t->Click(login.Button_Login);
  EXPECT_FALSE(SignedIn(*t));
  EXPECT_TRUE(t->Dialogs().empty());
  EXPECT_TRUE(login.IsOpen());
  EXPECT_EQ(ModuleOf(*t).CurrentUserId, -1);
}

TEST_F(LoginPage, DatabaseThatCannotBeOpened) {
  portal.WriteServerIni("[DB]\nDatabaseType=6\nDatabaseName=" + (portal / "missing.sqlite").string());
  auto t = portal.Open();
  auto& login = t->Form<TLoginForm>();
  const TUniMainModule& m = ModuleOf(*t);
  EXPECT_FALSE(m.UniConnection.IsOpen());
  EXPECT_EQ(m.CurrentUserId, -1);
  EXPECT_EQ(m.CurrentUserType, -1);
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_EQ(t->Dialogs()[0].Text, m.Lng_FailedToConnect);
  EXPECT_EQ(login.Box_Users.Items.Count(), 0);
  EXPECT_FALSE(login.Box_Users.Enabled());
  EXPECT_FALSE(login.Button_Login.Enabled());
  EXPECT_FALSE(fs::exists(portal / "missing.sqlite"));
  // The language list still works.
  EXPECT_EQ(login.Box_Languages.Items.Count(), 3);
}

// A value of Connection.ini that the driver cannot take leaves the session without a connection, and the log
// names the section, key and value.
TEST_F(LoginPage, AnOptionValueTheDriverCannotTakeFailsTheConnection) {
  for (const char* line : {"LockingMode=lmBogus", "Synchronous=smSometimes", "BusyTimeout=-5"}) {
    SCOPED_TRACE(line);
    WriteFile(portal / "Connection.ini", std::string("[SQLite]\n") + line + "\n");
    const WebLog log;
    auto t = portal.Open();
    const TUniMainModule& m = ModuleOf(*t);
    EXPECT_FALSE(m.UniConnection.IsOpen());
    ASSERT_EQ(t->Dialogs().size(), 1u);
    EXPECT_EQ(t->Dialogs()[0].Text, m.Lng_FailedToConnect);
    const std::string named = std::string("[SQLite] ") + line;
    EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(),
                            [&](const std::string& l) { return l.find(named) != std::string::npos; }))
        << (log.Lines().empty() ? std::string("nothing logged") : log.Lines().back());
  }
}

// A reload that connects shows the page without the box of the showing that could not.
TEST_F(LoginPage, AReloadThatConnectsDropsTheCannotConnectBox) {
  portal.WriteServerIni("[DB]\nDatabaseType=6\nDatabaseName=" + (portal / "missing.sqlite").string());
  auto t = portal.Open();
  ASSERT_EQ(t->Dialogs().size(), 1u);
  portal.WriteServerIni("[DB]\nDatabaseType=6\nDatabaseName=" + (portal / "org.sqlite").string());
  const std::string page = t->Document();
  EXPECT_GT(t->Form<TLoginForm>().Box_Users.Items.Count(), 0);
  EXPECT_TRUE(t->Dialogs().empty());
  EXPECT_EQ(page.find(ModuleOf(*t).Lng_FailedToConnect), std::string::npos);
}

TEST_F(LoginPage, LanguageFileThatCannotBeReadEndsTheShowing) {
  // A folder in the file's place: it cannot be read nor written (the test may run with every permission).
  fs::remove(portal / "Languages" / "English.ini");
  fs::create_directory(portal / "Languages" / "English.ini");
  auto t = portal.Open();
  auto& login = t->Form<TLoginForm>();
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_NE(t->Dialogs()[0].Text.find("English.ini"), std::string::npos);
  EXPECT_EQ(login.Box_Users.Items.Count(), 0);
  EXPECT_FALSE(login.Button_Login.Enabled());
  // The built-in texts stand; another language still loads.
  EXPECT_EQ(ModuleOf(*t).Lng_Login, "Авторизация");
  t->Select(login.Box_Languages, 0);
  t->Change(login.Box_Languages);
  EXPECT_EQ(login.Caption(), "Авторизация");
}

TEST_F(LoginPage, CloseEndsTheSessionWithoutSignIn) {
  auto t = portal.Open();
  t->Click(t->Form<TLoginForm>().Button_Close);
  EXPECT_TRUE(t->Ended());
}

// 200 wrong passwords from one address, each in a session of its own as a guesser would: three are checked, the
// rest answered at once with the time to wait; the user from another address signs in at once, and the log
// names each failure's user and address but never what was typed.
TEST_F(LoginPage, WrongPasswordsFromOneAddressAreSlowedAndTheUserElsewhereSignsIn) {
  std::optional<WebLog> log(std::in_place);
  const std::string attacker = "198.51.100.7";
  int checked = 0, refused = 0;
  std::string refusal;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    web::TestSession t(portal.Classes(), portal.Options(), attacker);
    t.Start();
    SignIn(t, kAdmin, "guess-" + std::to_string(i));
    ASSERT_FALSE(SignedIn(t));
    ASSERT_FALSE(t.Dialogs().empty());
    const TUniMainModule& m = ModuleOf(t);
    const std::string text = t.Dialogs().back().Text;
    if (text == m.Lng_WrongPassword) {
      ++checked;
    } else {
      ++refused;
      refusal = text;
      const std::string& wait = m.Lng_TryAgainIn;
      const std::size_t hole = wait.find("%s");
      ASSERT_NE(hole, std::string::npos);
      EXPECT_TRUE(text.starts_with(wait.substr(0, hole)) && text.ends_with(wait.substr(hole + 2))) << text;
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  // Three free tries, then one more for each delay that passed while the loop ran.
  EXPECT_LE(checked, took < std::chrono::seconds(1) ? 3 : 10);
  EXPECT_EQ(checked + refused, 200);

  const auto before = std::chrono::steady_clock::now();
  web::TestSession user(portal.Classes(), portal.Options(), "198.51.100.8");
  user.Start();
  SignIn(user, kAdmin, "admin");
  EXPECT_TRUE(SignedIn(user));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));

  std::string logged;
  for (const std::string& line : log->Lines()) logged += line + "\n";
  log.reset();
  EXPECT_NE(logged.find("wrong password for user \"Admin\""), std::string::npos) << logged;
  EXPECT_NE(logged.find("from " + attacker + " at "), std::string::npos) << logged;
  EXPECT_EQ(logged.find("guess-"), std::string::npos) << logged;
  size_t failures = 0;
  for (size_t at = 0; (at = logged.find("wrong password", at)) != std::string::npos; ++at) ++failures;
  EXPECT_EQ(failures, static_cast<size_t>(checked));
}

}  // namespace
