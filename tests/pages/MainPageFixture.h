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

#include "core/Entities.h"
#include "core/LoginFrm.h"
#include "core/MainModule.h"
#include "core/PasswordCodec.h"
#include "pages/Main.h"
#include "platform/datetime/Clock.h"
#include "platform/imaging/Bmp.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tools/OrganisationDatabase.h"

namespace pages_test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A one-colour square BMP.
inline std::string SolidBmp(int side, imaging::Rgba colour) {
  imaging::Picture p(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) p.Set(x, y, colour);
  return imaging::EncodeBmp32(p);
}

// The organisation: users Anna (password "anna1", linked to the female worker Anna Petrova, post Manager) and
// Boris (no password, no worker); the unlinked workers Ivan Sidorov (male, posts Manager and Engineer) and Olga
// (gender 0); the subdivisions Sales (of the company Acme) and Support (of none).
struct Org {
  int Anna = 0, Boris = 0;
  int AnnaWorker = 0, Ivan = 0, Olga = 0;
  int Company = 0, Sales = 0, Support = 0, Manager = 0, Engineer = 0;
};

class MainPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kr-pages-XXXXXX").string();
    root_ = mkdtemp(tmpl.data());
    fs::create_directories(root_ / "Languages");
    fs::create_directories(root_ / "Icons" / "Photos");
    const char* source = std::getenv("KR_SOURCE_DIR");
    for (const char* name : {"English.ini", "Russian.ini"})
      fs::copy_file(fs::path(source ? source : ".") / "resources" / "Languages" / name, root_ / "Languages" / name);
    const std::pair<const char*, imaging::Rgba> photos[] = {
        {"NA", {128, 128, 128, 255}}, {"Male", {0, 0, 200, 255}}, {"Female", {200, 0, 0, 255}}};
    for (const auto& [kind, colour] : photos)
      for (int side : {64, 128})
        WriteFile(root_ / "Icons" / "Photos" / (std::string(kind) + "-" + std::to_string(side) + ".bmp"),
                  SolidBmp(side, colour));
    tools::WriteSqliteOrganisation(root_ / "org.sqlite", [&](orm::TObjectManager& m) { org = Fill(m); });
    WriteFile(root_ / "Server.ini", "[DB]\nDatabaseType=6\nDatabaseName=" + (root_ / "org.sqlite").string() +
                                        "\n[Config]\nLanguage=" + (root_ / "Languages" / "English.ini").string() +
                                        "\n");
  }
  void TearDown() override {
    t.reset();
    db_ = db::Connection();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  static Org Fill(orm::TObjectManager& m) {
    Org o;
    PasswordCodec codec;
    auto user = [&](const std::string& name, std::optional<std::string> password) {
      TLiteUsersList u;
      u.UserName = name;
      u.UserPassword = std::move(password);
      m.Save(u);
      for (int module = 1; module <= 29; ++module) {
        TLiteUsersAccess a;
        a.UserId = u.Id;
        a.ModuleID = module;
        a.AccessId = 4;  // full access everywhere unless a test lowers it
        m.Save(a);
      }
      return u.Id;
    };
    o.Anna = user("Anna", codec.Encode("anna1"));
    o.Boris = user("Boris", std::nullopt);
    auto element = [&](int parent, int type, const std::string& name, int company, int subdivision = -1) {
      TLiteOrgTree e;
      e.ElementSubdivisionID = subdivision;
      e.ElementParentID = parent;
      e.ElementType = type;
      e.ElementName = name;
      e.ElementCompanyID = company;
      m.Save(e);
      return e.Id;
    };
    o.Company = element(-1, 2, "Acme", -1);
    o.Sales = element(o.Company, 1, "Sales", o.Company);
    o.Support = element(-1, 1, "Support", -1);  // a subdivision outside any company
    o.Manager = element(o.Sales, 0, "Manager", o.Company, o.Sales);
    o.Engineer = element(o.Support, 0, "Engineer", -1, o.Support);
    auto worker = [&](const std::string& name, int gender, int userId) {
      TLiteWorker w;
      w.WorkerName = name;
      w.WorkerGender = gender;
      w.WorkerUserId = userId;
      m.Save(w);
      return w.Id;
    };
    o.AnnaWorker = worker("Anna Petrova", 2, o.Anna);
    o.Ivan = worker("Ivan Sidorov", 1, -1);
    o.Olga = worker("Olga", 0, -1);
    auto post = [&](int workerId, int orgElement) {
      TLiteStaff s;
      s.StaffName = "staff";
      s.OrgElementId = orgElement;
      m.Save(s);
      TLiteWorkerStaff ws;
      ws.WorkerId = workerId;
      ws.StaffId = s.Id;
      ws.WorkerStatus = 0;
      m.Save(ws);
    };
    post(o.AnnaWorker, o.Manager);
    post(o.Ivan, o.Manager);
    post(o.Ivan, o.Engineer);
    return o;
  }

  // A connection of the test's own to the organisation database.
  orm::TObjectManager Db() {
    if (!db_.IsOpen()) db_ = db::Connection::Open(tools::SqliteParams(root_ / "org.sqlite", false));
    return orm::TObjectManager(db_, "SQLite");
  }

  web::AppClasses Classes() const {
    web::AppClasses c;
    auto clock = Clock;
    c.MainModule = [clock] {
      auto m = std::make_unique<TUniMainModule>();
      m->SetMachineClock(clock);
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

  // Signs in through the login page and runs the personal tab's first load.
  TMainForm& SignIn(const std::string& userName = "Anna", const std::string& password = "anna1") {
    t = std::make_unique<web::TestSession>(Classes(), Options());
    t->Start();
    auto& login = t->Form<TLoginForm>();
    const auto& names = login.Box_Users.Items.Lines();
    const int index = static_cast<int>(std::find(names.begin(), names.end(), userName) - names.begin());
    t->Select(login.Box_Users, index);
    t->Change(login.Box_Users);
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
    return ReadFile(root_ / "Icons" / "Photos" / (kind + "-" + std::to_string(side) + ".bmp"));
  }

  const fs::path& Root() const { return root_; }

  std::shared_ptr<datetime::FixedClock> Clock =
      std::make_shared<datetime::FixedClock>(datetime::EncodeDateTime(2026, 3, 7, 10, 30));
  Org org;
  std::unique_ptr<web::TestSession> t;

 private:
  fs::path root_;
  db::Connection db_;
};

}  // namespace pages_test
