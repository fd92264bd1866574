#pragma once
// A portal folder with a small SQLite organisation, default photos and the shipped language files, and a
// browser session signed in as one of its users and standing on the main page.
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
#include "core/trees/ViewCacheWriter.h"
#include "pages/Main.h"
#include "platform/datetime/Clock.h"
#include "platform/imaging/Bmp.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tests/support/SmallOrganisation.h"
#include "tests/support/TempFolder.h"

namespace pages_test {

namespace fs = std::filesystem;

class MainPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<TempFolder>("kr-pages");
    root_ = temp_->path();
    org = org_test::WritePortalFolder(root_);
  }
  void TearDown() override {
    t.reset();
    TViewCacheWriter::Instance().SettleAll();  // no view cache is written into the folder once it is gone
    db_ = db::Connection();
    temp_.reset();
  }

  // A connection of the test's own to the organisation database.
  orm::TObjectManager Db() {
    if (!db_.IsOpen()) db_ = db::Connection::Open(tools::SqliteParams(root_ / "org.sqlite", false));
    return orm::TObjectManager(db_, "SQLite");
  }

  web::AppClasses Classes() const {
    web::AppClasses c;
    auto clock = Clock;
    auto database = DatabaseClock;
    c.MainModule = [clock, database] {
      auto m = std::make_unique<TUniMainModule>();
      m->SetMachineClock(clock);
      if (database) m->SetDatabaseClock(database);
      return std::unique_ptr<web::TUniGUIMainModule>(std::move(m));
    };
    c.LoginForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TLoginForm>(); };
    c.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TMainForm>(); };
    return c;
  }

  web::ServerOptions Options() const {
    web::ServerOptions o;
    o.StartPath = root_;
    o.TempPath = root_ / "temp";
    o.Title = "Portal test";
    return o;
  }

  // Signs in through the login page (in `language`, a language file's name, when one is given) and runs the
  // personal tab's first load.
  TMainForm& SignIn(const std::string& userName = "Anna", const std::string& password = "anna1",
                    const std::string& language = "") {
    t = std::make_unique<web::TestSession>(Classes(), Options());
    t->Start();
    auto& login = t->Form<TLoginForm>();
    const auto& names = login.Box_Users.Items.Lines();
    const int index = static_cast<int>(std::find(names.begin(), names.end(), userName) - names.begin());
    t->Select(login.Box_Users, index);
    t->Change(login.Box_Users);
    if (!language.empty()) {
      const auto& languages = login.Box_Languages.Items.Lines();
      t->Select(login.Box_Languages,
                static_cast<int>(std::find(languages.begin(), languages.end(), language) - languages.begin()));
      t->Change(login.Box_Languages);
    }
    t->Type(login.Password, password);
    t->Click(login.Button_Login);
    TMainForm& main = t->Form<TMainForm>();
    t->Tick(main.LoadPersonalTimer);
    return main;
  }

  TUniMainModule& Module() { return dynamic_cast<TUniMainModule&>(t->GetSession().MainModule()); }

  // The bytes an image control shows.
  std::string Shown(const web::TUniImage& image) {
    const std::string prefix = "/assets/img/";
    if (image.Url().rfind(prefix, 0) != 0) return {};
    auto p = t->App().Images().Get(image.Url().substr(prefix.size()));
    return p ? p->Bytes : std::string();
  }
  std::string DefaultPhoto(const std::string& kind, int side) const {
    return org_test::ReadFile(root_ / "Icons" / "Photos" / (kind + "-" + std::to_string(side) + ".bmp"));
  }

  const fs::path& Root() const { return root_; }

  std::shared_ptr<datetime::FixedClock> Clock =
      std::make_shared<datetime::FixedClock>(datetime::EncodeDateTime(2026, 3, 7, 10, 30));
  // The database server's clock when a test sets one apart from the machine's (SQLite has none of its own).
  std::shared_ptr<datetime::FixedClock> DatabaseClock;
  org_test::Org org;
  std::unique_ptr<web::TestSession> t;

 private:
  std::unique_ptr<TempFolder> temp_;
  fs::path root_;
  db::Connection db_;
};

}  // namespace pages_test
