// The time and the count of statements run of one reminder run over a synthetic organisation: every user linked to a
// worker with an e-mail contact, two metric triggers and unread messages per user, mailing the SMTP server of
// scripts/servers/smtp-up on loopback.
//
//   reminder_bench --users 1000 [--smtp-port P]   (P defaults to $KR_TEST_SMTP_PORT)
//   reminder_bench --users 1000 --no-mail          (the placeholder sender: everything but the SMTP dialogues)
#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "core/server/ServerModule.h"
#include "platform/datetime/Clock.h"
#include "platform/ini/IniFile.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace fs = std::filesystem;

// Every statement SQLite runs for the run: the first step after a statement is prepared or reset. (Connections
// keep prepared statements and run them again, so preparations alone would undercount.)
static std::atomic<long long> statementsRun{0};
// Serialises every access to `armed`, since the three SQLite wrappers below can be entered from
// whichever threads the backend runs statements on.
static std::mutex armedLock;
// Statements prepared or reset but not yet stepped since then; the first step erases the entry and
// counts it, so the later steps that walk the remaining rows add nothing.
static std::set<void*> armed;

// Resolves `name` in the libsqlite3 already in the process; RTLD_NOLOAD never loads it anew, so if
// nothing has loaded it yet the bench aborts rather than forward a call to nothing.
template <class F>
static F RealSqlite(const char* name) {
  // The backend loads SQLite privately, so the real function is looked up in the library it loaded.
  void* sqlite = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
  void* f = sqlite ? dlsym(sqlite, name) : nullptr;
  if (!f) {
    std::fprintf(stderr, "reminder_bench: SQLite's %s not found\n", name);
    std::abort();
  }
  return reinterpret_cast<F>(f);
}

// Takes the place of SQLite's own function for the backend's calls: forwards to the real one,
// resolved once on first use, then arms the new statement so its first step is counted.
extern "C" int sqlite3_prepare_v2(void* db, const char* sql, int bytes, void** stmt, const char** tail) {
  using Prepare = int (*)(void*, const char*, int, void**, const char**);
  static const Prepare real = RealSqlite<Prepare>("sqlite3_prepare_v2");
  const int rc = real(db, sql, bytes, stmt, tail);
  // A failed preparation, or SQL with no statement in it, leaves `*stmt` null, so nothing is
  // armed.
  if (stmt && *stmt) {
    std::lock_guard<std::mutex> lk(armedLock);
    armed.insert(*stmt);
  }
  return rc;
}
// Re-arms before forwarding, so a kept statement run again after a reset counts once more on its
// next step.
extern "C" int sqlite3_reset(void* stmt) {
  using Reset = int (*)(void*);
  static const Reset real = RealSqlite<Reset>("sqlite3_reset");
  {
    std::lock_guard<std::mutex> lk(armedLock);
    armed.insert(stmt);
  }
  return real(stmt);
}
extern "C" int sqlite3_step(void* stmt) {
  using Step = int (*)(void*);
  static const Step real = RealSqlite<Step>("sqlite3_step");
  {
    std::lock_guard<std::mutex> lk(armedLock);
    // `erase` returns 1 only for an armed statement, so each preparation or reset adds exactly
    // one, however many rows are stepped.
    if (armed.erase(stmt)) ++statementsRun;
  }
  return real(stmt);
}

namespace {

// Returns the value after the first `name` that is followed by another argument; a flag in last
// place falls back to `def`, and a non-numeric value gives 0 through atoi.
int Arg(int argc, char** argv, const std::string& name, int def) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::atoi(argv[i + 1]);
  return def;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Searching again from `at + 1` counts overlapping matches: "aaa" holds "aa" twice. Empty text
  // gives 0.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const char* envPort = std::getenv("KR_TEST_SMTP_PORT");
  const int users = Arg(argc, argv, "--users", 1000);
  const int port = Arg(argc, argv, "--smtp-port", envPort ? std::atoi(envPort) : 0);
  bool mail = true;
  // `mail` stays true only if no argument equals "--no-mail".
  for (int i = 1; i < argc; ++i) mail = mail && std::string(argv[i]) != "--no-mail";
  // Under --no-mail the port may stay 0; with mail, a missing or non-positive port exits with 2
  // before anything is written.
  if (mail && port <= 0) {
    std::cerr << "reminder_bench: no SMTP port (--smtp-port, or KR_TEST_SMTP_PORT from scripts/servers/smtp-up)\n";
    return 2;
  }
  // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer of `tmpl`.
  std::string tmpl = (fs::temp_directory_path() / "kr-reminder-bench-XXXXXX").string();
  const fs::path home = mkdtemp(tmpl.data());
  fs::create_directory(home / "Languages");

  // One fixed instant serves as the synthetic organisation's today and as the module's clock, so
  // the generated triggers and messages fall due against the clock the runs see.
  const datetime::TDateTime now = datetime::EncodeDateTime(2026, 12, 1, 10, 0, 0);
  tools::SyntheticScale scale;
  scale.Workers = users;
  scale.Users = users;
  scale.Functions = users;
  // Integer division: 1000 users give 500 documents, and 1 user gives none.
  scale.Documents = users / 2;
  scale.PhotoPercent = 0;
  scale.Today = datetime::DateOf(now);
  // Generation is timed apart and printed separately, outside both run times.
  const auto g0 = std::chrono::steady_clock::now();
  tools::WriteSqliteOrganisation(home / "org.sqlite",
                                 [&](orm::TObjectManager& m) { tools::FillSyntheticOrganisation(m, scale); });
  const double generated = std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count();

  ini::IniFile(home / "Server.ini").Update([&](ini::IniFile& f) {
    f.WriteInteger("DB", "DatabaseType", 6);
    f.WriteString("DB", "DatabaseName", (home / "org.sqlite").string());
    f.WriteInteger("Mail", "CheckMessages", 1);
    // Without a from address the module keeps the placeholder sender, which is how --no-mail skips
    // the SMTP dialogues.
    if (mail) f.WriteString("Mail", "FromAddress", "portal@korvel.test");
    f.WriteString("Mail", "SMTPHost", "127.0.0.1");
    f.WriteInteger("Mail", "SMTPPort", port);
    f.WriteInteger("Mail", "UseTLS", 1);
    f.WriteInteger("Mail", "SMTPAuthType", 1);
  });

  ServerModuleOptions o;
  o.StartPath = home;
  o.WatchdogRun = [] {};
  o.Log = [](const std::string& m) { std::cerr << m << "\n"; };
  // The clock never advances, so both runs see the same day, and the log file read below has a
  // fixed name.
  o.MachineClock = std::make_shared<datetime::FixedClock>(now);
  // The first run starts with the module; the second finds everything recorded.
  statementsRun = 0;
  const auto t0 = std::chrono::steady_clock::now();
  TUniServerModule module(o);
  while (module.MessagesServerTimer.RunCount() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // `exchange(0)` reads and clears in one step, so the second run counts from zero.
  const long long firstStatements = statementsRun.exchange(0);
  // A missing log file yields an empty string, so every count taken from it is 0.
  auto readLog = [&] {
    std::ifstream in(home / "log" / "server-2026-12-1.html", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string log1 = readLog();
  const bool deleted = Count(log1, "Deleteing Reminders.ini...") > 0;
  const auto t1 = std::chrono::steady_clock::now();
  // The loop below waits for the timer's second completed run.
  module.MessagesServerTimer.Start(true);
  while (module.MessagesServerTimer.RunCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double second = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  const long long secondStatements = statementsRun.exchange(0);
  // A timer still enabled after both runs also decides the exit status: 0 if enabled, 1 if not.
  const bool ok = module.MessagesServerTimer.Enabled();
  // The log holds both runs, so the second run's mails are the whole log's "Done<br>" count minus
  // the first run's.
  const std::size_t mails1 = Count(log1, "Done<br>"), mails2 = Count(readLog(), "Done<br>") - mails1;
  module.Shutdown();

  rusage ru{};
  // ru_maxrss is in KiB on Linux, so dividing by 1024 gives MiB; the peak covers the whole
  // process, generation included.
  getrusage(RUSAGE_SELF, &ru);
  std::printf("users %d%s (organisation written in %.1f s)\n", users, mail ? "" : ", no mail server configured",
              generated);
  std::printf("first run:  %.2f s, %lld statements, %zu mails%s%s\n", first, firstStatements, mails1,
              deleted ? ", Reminders.ini over 50000 bytes and deleted" : "",
              ok ? "" : " (the timer switched off: see the error above)");
  std::printf("second run: %.2f s, %lld statements, %zu mails\n", second, secondStatements, mails2);
  std::printf("peak memory %ld MiB\n", ru.ru_maxrss / 1024);
  // The error_code overload keeps a failed removal from throwing; the exit status still comes from
  // `ok`.
  std::error_code ec;
  fs::remove_all(home, ec);
  return ok ? 0 : 1;
}
