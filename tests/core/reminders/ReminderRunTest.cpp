// The reminder run without a mail server: the placeholder sender, an unreachable SMTP server, a database that
// is down, the daily log and Reminders.ini.
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>

#include "core/reminders/ReminderFiles.h"
#include "core/settings/ServerSettings.h"
#include "platform/ini/AtomicFile.h"
#include "tests/core/reminders/ReminderFixture.h"
#include "tests/support/StallingSmtpServer.h"

using namespace remindertest;
using datetime::EncodeDateTime;
using datetime::IncDay;

namespace {

int ClosedPort() {
  Poco::Net::ServerSocket s(Poco::Net::SocketAddress("127.0.0.1", 0));
  return s.address().port();  // nothing listens once it is closed
}

const std::string kStarted = "<strong>07.03.2026 10:00:00</strong> - Messages Timer Started<br>";
const std::string kFinished = "<strong>07.03.2026 10:00:00</strong> - Messages Timer Finished!<br><br><br>";

// ---- files ----

TEST(DailyLog, NewFileHasTheMarkAndEveryLineEndsInCrLf) {
  TempFolder home;
  {
    TDailyLog log(home / "log" / "server-2026-3-7.html");  // the folder is created
    EXPECT_EQ(home.Read("log/server-2026-3-7.html"), "\xEF\xBB\xBF");
    log.Save("one");
    log.Add("two");  // waits for the next save
    EXPECT_EQ(home.Read("log/server-2026-3-7.html"), "\xEF\xBB\xBFone\r\n");
    log.Save("three");
  }
  {
    TDailyLog again(home / "log" / "server-2026-3-7.html");
    again.Save("four");
  }
  EXPECT_EQ(home.Read("log/server-2026-3-7.html"), "\xEF\xBB\xBFone\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST(DailyLog, FileOfAnotherFormIsRewrittenAsASaveWouldWriteIt) {
  TempFolder home;
  fs::create_directory(home / "log");
  home.Write("log/a.html", "first\nsecond\rthird\r\nlast without end");
  TDailyLog(home / "log" / "a.html").Save("new");
  EXPECT_EQ(home.Read("log/a.html"), "\xEF\xBB\xBF" "first\r\nsecond\r\nthird\r\nlast without end\r\nnew\r\n");
}

TEST(DailyLog, FolderThatCannotBeMadeIsAnError) {
  TempFolder home;
  home.Write("log", "a file where the folder should be");
  EXPECT_THROW(TDailyLog(home / "log" / "server-2026-3-7.html"), DailyLogError);
}

TEST(DailyLog, LogTextIsEscapedOneLineAndWithoutSecrets) {
  const std::vector<std::string> secrets{"S3cret-pw", "ab"};
  EXPECT_EQ(LogText("<b>x</b> & \"y\" 'z'"), "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot; &#39;z&#39;");
  EXPECT_EQ(LogText("535 bad\r\nline", secrets), "535 bad  line");
  EXPECT_EQ(LogText("user tester:S3cret-pw refused S3cret-pw", secrets), "user tester:******** refused ********");
  EXPECT_EQ(LogText("ab is too short to hide", secrets), "ab is too short to hide");
}

TEST(RemindersFile, RecordsAreFoundAgainWithoutRegardToCase) {
  TempFolder home;
  const fs::path file = home / "Reminders.ini";
  {
    TRemindersFile r(file);
    EXPECT_FALSE(r.IsRecorded("Messages", "7"));
    const std::vector<std::string> keys{"7", "8"};
    r.Record("Messages", keys, "Reminded on 07.03.2026 10:00:00");
    const std::vector<std::string> slot{"07.03.2026-09:30:00-5-12-3-40"};
    r.Record("Indicators", slot, "Reminded on 07.03.2026");
    r.Record("Messages", std::vector<std::string>{"9"}, "Reminded on 07.03.2026");
    EXPECT_TRUE(r.IsRecorded("messages", "8"));
  }
  const std::string text = home.Read("Reminders.ini");
  // [Messages] moved behind [Indicators] so that its next records append.
  EXPECT_EQ(text,
            "[Indicators]\n07.03.2026-09:30:00-5-12-3-40=Reminded on 07.03.2026\n\n"
            "[Messages]\n7=Reminded on 07.03.2026 10:00:00\n8=Reminded on 07.03.2026 10:00:00\n"
            "9=Reminded on 07.03.2026\n");
  TRemindersFile again(file);
  EXPECT_TRUE(again.IsRecorded("MESSAGES", "9"));
  EXPECT_TRUE(again.IsRecorded("Indicators", "07.03.2026-09:30:00-5-12-3-40"));
  EXPECT_FALSE(again.IsRecorded("Indicators", "7"));
  ini::IniFile ini(file);
  EXPECT_EQ(ini.ReadString("Messages", "7", ""), "Reminded on 07.03.2026 10:00:00");
}

TEST(RemindersFile, EmptyValuesAreNotRecordedAndAreOverwrittenInPlace) {
  TempFolder home;
  home.Write("Reminders.ini", "; kept\r\n[Messages]\r\n5=\r\n6=\"\"\r\n7='x'\r\nnoise without equals\r\n[Other]\r\na=1\r\n");
  TRemindersFile r(home / "Reminders.ini");
  EXPECT_FALSE(r.IsRecorded("Messages", "5"));
  EXPECT_FALSE(r.IsRecorded("Messages", "6"));
  EXPECT_TRUE(r.IsRecorded("Messages", "7"));
  r.Record("Messages", std::vector<std::string>{"5", "10"}, "Reminded on 07.03.2026");
  EXPECT_EQ(home.Read("Reminders.ini"),
            "; kept\r\n[Other]\r\na=1\r\n\r\n[Messages]\r\n5=Reminded on 07.03.2026\r\n6=\"\"\r\n7='x'\r\n"
            "noise without equals\r\n10=Reminded on 07.03.2026\r\n");
  EXPECT_TRUE(TRemindersFile(home / "Reminders.ini").IsRecorded("Messages", "5"));
}

TEST(RemindersFile, GarbageIsKeptAndAFileThatCannotBeReadIsAnError) {
  TempFolder home;
  home.Write("Reminders.ini", std::string("\xFF\xFE\x00garbage\x01\x02[Messages\n=\n\x80\x81", 20));
  TRemindersFile r(home / "Reminders.ini");
  r.Record("Messages", std::vector<std::string>{"1"}, "Reminded on 07.03.2026");
  EXPECT_TRUE(TRemindersFile(home / "Reminders.ini").IsRecorded("Messages", "1"));

  fs::create_directory(home / "dir" );
  fs::create_directory(home / "dir" / "Reminders.ini");
  EXPECT_THROW(TRemindersFile(home / "dir" / "Reminders.ini"), ini::IniError);
}

// A link planted as the daily log or as Reminders.ini (to Server.ini here) is refused, whether the file is new,
// rewritten or appended to, and Server.ini keeps its bytes.
TEST(RemindersFile, ALinkAsTheLogOrTheRecordIsRefusedAndItsTargetKept) {
  TempFolder home;
  home.Write("Server.ini", "[Server]\nPort=8080\n");
  fs::create_directories(home / "log");
  fs::create_symlink(home / "Server.ini", home / "log" / "server-2026-3-7.html");
  EXPECT_THROW(TDailyLog(home / "log" / "server-2026-3-7.html"), DailyLogError);
  fs::create_symlink(home / "Server.ini", home / "Reminders.ini");
  TRemindersFile r(home / "Reminders.ini");
  EXPECT_THROW(r.Record("Messages", std::vector<std::string>{"1"}, "Reminded on 07.03.2026"), ini::IniError);
  EXPECT_THROW(r.Record("Server", std::vector<std::string>{"Port"}, "1"), ini::IniError);  // the rewrite
  EXPECT_EQ(home.Read("Server.ini"), "[Server]\nPort=8080\n");
}

TEST(RemindersFile, SlotKeysAndFileSizes) {
  const auto f = ServerFormatSettings();
  EXPECT_EQ(SlotReminderKey(EncodeDateTime(2026, 3, 7, 9, 30), 5, 12, 3, 40, f), "07.03.2026-09:30:00-5-12-3-40");
  EXPECT_EQ(SlotReminderKey(EncodeDateTime(2026, 3, 7), 5, 12, 3, -1, f), "07.03.2026-00:00:00-5-12-3--1");
  TempFolder home;
  EXPECT_EQ(FileSizeOf(home / "missing"), -1);
  home.Write("f", std::string(50001, 'x'));
  EXPECT_EQ(FileSizeOf(home / "f"), 50001);
}

// ---- runs ----

using ReminderRun = ReminderFixture;

// A user with three unread messages of the window and some outside it, and a daily trigger open two days.
struct Org {
  int user = 0, metric = 0;
  std::vector<int> counted;
};

Org Organisation(ReminderFixture& f) {
  Org o;
  o.user = f.User("ivanov");
  f.Worker(o.user, {});  // no e-mail contact
  const auto today = Today();
  o.counted.push_back(f.Message(o.user, IncDay(today, -1) + 0.25));
  o.counted.push_back(f.Message(o.user, IncDay(today, -30)));   // the first moment of the window
  o.counted.push_back(f.Message(o.user, IncDay(today, 2)));     // the midnight that ends it
  f.Message(o.user, IncDay(today, -30) - 1.0 / 86400);          // a second too old
  f.Message(o.user, IncDay(today, 2) + 1.0 / 86400);            // a second too late
  f.Message(o.user, IncDay(today, -1), /*read=*/true);
  f.Message(o.user + 1, IncDay(today, -1));                     // someone else's
  o.metric = f.Metric();
  f.Daily(o.user, o.metric, 2);
  return o;
}

TEST_F(ReminderRun, PlaceholderSenderCountsRecordsAndLogsEveryLineInOrder) {
  const Org o = Organisation(*this);
  auto m = Start();
  EXPECT_TRUE(m->MessagesServerTimer.Enabled()) << ErrorLog();
  const std::string u = std::to_string(o.user);
  const std::vector<std::string> first = {
      kStarted,
      "<strong>No Mail Server configured</strong><br>",
      "Connecting to Database...",
      "<strong>Connected Successfully!</strong><br>",
      "Checking new messages...<br>",
      "Sending email to UserId=" + u + "...",
      "Done<br>",
      "Messages check complete<br>",
      "Checking new indicators...<br>",
      "Sending email to UserId=" + u + "...",
      "Done<br>",
      "Indicators check complete<br>",
      kFinished,
  };
  EXPECT_EQ(LogLines(DailyLog()), first);
  for (int id : o.counted) EXPECT_EQ(Reminded("Messages", std::to_string(id)), "Reminded on 07.03.2026 10:00:00");
  EXPECT_EQ(ini::IniFile(home / "Reminders.ini").ReadSection("Messages").size(), 3u);
  const std::string tail = "-09:30:00-" + u + "-" + std::to_string(o.metric) + "-3-40";
  for (const char* day : {"07.03.2026", "06.03.2026", "05.03.2026"})
    EXPECT_TRUE(Reminded("Indicators", day + tail)) << day;
  EXPECT_EQ(ini::IniFile(home / "Reminders.ini").ReadSection("Indicators").size(), 3u);

  // Nothing new: the same run reminds of nothing, and its lines follow the first run's in the same file.
  RunAgain(*m);
  std::vector<std::string> both = first;
  for (const auto& l : {kStarted, std::string("<strong>No Mail Server configured</strong><br>"),
                        std::string("Connecting to Database..."),
                        std::string("<strong>Connected Successfully!</strong><br>"),
                        std::string("Checking new messages...<br>"), std::string("Messages check complete<br>"),
                        std::string("Checking new indicators...<br>"), std::string("Indicators check complete<br>"),
                        kFinished})
    both.push_back(l);
  EXPECT_EQ(LogLines(DailyLog()), both);
  EXPECT_EQ(DailyLog().rfind("\xEF\xBB\xBF"), 0u);

  // The next day only the new day's slot is due (and the message a second after the old window's end); its
  // lines go into the next day's file.
  clock->Set(RunTime() + 1);
  RunAgain(*m);
  const auto next = LogLines(DailyLog("2026-3-8"));
  ASSERT_EQ(next.size(), 13u);
  EXPECT_EQ(next[5], "Sending email to UserId=" + u + "...");
  EXPECT_EQ(next[8], "Checking new indicators...<br>");
  EXPECT_EQ(next[9], "Sending email to UserId=" + u + "...");
  EXPECT_EQ(ini::IniFile(home / "Reminders.ini").ReadSection("Messages").size(), 4u);
  EXPECT_TRUE(Reminded("Indicators", "08.03.2026" + tail));
  EXPECT_EQ(ini::IniFile(home / "Reminders.ini").ReadSection("Indicators").size(), 4u);
}

TEST_F(ReminderRun, FilledSlotsAndNegativeDelaysAreNotDue) {
  const int user = User("petrov");
  const int metric = Metric(49);
  const auto t = Daily(user, metric, 2);
  Daily(user, metric, -1, 41);
  // Yesterday's value, stored to the second; the day before, one second off, does not count.
  Put(TLiteUserFieldMetricDataString{0, IncDay(Today(), -1) + datetime::EncodeTime(9, 30, 0), user, "x", metric, 3, 40});
  Put(TLiteUserFieldMetricDataString{0, IncDay(Today(), -2) + datetime::EncodeTime(9, 30, 1), user, "y", metric, 3, 40});
  Start();
  const auto r = ini::IniFile(home / "Reminders.ini").ReadSection("Indicators");
  const std::string tail = "-09:30:00-" + std::to_string(user) + "-" + std::to_string(metric) + "-3-40";
  EXPECT_EQ(r, (std::vector<std::string>{"07.03.2026" + tail, "05.03.2026" + tail}));
  (void)t;
}

// A delay of two billion days walks only the trigger's own days: its week so far, each slot once.
TEST_F(ReminderRun, ADelayOfBillionsOfDaysRemindsOfTheTriggersDaysOnly) {
  const int user = User("petrov");
  const int metric = Metric(49);
  Daily(user, metric, INT_MAX);
  Start();
  const auto r = ini::IniFile(home / "Reminders.ini").ReadSection("Indicators");
  EXPECT_EQ(r.size(), 8u);  // today and the seven days since the start
}

// With the mail check failed the run counts, records and logs as it would have mailed: its items are not
// reminded of again.
TEST_F(ReminderRun, UnreachableMailServerRecordsWhatTheRunCounted) {
  const int withMail = User("a");
  Worker(withMail, {"a@example.test"});
  const int withoutMail = User("b");
  Worker(withoutMail, {});
  const int m1 = Message(withMail, RunTime() - 1);
  const int m2 = Message(withoutMail, RunTime() - 1);
  const int noWorker = User("c");  // no worker at all: no address either
  const int m3 = Message(noWorker, RunTime() - 1);
  MailTo(ClosedPort());
  auto m = Start();
  const auto lines = LogLines(DailyLog());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[1], "Checking Mail Server...<br>");
  EXPECT_EQ(lines[2].rfind("<strong>Mail Server Error</strong> ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find("127.0.0.1"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3], "Connecting to Database...");
  EXPECT_TRUE(Reminded("Messages", std::to_string(m1)));
  EXPECT_TRUE(Reminded("Messages", std::to_string(m2)));
  EXPECT_TRUE(Reminded("Messages", std::to_string(m3)));
  EXPECT_TRUE(m->MessagesServerTimer.Enabled());
}

// A stop while the mail server hangs at the second mail: the module ends within seconds, the first mail's record
// stays, the second's message is not recorded, and the log says why the run ended.
TEST_F(ReminderRun, StopDuringAHangingMailKeepsWhatWasRecordedAndNothingMore) {
  const int a = User("a");
  Worker(a, {"a@example.test"});
  const int mailed = Message(a, RunTime() - 1);
  const int b = User("b");
  Worker(b, {"b@example.test"});
  const int hanging = Message(b, RunTime() - 1);
  StallingSmtpServer smtp(/*answeredMails=*/1);
  MailTo(smtp.Port());
  auto m = std::make_unique<TUniServerModule>(Options());
  ASSERT_TRUE(smtp.WaitUntilStalled(20s)) << ErrorLog();
  const auto stop = std::chrono::steady_clock::now();
  m.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - stop, 5s);
  EXPECT_TRUE(Reminded("Messages", std::to_string(mailed)));
  EXPECT_FALSE(Reminded("Messages", std::to_string(hanging)));
  EXPECT_NE(ErrorLog().find("TUniThreadTimer.OnTimer (MessagesServerTimer)"), std::string::npos) << ErrorLog();
  EXPECT_NE(ErrorLog().find("cancelled"), std::string::npos) << ErrorLog();
}

TEST_F(ReminderRun, DatabaseThatIsDownIsLoggedAndTheNextRunTriesAgain) {
  home.Write("Reminders.ini", "[Messages]\n1=Reminded on 01.03.2026\n");
  SetIni("DB", "DatabaseType", "5");
  SetIni("DB", "Server", "127.0.0.1");
  SetIni("DB", "Port", std::to_string(ClosedPort()));
  SetIni("DB", "DatabaseName", "kr");
  SetIni("DB", "DatabaseUserName", "kr");
  SetIni("DB", "DBPassword", "Db-Secret-1");
  auto m = Start();
  const auto lines = LogLines(DailyLog());
  ASSERT_EQ(lines.size(), 5u) << DailyLog();
  EXPECT_EQ(lines[2], "Connecting to Database...");
  EXPECT_EQ(lines[3].rfind("<strong>Failed to connect to Database </strong> ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[3].find("Db-Secret-1"), std::string::npos);
  EXPECT_EQ(lines[4], kFinished);
  EXPECT_EQ(home.Read("Reminders.ini"), "[Messages]\n1=Reminded on 01.03.2026\n");
  EXPECT_TRUE(m->MessagesServerTimer.Enabled());

  // Back to the SQLite database: the next run connects.
  SetIni("DB", "DatabaseType", "6");
  SetIni("DB", "DatabaseName", DatabaseFile().string());
  RunAgain(*m);
  EXPECT_NE(DailyLog().find("<strong>Connected Successfully!</strong><br>"), std::string::npos);
}

// [DB] DatabaseType picks the connection's provider (and so the Connection.ini section completed for it) and the
// object managers' dialect. None of these servers is here: each run only fails to connect.
TEST_F(ReminderRun, DatabaseTypeGivesTheProviderAndTheDialect) {
  const struct {
    const char* type;
    const char* provider;
    const char* dialect;
  } cases[] = {
      {"0", "DB2", "DB2"},
      {"1", "InterBase", "Interbase"},
      {"2", "MySQL", "MySQL"},
      {"3", "SQL Server", "MSSQL"},
      {"4", "Oracle", "Oracle12"},
  };
  SetIni("DB", "Server", "127.0.0.1");
  SetIni("DB", "Port", std::to_string(ClosedPort()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    home.Write("Connection.ini", "");
    SetIni("DB", "DatabaseType", c.type);
    SetIni("DB", "DatabaseName", (home / "none").string());
    auto m = Start();
    EXPECT_EQ(m->ServerDialect, c.dialect);
    EXPECT_EQ(ini::IniFile(home / "Connection.ini").ReadSections(), std::vector<std::string>{c.provider});
    EXPECT_NE(DailyLog().find("<strong>Failed to connect to Database </strong>"), std::string::npos);
  }
}

// Connection.ini's section of the provider is completed and its values reach the connection; without the file
// nothing is written.
TEST_F(ReminderRun, ConnectionIniIsCompletedAndApplied) {
  Start();
  EXPECT_FALSE(fs::exists(home / "Connection.ini"));

  home.Write("Connection.ini", "[SQLite]\nJournalMode=jmWAL\n");
  Start();
  const ini::IniFile options(home / "Connection.ini");
  EXPECT_EQ(options.ReadString("SQLite", "JournalMode", ""), "jmWAL");
  EXPECT_EQ(options.ReadString("SQLite", "BusyTimeout", ""), "5000");  // completed with the defaults
  // The journal mode stays in the database file once a connection has set it.
  org.Close();
  db::ConnectionParams p;
  p.ProviderName = "SQLite";
  p.Database = DatabaseFile().string();
  auto again = db::Connection::Open(p);
  const auto mode = again.QueryValue("PRAGMA journal_mode");
  ASSERT_TRUE(mode);
  EXPECT_EQ(db::AsText(*mode), "wal");
}

TEST_F(ReminderRun, DatabaseOpeningFailuresAreEscapedInTheLog) {
  struct Case {
    const char* type;
    const char* name;
    const char* expect;
  } cases[] = {
      {"9", "x", "DatabaseType 9"},
      {"6", "missing <b>&amp;.sqlite", "missing &lt;b&gt;&amp;amp;.sqlite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    fs::remove_all(home / "log");
    SetIni("DB", "DatabaseType", c.type);
    SetIni("DB", "DatabaseName", (home / c.name).string());
    Start();
    const auto lines = LogLines(DailyLog());
    ASSERT_EQ(lines.size(), 5u) << DailyLog();
    EXPECT_NE(lines[3].find(c.expect), std::string::npos) << lines[3];
  }
}

TEST_F(ReminderRun, RemindersFileOverTheLimitIsDeletedAtTheEnd) {
  for (std::size_t size : {50000u, 50001u}) {
    SCOPED_TRACE(size);
    fs::remove_all(home / "log");
    std::string text = "[Messages]\n";
    text += std::string(size - text.size() - 1, 'x') + "\n";
    home.Write("Reminders.ini", text);
    Start();
    const auto lines = LogLines(DailyLog());
    ASSERT_GE(lines.size(), 2u);
    if (size == 50000) {
      EXPECT_EQ(lines.back(), kFinished);
      EXPECT_EQ(FileSizeOf(home / "Reminders.ini"), 50000);
    } else {
      ASSERT_GE(lines.size(), 3u);
      EXPECT_EQ(lines[lines.size() - 3], kFinished);
      EXPECT_EQ(lines[lines.size() - 2], "Deleteing Reminders.ini...");
      EXPECT_EQ(lines.back(), "Done.<br><br><br>");
      EXPECT_FALSE(fs::exists(home / "Reminders.ini"));
    }
  }
}

TEST_F(ReminderRun, DeletedRemindersFileRemindsAgain) {
  const Org o = Organisation(*this);
  auto m = Start();
  fs::remove(home / "Reminders.ini");
  RunAgain(*m);
  const std::string log = DailyLog();
  std::size_t sends = 0;
  for (std::size_t at = log.find("Sending email"); at != std::string::npos; at = log.find("Sending email", at + 1))
    ++sends;
  EXPECT_EQ(sends, 4u);
  (void)o;
}

TEST_F(ReminderRun, CorruptRemindersFileIsReadAsFarAsItGoesAndKept) {
  const Org o = Organisation(*this);
  const std::string garbage("\x80\x81garbage\x01[Messages\n=broken\n", 27);
  home.Write("Reminders.ini", garbage);
  auto m = Start();
  EXPECT_TRUE(m->MessagesServerTimer.Enabled()) << ErrorLog();
  for (int id : o.counted) EXPECT_TRUE(Reminded("Messages", std::to_string(id)));
  EXPECT_NE(home.Read("Reminders.ini").find("garbage"), std::string::npos);
  RunAgain(*m);
  const std::string log = DailyLog();
  EXPECT_EQ(log.find("Sending email", log.find(kFinished)), std::string::npos);  // nothing twice
}

TEST_F(ReminderRun, RemindersFileThatCannotBeReadEndsTheRunAndSwitchesTheTimerOff) {
  Organisation(*this);
  fs::create_directory(home / "Reminders.ini");
  auto m = Start();
  const auto lines = LogLines(DailyLog());
  ASSERT_EQ(lines.size(), 4u) << DailyLog();
  EXPECT_EQ(lines.back(), "<strong>Connected Successfully!</strong><br>");
  EXPECT_FALSE(m->MessagesServerTimer.Enabled());
  EXPECT_NE(ErrorLog().find("TUniThreadTimer.OnTimer (MessagesServerTimer)"), std::string::npos) << ErrorLog();
  EXPECT_NE(ErrorLog().find("Reminders.ini"), std::string::npos) << ErrorLog();
  EXPECT_FALSE(m->ServerConnection.IsOpen());
}

TEST_F(ReminderRun, LogFolderThatCannotBeMadeEndsTheRun) {
  home.Write("log", "a file where the folder should be");
  auto m = Start();
  EXPECT_FALSE(m->MessagesServerTimer.Enabled());
  EXPECT_NE(ErrorLog().find("log folder"), std::string::npos) << ErrorLog();
}

TEST_F(ReminderRun, OnlyNodeZeroReminds) {
  Organisation(*this);
  auto options = Options();
  options.NodeNumber = 2;
  auto m = Start(std::move(options));
  EXPECT_FALSE(fs::exists(home / "log"));
  EXPECT_FALSE(fs::exists(home / "Reminders.ini"));
}

TEST_F(ReminderRun, ServerQueriesOnTheModulesConnection) {
  auto m = Start();
  // Closed between runs: the machine's clock, and no value is ever entered.
  EXPECT_FALSE(m->ServerConnection.IsOpen());
  EXPECT_EQ(m->GetCurrentDateTime(), RunTime());
  EXPECT_EQ(m->GenerateDateFileName(), "2026-3-7");
  EXPECT_FALSE(m->TriggerValueEntered(RunTime(), 1, 1, 3, 40));

  // Open on the organisation: SQLite has no time query; a stored value counts only at its exact second.
  const int metric = Metric(48), other = Metric(52);
  const auto at = IncDay(Today(), -1) + datetime::EncodeTime(9, 30, 0);
  Put(TLiteUserFieldMetricDataReal{0, at, 5, 1.5, 0, 0, 0, metric, 3, 40});
  db::ConnectionParams p;
  p.ProviderName = "SQLite";
  p.Database = DatabaseFile().string();
  m->ServerConnection = db::Connection::Open(p);
  m->ServerDialect = "SQLite";
  EXPECT_EQ(m->GetCurrentDateTime(), RunTime());
  EXPECT_TRUE(m->TriggerValueEntered(at, 5, metric, 3, 40));
  EXPECT_FALSE(m->TriggerValueEntered(at + 1.0 / 86400, 5, metric, 3, 40));
  EXPECT_FALSE(m->TriggerValueEntered(at, 5, metric, 3, 41));
  EXPECT_FALSE(m->TriggerValueEntered(at, 5, other, 3, 40));   // a kind without a value table
  EXPECT_FALSE(m->TriggerValueEntered(at, 5, 12345, 3, 40));   // no such metric
  const int user = User("two workers");
  Worker(user, {"one@example.test"});
  Worker(user, {"two@example.test", "three@example.test"});
  m->SMTPError = true;  // nothing is sent, but the addresses are counted
  m->MailFromAddress = "portal@korvel.test";
  const TSendMailResult r = m->SendMail(user, "t", "b");
  EXPECT_TRUE(r.Skipped);
  EXPECT_EQ(r.Addresses, 3);
  m->ServerConnection.Close();
}

}  // namespace
