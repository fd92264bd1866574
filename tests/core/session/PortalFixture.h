#pragma once
// A portal folder for session tests: the shipped language files, a Server.ini pointing at an organisation
// database, and a page-test session with the portal's classes and a set machine clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/entities/Entities.h"
#include "core/session/LoginFrm.h"
#include "core/session/MainModule.h"
#include "core/session/PasswordCodec.h"
#include "platform/datetime/Clock.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/StdCtrls.h"
#include "platform/web/TestSession.h"
#include "tests/support/TempFolder.h"
#include "tools/OrganisationDatabase.h"

namespace session_test {

namespace fs = std::filesystem;

// The page that follows a sign-in in these tests: it shows who signed in.
class TSignedInPage : public web::TUniForm {
 public:
  static constexpr const char* FormName = "SignedInPage";
  TSignedInPage() {
    OnCreate = [this] { Text_UserName.SetCaption(CurrentMainModule().CurrentUserName); };
  }
  web::TUniLabel Text_UserName{this, "Text_UserName"};
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Users of the small organisation, in the order the login list shows them (by name).
struct Users {
  int Admin, Boris, Clara, Dan, Eve;
};

// The small organisation: Admin (administrator, password "admin", rows of 0), Boris (no password), Clara
// ("Secret123", levels 3 for module 1 and 2 for module 22), Dan ("demo", two rows for module 6: 2 then 4),
// Eve (the empty password text).
inline Users FillUsers(orm::TObjectManager& m) {
  PasswordCodec codec;
  auto user = [&](const std::string& name, std::optional<std::string> password, int type) {
    TLiteUsersList u;
    u.UserName = name;
    u.UserPassword = std::move(password);
    u.UserType = type;
    m.Save(u);
    return u.Id;
  };
  auto access = [&](int userId, int module, int level) {
    TLiteUsersAccess a;
    a.UserId = userId;
    a.ModuleID = module;
    a.AccessId = level;
    m.Save(a);
  };
  Users u{};
  // Saved out of name order, so the list's order comes from the query.
  u.Dan = user("Dan", codec.Encode("demo"), 0);
  u.Clara = user("Clara", codec.Encode("Secret123"), 0);
  u.Admin = user("Admin", codec.Encode("admin"), 1);
  u.Boris = user("Boris", std::nullopt, 0);
  u.Eve = user("Eve", std::string(), 0);
  for (int module = 1; module <= 29; ++module) access(u.Admin, module, 0);
  access(u.Clara, 1, 3);
  access(u.Clara, 22, 2);
  access(u.Clara, 99, 4);  // no such module
  access(u.Dan, 6, 2);
  access(u.Dan, 6, 4);
  return u;
}

class PortalFolder {
 public:
  PortalFolder() : temp_("kr-session"), root_(temp_.path()) {
    fs::create_directories(root_ / "Languages");
    const char* source = std::getenv("KR_SOURCE_DIR");
    for (const char* name : {"English.ini", "Russian.ini", "Ukrainian.ini"})
      fs::copy_file(fs::path(source ? source : ".") / "resources" / "Languages" / name, root_ / "Languages" / name);
  }
  PortalFolder(const PortalFolder&) = delete;
  PortalFolder& operator=(const PortalFolder&) = delete;

  const fs::path& Root() const { return root_; }
  fs::path operator/(const std::string& name) const { return root_ / name; }

  // An SQLite organisation database with the small organisation, and Server.ini pointing at it.
  Users MakeSqlite(const std::string& extraServerIni = {}) {
    Users users{};
    tools::WriteSqliteOrganisation(root_ / "org.sqlite", [&](orm::TObjectManager& m) { users = FillUsers(m); });
    WriteServerIni("[DB]\nDatabaseType=6\nDatabaseName=" + (root_ / "org.sqlite").string() + "\n" + extraServerIni);
    return users;
  }
  void WriteServerIni(const std::string& dbSection) {
    WriteFile(root_ / "Server.ini", dbSection + "\n[Config]\nLanguage=" + (root_ / "Languages" / "English.ini").string() + "\n");
  }

  web::ServerOptions Options() const {
    web::ServerOptions o;
    o.StartPath = root_;
    o.TempPath = root_ / "temp";
    o.Title = "Portal test";
    return o;
  }

  std::shared_ptr<datetime::FixedClock> Clock = std::make_shared<datetime::FixedClock>(datetime::EncodeDateTime(2026, 3, 7, 10, 30));

  web::AppClasses Classes() const {
    web::AppClasses c;
    auto clock = Clock;
    c.MainModule = [clock] {
      auto m = std::make_unique<TUniMainModule>();
      m->SetMachineClock(clock);
      return std::unique_ptr<web::TUniGUIMainModule>(std::move(m));
    };
    c.LoginForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TLoginForm>(); };
    c.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TSignedInPage>(); };
    return c;
  }

  // A browser session with the given cookies, started (module, then the login page).
  std::unique_ptr<web::TestSession> Open(const std::map<std::string, std::string>& cookies = {}) const {
    auto t = std::make_unique<web::TestSession>(Classes(), Options());
    for (const auto& [name, value] : cookies) t->SetRequestCookie(name, value);
    t->Start();
    return t;
  }

 private:
  TempFolder temp_;
  fs::path root_;
};

inline TUniMainModule& ModuleOf(web::TestSession& t) {
  return dynamic_cast<TUniMainModule&>(t.GetSession().MainModule());
}

}  // namespace session_test
