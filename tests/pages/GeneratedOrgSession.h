#pragma once
// The main page of a generated organisation (tools/SyntheticOrganisation) in an in-process browser session,
// signed in as one of its users without the login page: the module levels are the user's rows, as sign-in
// reads them. For the query-count test and the reports tab's benchmark.
#include <filesystem>
#include <memory>
#include <string>

#include "core/entities/Entities.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "platform/datetime/Clock.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace pages_test {

// The first user (by Id) whose 29 module rows all hold `level`; -1 when there is none.
inline int UserWithModuleLevel(orm::TObjectManager& m, int level) {
  std::map<int, int> rowsAtLevel;
  for (const auto& a : m.Find<TLiteUsersAccess>().OrderBy("Id").List())
    rowsAtLevel[a.UserId] += a.AccessId == level ? 1 : -100;
  for (const auto& [user, count] : rowsAtLevel)
    if (count == 29) return user;
  return -1;
}

inline TModuleAccessLevels ModuleLevelsOf(orm::TObjectManager& m, int user) {
  TModuleAccessLevels levels;
  for (const auto& a : m.Find<TLiteUsersAccess>().Where(orm::Eq("UserId", user)).OrderBy("Id").List())
    if (auto field = ModuleLevelField(a.ModuleID)) levels.*field = a.AccessId;
  return levels;
}

class GeneratedOrgSession {
 public:
  GeneratedOrgSession(const std::filesystem::path& org, const std::filesystem::path& home, int user) {
    std::filesystem::create_directories(home / "temp");
    db::Connection c = db::Connection::Open(tools::SqliteParams(org, false));
    orm::TObjectManager m(c, "SQLite");
    const TModuleAccessLevels levels = ModuleLevelsOf(m, user);
    auto clock = std::make_shared<datetime::FixedClock>(datetime::EncodeDateTime(2026, 12, 1, 12, 0));
    web::AppClasses classes;
    classes.MainModule = [=] {
      auto module = std::make_unique<TUniMainModule>();
      TUniMainModule* mm = module.get();
      mm->OnCreate = [=] {
        mm->StartPath = home.string() + "/";
        mm->TempPath = home.string() + "/temp/";
        mm->DBStringidentifier = "SQLite";
        mm->UniConnection = db::Connection::Open(tools::SqliteParams(org, false));
        mm->SetMachineClock(clock);
        mm->SetDatabaseClock(clock);
        mm->CurrentUserId = user;
        mm->CurrentUserType = 0;
        mm->SetAccessLevels(levels);
        mm->FormatSettings = datetime::DefaultFormatSettings();
      };
      return std::unique_ptr<web::TUniGUIMainModule>(std::move(module));
    };
    classes.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TMainForm>(); };
    web::ServerOptions options;
    options.StartPath = home;
    options.TempPath = home / "temp";
    t_ = std::make_unique<web::TestSession>(classes, options);
    t_->Start();
  }

  web::TestSession& T() { return *t_; }
  TMainForm& Page() { return t_->Form<TMainForm>(); }
  TUniMainModule& Module() { return static_cast<TUniMainModule&>(t_->GetSession().MainModule()); }

  // Clicks the menu node whose selected index is `code`; false when the menu has none.
  bool ClickMenu(int code) {
    auto& tree = Page().TemplatesTree;
    for (int i = 0; i < tree.Items.Count(); ++i)
      if (tree.Items[i]->SelectedIndex() == code) {
        t_->ClickNode(tree, i);
        return true;
      }
    return false;
  }

 private:
  std::unique_ptr<web::TestSession> t_;
};

}  // namespace pages_test
