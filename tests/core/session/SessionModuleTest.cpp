// The session module: its creation from Server.ini and Connection.ini, its folders, the database time, the
// scratch names and the accessor.
#include <regex>

#include "core/settings/ConnectionOptions.h"
#include "platform/db/DbError.h"
#include "platform/ini/IniFile.h"
#include "tests/core/session/PortalFixture.h"

using namespace session_test;

namespace {

TEST(SessionFolders, StartQueueAndLanguageFolderTexts) {
  EXPECT_EQ(StartFolderText("\\\\?\\/srv/portal/"), "/srv/portal/");
  EXPECT_EQ(StartFolderText("\\\\?\\/srv"), "/srv/");
  EXPECT_EQ(StartFolderText("\\\\?\\a"), "\\\\?\\a/");  // 5 characters: kept as it stands
  EXPECT_EQ(StartFolderText("/srv/portal"), "/srv/portal/");
  EXPECT_EQ(QueueFolderText("/srv/portal/", ""), "/srv/portal/queue/");
  EXPECT_EQ(QueueFolderText("/srv/portal/", "/data/queue"), "/data/queue/");
  EXPECT_EQ(QueueFolderText("/srv/portal/", "/data/queue/"), "/data/queue/");
  EXPECT_EQ(LocalizedFolderText("/srv/portal/temp/", "Russian.ini"), "/srv/portal/temp/Russian.ini/");
}

TEST(SessionModule, CreationFromTheSettings) {
  PortalFolder portal;
  // The extra Server.ini text turns the database cache off and sets the queue to a jobs folder,
  // which the module creates.
  portal.MakeSqlite("EnableDBCache=0\n[Reports]\nQueuePath=" + (portal / "jobs").string() + "\n");
  auto t = portal.Open();
  const TUniMainModule& m = ModuleOf(*t);
  EXPECT_TRUE(m.UniConnection.IsOpen());
  EXPECT_FALSE(m.UniConnection.HoldsLink()) << "the pooled connection goes back when the request ends";
  EXPECT_EQ(m.DBStringidentifier, "SQLite");
  EXPECT_EQ(m.ProviderName, "SQLite");
  // StartPath is the portal root plus one slash; the temp and language paths build on it, and only
  // the temp folder is created.
  EXPECT_EQ(m.StartPath, portal.Root().string() + "/");
  EXPECT_EQ(m.TempPath, m.StartPath + "temp/");
  EXPECT_TRUE(fs::is_directory(m.TempPath));
  EXPECT_EQ(m.LocalizedPath, m.TempPath + "language/");
  EXPECT_FALSE(fs::exists(m.LocalizedPath));
  EXPECT_EQ(m.QueuePath, (portal / "jobs").string() + "/");
  EXPECT_TRUE(fs::is_directory(m.QueuePath));
  EXPECT_FALSE(m.EnableDBCache);
  EXPECT_EQ(m.CurrentLanguage, "");
  // Minus one marks a session that has not signed in.
  EXPECT_EQ(m.CurrentUserId, -1);
  EXPECT_EQ(m.CurrentUserType, -1);
  EXPECT_EQ(m.PrivateParentCompanyID, -1);
  EXPECT_EQ(m.FormatSettings.ShortDateFormat, "dd.mm.yyyy");
  EXPECT_EQ(m.BackButtonAction, web::bbaWarnUser);
  EXPECT_TRUE(m.BrowserOptions.DisableMouseRightClick);
  // Server.ini gets the width written back; Connection.ini is made and its [SQLite] section completed.
  ini::IniFile serverIni(portal / "Server.ini");
  // The module writes the column width back to Server.ini; the next test shows that an existing
  // width, 400, is kept.
  EXPECT_EQ(serverIni.ReadString("Settings", "DefaultStringColWidth", ""), "255");
  ini::IniFile connectionIni(portal / "Connection.ini");
  EXPECT_EQ(connectionIni.ReadString("SQLite", "BusyTimeout", ""), "5000");
  EXPECT_EQ(connectionIni.ReadString("SQLite", "ForeignKeys", ""), "True");
  // Seven sections, one per provider of the table that ConnectionOptionsTest checks a new file
  // against.
  EXPECT_EQ(connectionIni.ReadSections().size(), 7u);
}

TEST(SessionModule, DefaultsWithoutDatabaseTypeAndTheQueueFolder) {
  PortalFolder portal;
  portal.MakeSqlite();
  ini::IniFile ini(portal / "Server.ini");
  ini.WriteInteger("Settings", "DefaultStringColWidth", 400);
  auto t = portal.Open();
  const TUniMainModule& m = ModuleOf(*t);
  EXPECT_EQ(m.DBStringidentifier, "SQLite");
  // Without QueuePath or DatabaseType, the queue falls back to the start folder plus queue/, the
  // kind falls back to SQLite, and the cache stays on.
  EXPECT_EQ(m.QueuePath, m.StartPath + "queue/");
  EXPECT_TRUE(fs::is_directory(m.QueuePath));
  EXPECT_TRUE(m.EnableDBCache);
  EXPECT_EQ(ini::IniFile(portal / "Server.ini").ReadString("Settings", "DefaultStringColWidth", ""), "400");
}

TEST(SessionModule, UnknownDatabaseTypeLeavesTheSessionNotSignedInWithoutConnection) {
  PortalFolder portal;
  // DatabaseType 9 is no known kind, so no connection is tried and the named file is never
  // created.
  portal.WriteServerIni("[DB]\nDatabaseType=9\nDatabaseName=" + (portal / "x.sqlite").string());
  auto t = portal.Open();
  const TUniMainModule& m = ModuleOf(*t);
  EXPECT_FALSE(m.UniConnection.IsOpen());
  EXPECT_EQ(m.DBStringidentifier, "");
  EXPECT_EQ(m.ProviderName, "");
  EXPECT_EQ(m.CurrentUserId, -1);
  EXPECT_EQ(m.CurrentUserType, -1);
  EXPECT_FALSE(fs::exists(portal / "x.sqlite"));
  // Connection.ini is made the first time a session finds it missing, also for a kind that is none.
  EXPECT_TRUE(fs::exists(portal / "Connection.ini"));
  // The database time is the machine's then.
  EXPECT_EQ(ModuleOf(*t).GetCurrentDateTime(), portal.Clock->Now());
}

TEST(SessionModule, ScratchFoldersBelongToOneSessionAndGoWithIt) {
  PortalFolder portal;
  portal.MakeSqlite();
  auto a = portal.Open();
  auto b = portal.Open();
  TUniMainModule& ma = ModuleOf(*a);
  TUniMainModule& mb = ModuleOf(*b);
  // Sessions of one portal get distinct scratch folders under the shared temp folder; the path
  // holds no session id, and its parent is named by 32 hex digits.
  EXPECT_NE(ma.SessionTempPath, mb.SessionTempPath);
  EXPECT_TRUE(ma.SessionTempPath.starts_with(ma.TempPath));
  EXPECT_EQ(ma.SessionTempPath.find(a->GetSession().Id()), std::string::npos);
  EXPECT_TRUE(std::regex_match(fs::path(ma.SessionTempPath).parent_path().filename().string(),
                               std::regex("[0-9a-f]{32}")));
  // EnsureSessionTempPath runs inside the session's request through Run and returns the folder;
  // the same file name written in both folders keeps separate contents.
  const fs::path folder = a->Run([&] { return ma.EnsureSessionTempPath(); });
  WriteFile(folder / "same.txt", "a");
  WriteFile(b->Run([&] { return mb.EnsureSessionTempPath(); }) / "same.txt", "b");
  EXPECT_EQ(ReadFile(fs::path(ma.SessionTempPath) / "same.txt"), "a");
  // Closing the login form ends session a and deletes its scratch folder.
  a->Click(a->Form<TLoginForm>().Button_Close);
  ASSERT_TRUE(a->Ended());
  EXPECT_FALSE(fs::exists(folder));
}

TEST(SessionModule, DatabaseTimeScratchNamesAndFind) {
  PortalFolder portal;
  portal.MakeSqlite();
  auto t = portal.Open();
  TUniMainModule& m = ModuleOf(*t);
  // SQLite has no server clock: the machine's.
  EXPECT_EQ(m.GetCurrentDateTime(), datetime::EncodeDateTime(2026, 3, 7, 10, 30));
  portal.Clock->Set(datetime::EncodeDateTime(2026, 1, 5, 7, 8, 9, 45));
  const std::string name = m.GenerateTempFileName(17);
  // At 07:08:09.045 on 5 January, the name is 17, then 5_1, then 7_8_9, then a number of one to
  // five digits, then digits ending in the clock's 45 milliseconds; the year does not appear.
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(17-5_1-7_8_9-\d{1,5}-\d{1,3}45\.tmp)"))) << name;
  // Two calls at the same frozen time still differ.
  EXPECT_NE(m.GenerateTempFileName(17), m.GenerateTempFileName(17));
  EXPECT_EQ(m.Find("Alpha Beta", "", true), 1);
  EXPECT_EQ(m.Find("Alpha", "ALPHA", true), 1);
  // With true, lph inside Alpha is not found while ALPHA matches Alpha; with false, its 1-based
  // position 2 comes back, and 0 means not found.
  EXPECT_EQ(m.Find("Alpha", "lph", true), 0);
  EXPECT_EQ(m.Find("Alpha", "lph", false), 2);
  EXPECT_EQ(m.Find("", "a", false), 0);
}

TEST(SessionModule, CurrentMainModuleOnlyInsideARequest) {
  // Outside a request the accessor throws; inside Run it resolves to this session's module and
  // login form.
  EXPECT_THROW(CurrentMainModule(), std::logic_error);
  PortalFolder portal;
  portal.MakeSqlite();
  auto t = portal.Open();
  EXPECT_EQ(t->Run([] { return &CurrentMainModule(); }), &ModuleOf(*t));
  EXPECT_EQ(t->Run([] { return &LoginForm(); }), &t->Form<TLoginForm>());
}

TEST(SessionModule, ServicesGoThroughTheSessionsConnection) {
  PortalFolder portal;
  const Users users = portal.MakeSqlite();
  auto t = portal.Open();
  TUniMainModule& m = ModuleOf(*t);
  // The lookup uses the session's connection; an unknown id, 99999, gives empty text.
  EXPECT_EQ(m.GetUserNameByID(users.Clara), "Clara");
  EXPECT_EQ(m.GetUserNameByID(99999), "");
  // Not signed in: no module level, no item access.
  EXPECT_EQ(m.GetProcessAccess(1), -1);
}

}  // namespace

// The framework's texts come from the session's language file: the pool's busy answer (without the database's
// host, port or file) and the upload that could not be stored.
TEST(SessionModule, FrameworkTextsInTheSessionsLanguage) {
  PortalFolder portal;
  portal.MakeSqlite();
  auto t = portal.Open();
  auto& login = t->Form<TLoginForm>();
  const auto& languages = login.Box_Languages.Items.Lines();
  // Ukrainian.ini is chosen by its index in the login form's list, and Change switches the
  // session's texts to it.
  t->Select(login.Box_Languages,
            static_cast<int>(std::find(languages.begin(), languages.end(), "Ukrainian.ini") - languages.begin()));
  t->Change(login.Box_Languages);
  const TUniMainModule& m = ModuleOf(*t);
  // The busy error's message names the database path, yet FailureText builds its answer from the
  // 16 connections and 15 seconds only, so the path never shows.
  const db::PoolBusyError busy("SQLite database /srv/org.sqlite: all 16 ...", 16, 15);
  EXPECT_EQ(m.FailureText(busy), "Усі 16 з’єднань з БД зайняті, і жодне не звільнилося за 15 с");
  EXPECT_EQ(m.FileNotStoredText(), "Не вдалося зберегти файл.");
  // Other database errors give the generic localized text; non-database errors pass their own
  // message through.
  EXPECT_EQ(m.FailureText(db::DbError("SQLite database /srv/org.sqlite: no such table")), m.Lng_DatabaseError);
  EXPECT_EQ(m.FailureText(std::runtime_error("Picture too large")), "Picture too large");
}
