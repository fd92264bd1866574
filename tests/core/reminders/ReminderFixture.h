#pragma once
// A start folder with Server.ini, the Languages folder and a SQLite organisation database of the server's ten
// tables, a set clock, and a server module whose reminder runs the test starts and waits for.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/entities/Entities.h"
#include "core/server/ServerModule.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/DateTime.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/orm/ObjectManager.h"
#include "platform/orm/SQLGeneratorRegister.h"
#include "platform/orm/SchemaGenerator.h"
#include "tests/support/TempFolder.h"

namespace remindertest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 7 March 2026, 10:00:00: the machine's time and, on SQLite, the database's.
inline datetime::TDateTime RunTime() { return datetime::EncodeDateTime(2026, 3, 7, 10, 0, 0); }
inline datetime::TDateTime Today() { return datetime::EncodeDate(2026, 3, 7); }

class ReminderFixture : public ::testing::Test {
 public:
  void SetUp() override {
    fs::create_directory(home / "Languages");
    clock->Set(RunTime());
    db::ConnectionParams p;
    p.ProviderName = "SQLite";
    p.Database = DatabaseFile().string();
    p.Options["ForceCreateDatabase"] = "True";
    org = db::Connection::Open(p);
    std::vector<const orm::TableInfo*> tables;
    TServerModel::ForEach([&]<class E>() { tables.push_back(&orm::MappingOf<E>()); });
    orm::CreateTables(org, *orm::TSQLGeneratorRegister::Instance().GetGenerator("SQLite"), tables);
    ini::IniFile ini(home / "Server.ini");
    ini.Update([&](ini::IniFile& f) {
      f.WriteInteger("DB", "DatabaseType", 6);
      f.WriteString("DB", "DatabaseName", DatabaseFile().string());
      f.WriteInteger("Mail", "CheckMessages", 1);
      f.WriteInteger("Mail", "CheckMessagesMinutes", 3600000);
    });
  }

  fs::path DatabaseFile() const { return home / "org.sqlite"; }
  fs::path LogFile(const std::string& date = "2026-3-7") const { return home / "log" / ("server-" + date + ".html"); }
  std::string DailyLog(const std::string& date = "2026-3-7") const { return home.Read("log/server-" + date + ".html"); }

  void SetIni(const std::string& section, const std::string& key, const std::string& value) {
    ini::IniFile(home / "Server.ini").WriteString(section, key, value);
  }
  // Mail to an SMTP server in the clear, without a login.
  void MailTo(int port, const std::string& from = "portal@korvel.test") {
    SetIni("Mail", "FromAddress", from);
    SetIni("Mail", "SMTPHost", "127.0.0.1");
    SetIni("Mail", "SMTPPort", std::to_string(port));
    SetIni("Mail", "UseTLS", "1");
    SetIni("Mail", "SMTPAuthType", "1");
  }

  // ---- rows ----
  template <class E>
  int Put(E e) {
    orm::TObjectManager m(org, "SQLite");
    m.Save(e);
    return e.Id;
  }
  int User(const std::string& name) {
    TLiteUsersList u;
    u.UserName = name;
    return Put(u);
  }
  // A worker linked to the user, with these e-mail contacts (and a phone, which is never mailed).
  int Worker(int userId, const std::vector<std::string>& emails) {
    TLiteWorker w;
    w.WorkerName = "Worker of " + std::to_string(userId);
    w.WorkerUserId = userId;
    const int id = Put(w);
    Put(TLiteWorkerContact{0, id, 0, "+1 555 0100", std::nullopt});
    for (const auto& e : emails) Put(TLiteWorkerContact{0, id, 2, e, std::nullopt});
    return id;
  }
  int Message(int toUserId, datetime::TDateTime at, bool read = false) {
    TLiteMessages m;
    m.FromUserId = 999;
    m.ToUserId = toUserId;
    m.ToMessageRead = read;
    m.MessageName = "hello";
    m.ActionDateTime = at;
    return Put(m);
  }
  int Metric(int type = 49) { return Put(TLiteUserFields{0, "Metric", 3, type, std::nullopt, 1}); }
  // A daily trigger from a week ago at 09:30 that stays open `delayDays` days.
  TLiteUserFieldMetricTrigger Daily(int userId, int metricId, int delayDays, int elementId = 40) {
    TLiteUserFieldMetricTrigger t;
    t.TriggerType = 0;
    t.TriggerStartDate = datetime::IncDay(Today(), -7) + datetime::EncodeTime(9, 30, 0);
    t.TriggerEndDate = datetime::IncDay(Today(), 365);
    t.UserFieldId = metricId;
    t.UserFieldObject = 3;
    t.ElementId = elementId;
    t.UserId = userId;
    t.AllowedDelayDays = delayDays;
    t.Id = Put(t);
    return t;
  }

  // ---- the module ----
  ServerModuleOptions Options() {
    ServerModuleOptions o;
    o.StartPath = home.path();
    o.Version = {3, 0, 0, 1};
    o.WatchdogRun = [] {};
    o.Log = [this](const std::string& m) {
      std::lock_guard<std::mutex> lk(logLock);
      errorLog += m + "\n";
    };
    o.MachineClock = clock;
    return o;
  }
  std::string ErrorLog() {
    std::lock_guard<std::mutex> lk(logLock);
    return errorLog;
  }
  // Starts the module, whose first run starts at once, and waits until it has ended.
  std::unique_ptr<TUniServerModule> Start(ServerModuleOptions options) {
    auto m = std::make_unique<TUniServerModule>(std::move(options));
    WaitForRuns(*m, 1);
    return m;
  }
  std::unique_ptr<TUniServerModule> Start() { return Start(Options()); }
  // One more run, now.
  static void RunAgain(TUniServerModule& m) {
    const auto before = m.MessagesServerTimer.RunCount();
    m.MessagesServerTimer.Start(/*runAtOnce=*/true);
    WaitForRuns(m, before + 1);
  }
  static void WaitForRuns(TUniServerModule& m, std::uint64_t runs) {
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (m.MessagesServerTimer.RunCount() < runs) {
      ASSERT_LT(std::chrono::steady_clock::now(), end) << "the reminder run did not end";
      std::this_thread::sleep_for(2ms);
    }
  }

  std::optional<std::string> Reminded(const std::string& section, const std::string& key) const {
    return ini::IniFile(home / "Reminders.ini").Find(section, key);
  }

  TempFolder home;
  std::shared_ptr<datetime::FixedClock> clock = std::make_shared<datetime::FixedClock>();
  db::Connection org;
  std::mutex logLock;
  std::string errorLog;
};

// The lines of a daily log (after its byte-order mark), each without its CRLF.
inline std::vector<std::string> LogLines(const std::string& file) {
  std::vector<std::string> lines;
  std::string s = file.substr(0, 3) == "\xEF\xBB\xBF" ? file.substr(3) : file;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find("\r\n", start);
    if (end == std::string::npos) end = s.size();
    lines.push_back(s.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace remindertest
