#pragma once
// A portal folder for the session benchmarks (Server.ini on the chosen database, the language files and default
// photos of an assembled portal folder) and browser sessions signed in on its main page, driven in-process in one
// application, as the server holds them.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/session/LoginFrm.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "platform/db/TestServers.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace bench_portal {

namespace fs = std::filesystem;

inline std::string Arg(int argc, char** argv, const std::string& name, const std::string& def) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return def;
}

inline bool Flag(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

inline void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class Portal {
 public:
  // --org FILE.sqlite, or --pg [--workers N] (a synthetic organisation written into a scratch schema of the
  // PostgreSQL test server); --portal DIR (default build/portal) gives Languages/ and Icons/.
  Portal(int argc, char** argv) : pg_(Flag(argc, argv, "--pg")) {
    std::string tmpl = (fs::temp_directory_path() / "kr-sessions-bench-XXXXXX").string();
    home_ = mkdtemp(tmpl.data());
    fs::create_directories(home_ / "temp");
    const fs::path portal = Arg(argc, argv, "--portal", "build/portal");
    for (const char* sub : {"Languages", "Icons"}) {
      fs::create_directories(home_ / sub);
      fs::copy(portal / sub, home_ / sub, fs::copy_options::recursive);
    }
    if (pg_) {
      auto params = db::TestScratchDatabase(db::Provider::PostgreSQL, "kr_sessions_bench");
      if (!params) throw std::runtime_error("no PostgreSQL test server (KR_TEST_PG)");
      {
        db::Connection c = db::Connection::Open(*params);
        orm::TObjectManager m(c, "PostgreSQL");
        tools::CreateOrganisationSchema(m);
        tools::SyntheticScale scale;
        scale.Workers = std::atoi(Arg(argc, argv, "--workers", "2000").c_str());
        scale.Functions = scale.Workers;
        scale.Documents = scale.Workers / 2;
        db::Transaction t(c);
        tools::FillSyntheticOrganisation(m, scale);
        t.Commit();
      }
      db_ = "[DB]\nDatabaseType=5\nServer=" + params->Server + "\nPort=" + std::to_string(params->Port) +
            "\nDatabaseName=" + params->Database + "\nDatabaseUserName=" + params->UserName +
            "\nDBPassword=" + params->Password + "\n";
      SetConnectionIni("");
    } else {
      const std::string org = Arg(argc, argv, "--org", "");
      if (org.empty()) throw std::runtime_error("--org FILE.sqlite or --pg");
      db_ = "[DB]\nDatabaseType=6\nDatabaseName=" + fs::absolute(org).string() + "\n";
    }
    WriteFile(home_ / "Server.ini", db_);
    // One application for every session, as the server holds them; each session a client of its own address.
    web::AppClasses classes{web::MainModuleClass<TUniMainModule>(), web::FormClass<TLoginForm>(),
                            web::FormClass<TMainForm>()};
    web::ServerOptions options;
    options.StartPath = home_;
    options.TempPath = home_ / "temp";
    options.MaxSessions = 0;
    app_ = std::make_unique<web::Application>(std::move(options), std::move(classes));
  }
  ~Portal() {
    app_.reset();  // its sessions end before their folders go
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  Portal(const Portal&) = delete;
  Portal& operator=(const Portal&) = delete;

  bool OnPostgres() const { return pg_; }
  // Connection.ini with these lines in the provider's section (the scratch schema added on PostgreSQL); read by
  // sessions made afterwards.
  void SetConnectionIni(const std::string& lines) {
    if (pg_) WriteFile(home_ / "Connection.ini", "[PostgreSQL]\nSchema=kr_sessions_bench\n" + lines);
    else WriteFile(home_ / "Connection.ini", "[SQLite]\n" + lines);
  }

  // A new session signed in as the `n`-th user of the login list (in turn), on the main page after the personal
  // tab's first load. Drop the sessions before the portal.
  std::unique_ptr<web::TestSession> SignIn(std::size_t n) const {
    auto t = std::make_unique<web::TestSession>(*app_, ClientAddress(n));
    t->Start();
    auto& login = t->Form<TLoginForm>();
    const std::size_t users = login.Box_Users.Items.Lines().size();
    if (users == 0) throw std::runtime_error("the login page lists no users");
    t->Select(login.Box_Users, static_cast<int>(n % users));
    t->Change(login.Box_Users);
    t->Type(login.Password, "demo");
    t->Click(login.Button_Login);
    auto* main = t->Find<TMainForm>();
    if (!main) throw std::runtime_error("a sign-in did not reach the main page: " + t->LastAnswer().substr(0, 300));
    t->Tick(main->LoadPersonalTimer);
    return t;
  }

 private:
  static std::string ClientAddress(std::size_t n) {
    return "10." + std::to_string(n >> 16 & 255) + "." + std::to_string(n >> 8 & 255) + "." + std::to_string(n & 255);
  }

  bool pg_;
  fs::path home_;
  std::string db_;
  std::unique_ptr<web::Application> app_;
};

}  // namespace bench_portal
