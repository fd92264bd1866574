// sessions_bench: the resident memory of the server process and its physical database connections with 0, 100
// and 1,000 idle browser sessions, each signed in through the login page and standing on the main page after the
// personal tab's first load (the portal's own session module, login page and main page, driven in-process).
//
//   sessions_bench --org FILE.sqlite [--portal DIR] [--sessions 0,100,1000]
//   sessions_bench --pg [--workers 2000] [--portal DIR] [--sessions ...]
//                        (the test server of scripts/servers/postgres-up: KR_TEST_PG, ...; a synthetic
//                         organisation is written into a scratch schema first)
//
// The users are the organisation's, password "demo" (tools/kr_synthetic_org), taken in turn. --portal names the
// assembled portal folder whose Languages/ and Icons/ are copied (default build/portal).
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Entities.h"
#include "core/LoginFrm.h"
#include "core/MainModule.h"
#include "pages/Main.h"
#include "platform/db/TestServers.h"
#include "platform/orm/ObjectManager.h"
#include "platform/web/TestSession.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace fs = std::filesystem;

namespace {

std::string Arg(int argc, char** argv, const std::string& name, const std::string& def) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return def;
}

bool Flag(int argc, char** argv, const std::string& name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

long RssKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

}  // namespace

int main(int argc, char** argv) {
  const bool pg = Flag(argc, argv, "--pg");
  std::vector<int> counts;
  {
    std::stringstream list(Arg(argc, argv, "--sessions", "0,100,1000"));
    for (std::string n; std::getline(list, n, ',');) counts.push_back(std::atoi(n.c_str()));
  }
  std::string tmpl = (fs::temp_directory_path() / "kr-sessions-bench-XXXXXX").string();
  const fs::path home = mkdtemp(tmpl.data());
  fs::create_directories(home / "temp");
  // The language files and default photos of an assembled portal folder.
  const fs::path portal = Arg(argc, argv, "--portal", "build/portal");
  for (const char* sub : {"Languages", "Icons"}) {
    fs::create_directories(home / sub);
    fs::copy(portal / sub, home / sub, fs::copy_options::recursive);
  }

  try {
    std::string db;
    if (pg) {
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
      db = "[DB]\nDatabaseType=5\nServer=" + params->Server + "\nPort=" + std::to_string(params->Port) +
           "\nDatabaseName=" + params->Database + "\nDatabaseUserName=" + params->UserName +
           "\nDBPassword=" + params->Password + "\n";
      WriteFile(home / "Connection.ini", "[PostgreSQL]\nSchema=kr_sessions_bench\n");
    } else {
      const std::string org = Arg(argc, argv, "--org", "");
      if (org.empty()) throw std::runtime_error("--org FILE.sqlite or --pg");
      db = "[DB]\nDatabaseType=6\nDatabaseName=" + fs::absolute(org).string() + "\n";
    }
    WriteFile(home / "Server.ini", db);

    web::AppClasses classes;
    classes.MainModule = [] { return std::unique_ptr<web::TUniGUIMainModule>(std::make_unique<TUniMainModule>()); };
    classes.LoginForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TLoginForm>(); };
    classes.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TMainForm>(); };
    web::ServerOptions options;
    options.StartPath = home;
    options.TempPath = home / "temp";

    std::vector<std::unique_ptr<web::TestSession>> sessions;
    const long base = RssKiB();
    std::printf("%s, %s\n", pg ? "PostgreSQL" : "SQLite", pg ? "synthetic organisation in a scratch schema" : "");
    std::printf("%10s %12s %12s %16s %14s\n", "sessions", "RSS MiB", "x 0 sessions", "per session KiB",
                "connections");
    std::size_t next = 0, userCount = 0;
    double signInMs = 0;
    for (int target : counts) {
      while (static_cast<int>(sessions.size()) < target) {
        const auto t0 = std::chrono::steady_clock::now();
        auto t = std::make_unique<web::TestSession>(classes, options);
        t->Start();
        auto& login = t->Form<TLoginForm>();
        userCount = login.Box_Users.Items.Lines().size();
        if (userCount == 0) throw std::runtime_error("the login page lists no users");
        t->Select(login.Box_Users, static_cast<int>(next++ % userCount));
        t->Change(login.Box_Users);
        t->Type(login.Password, "demo");
        t->Click(login.Button_Login);
        auto* main = t->Find<TMainForm>();
        if (!main) throw std::runtime_error("a sign-in did not reach the main page: " + t->LastAnswer().substr(0, 300));
        t->Tick(main->LoadPersonalTimer);
        signInMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        sessions.push_back(std::move(t));
      }
      malloc_trim(0);
      const long rss = RssKiB();
      const auto& pool = SessionConnections();
      std::printf("%10d %12.1f %12.2f %16.1f %8zu (%zu in use)\n", target, rss / 1024.0,
                  static_cast<double>(rss) / static_cast<double>(base),
                  target ? static_cast<double>(rss - base) / target : 0.0, pool.IdleCount() + pool.InUseCount(),
                  pool.InUseCount());
    }
    if (!sessions.empty())
      std::printf("sign-in and personal tab: %.1f ms per session on average (%zu users listed)\n",
                  signInMs / static_cast<double>(sessions.size()), userCount);
    sessions.clear();
  } catch (const std::exception& e) {
    std::cerr << "sessions_bench: " << e.what() << "\n";
    return 1;
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return 0;
}
