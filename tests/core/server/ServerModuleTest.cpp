/*
 * These tests check the server module as it comes up from a start folder. Each test builds a
 * TUniServerModule from ServerModuleOptions whose reminder and watchdog callbacks only count their
 * calls and whose log collects lines under a mutex. The test then reads back the module's listener
 * options, mail settings, formats and timers, along with the Server.ini and language files it
 * wrote. Construction reads and fills in Server.ini and the language file and may run the reminder
 * callback at once. OpenListener binds, clears stale session folders and serves;
 * UniGUIServerModuleBeforeShutdown and Shutdown stop the runs. Listening tests pass ListenPort 0
 * and read the port back through ListenerPort.
 */
#include "core/server/ServerModule.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <thread>

#include "core/session/LoginFrm.h"
#include "core/session/MainModule.h"
#include "core/texts/LanguageFile.h"
#include "platform/crypto/ProtectedValue.h"
#include "platform/ini/IniFile.h"
#include "platform/orm/Mapping.h"
#include "platform/orm/SQLGeneratorRegister.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The predicate is checked every millisecond, and the result is false once the limit, 5 s by
// default, has passed without it holding.
template <class Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The status of GET / on the loopback port, the answer read whole.
Poco::Net::HTTPResponse::HTTPStatus GetStatus(int port) {
  Poco::Net::HTTPClientSession client("127.0.0.1", static_cast<Poco::UInt16>(port));
  Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/");
  client.sendRequest(request);
  Poco::Net::HTTPResponse response;
  // The body is read to the end so that the exchange completes, even though only the status is
  // returned.
  std::istream& body = client.receiveResponse(response);
  const std::string page(std::istreambuf_iterator<char>(body), {});
  return response.getStatus();
}

// A start folder with its Languages folder; the module's runs are probes that count.
class ServerModuleTest : public ::testing::Test {
 protected:
  // Without the Languages folder, construction throws StartupError, so every test starts with it
  // in place.
  void SetUp() override { fs::create_directory(home / "Languages"); }

  ServerModuleOptions Options() {
    ServerModuleOptions o;
    o.StartPath = home.path();
    o.Version = {3, 0, 0, 240};
    o.ReminderRun = [this] { ++reminderRuns; };
    o.WatchdogRun = [this] { ++watchdogRuns; };
    o.Log = [this](const std::string& m) {
      std::lock_guard<std::mutex> lk(logLock);
      log += m + "\n";
    };
    o.BindAddress = "127.0.0.1";
    return o;
  }
  std::string Log() {
    std::lock_guard<std::mutex> lk(logLock);
    return log;
  }
  std::string Russian() const { return (home / "Languages" / "Russian.ini").string(); }

  TempFolder home;
  std::atomic<int> reminderRuns{0}, watchdogRuns{0};
  std::mutex logLock;
  std::string log;
};

}  // namespace

// Only the low 16 bits of the least significant word are used: 0x0007'00F0 gives 0x00F0, which is
// 240, and 0xFFFF gives 65535.
TEST(ServerTitle, BuildNumberIsTheLow16BitsOfTheLeastSignificantWord) {
  EXPECT_EQ(ServerTitle(FileVersion{3, 0, 0, 240}.LeastSignificant()), "KR Razazi v.3.0 2023 - Build: 240");
  EXPECT_EQ(ServerTitle(0x0007'00F0u), "KR Razazi v.3.0 2023 - Build: 240");  // the release part is ignored
  EXPECT_EQ(ServerTitle(0xFFFFu), "KR Razazi v.3.0 2023 - Build: 65535");
}

TEST_F(ServerModuleTest, EmptyFolderGivesDefaultsAndWritesOnlyItsTwoKeys) {
  TUniServerModule m(Options());
  EXPECT_EQ(m.Title(), "KR Razazi v.3.0 2023 - Build: 240");
  // These values are the defaults that an empty folder yields.
  const web::ServerOptions& o = m.Options();
  EXPECT_EQ(o.Port, 8077);
  EXPECT_EQ(o.MaxConnections, 500);
  EXPECT_EQ(o.MaxSessions, 250);
  EXPECT_EQ(o.SessionRestrictions, 1);
  EXPECT_EQ(o.AjaxTimeoutMs, 300000);
  EXPECT_EQ(o.ConnectionTimeoutSeconds, 120);
  EXPECT_EQ(o.SessionTimeoutMs, 600000);
  EXPECT_FALSE(o.EnableSSL);
  EXPECT_EQ(o.SSLVersion, 4);
  EXPECT_EQ(o.Title, m.Title());
  EXPECT_EQ(o.TempPath, home / "temp");
  EXPECT_EQ(m.MailFromAddress, "portal@example.com");
  EXPECT_EQ(m.MailUsername, "portal@example.com");
  EXPECT_EQ(m.MailSMTPHost, "smtp.example.com");
  EXPECT_EQ(m.MailSMTPPort, 465);
  EXPECT_EQ(m.MailContentType, "text/plain");
  EXPECT_EQ(m.MailCharSet, "UTF-8");
  // The reminder interval defaults to 3600000 and the watchdog interval to 20000. The watchdog
  // timer is enabled from construction.
  EXPECT_EQ(m.MessagesServerTimer.Interval(), 3600000);
  EXPECT_EQ(m.SchedulerTimer.Interval(), 20000);
  EXPECT_TRUE(m.SchedulerTimer.Enabled());

  const ini::IniFile ini(home / "Server.ini");
  // Only the [Config] and [Settings] sections are added to Server.ini, with one key each.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Config", "Settings"}));
  EXPECT_EQ(ini.ReadString("Config", "Language", ""), Russian());
  EXPECT_EQ(ini.ReadString("Settings", "DefaultStringColWidth", ""), "255");

  // The language file is created with the seven texts.
  const LanguageFile lang(Russian());
  // The created language file has a single section, holding the built-in texts.
  EXPECT_EQ(lang.SectionNames(), std::vector<std::string>{"Razazi"});
  EXPECT_EQ(lang.ReadString("Razazi", "Lng_Hello"), "Здравствуйте!");
  EXPECT_EQ(m.Lng_Hello, "Здравствуйте!");
  EXPECT_EQ(m.Lng_NewMessagesTitle, "Уведомление о непрочитанных сообщениях с портала Korvel");
  EXPECT_EQ(m.Lng_ViewIndicatorsInfo, "Вы можете заполнить их зайдя на портал под своей учётной записью.");
  EXPECT_EQ(m.MailTextsFile(), Russian());

  const datetime::FormatSettings& f = m.Formats();
  // Dates are written day.month.year with zero-padded parts and 24-hour times. A date with no time
  // part shows no time.
  EXPECT_EQ(datetime::FormatDateTime(datetime::EncodeDateTime(2024, 2, 29, 7, 5, 3), f), "29.02.2024 07:05:03");
  EXPECT_EQ(datetime::FormatDateTime(datetime::EncodeDate(2024, 2, 29), f), "29.02.2024");
  EXPECT_EQ(f.DecimalSeparator, '.');
  // The decimal separator is '.', and the thousand separator is the NUL character, so no separator
  // is set.
  EXPECT_EQ(f.ThousandSeparator, '\0');

  // The create handler registers "Oracle12"; "Oracle" still names the base dialect.
  const auto& dialects = orm::TSQLGeneratorRegister::Instance();
  EXPECT_EQ(dialects.GetGenerator("Oracle12")->DialectName(), "Oracle12");
  EXPECT_EQ(dialects.GetGenerator("Oracle")->DialectName(), "Oracle");
}

TEST_F(ServerModuleTest, DefaultStringColWidth) {
  const struct {
    const char* stored;  // nullptr: no key
    int width;
    bool written;
  } cases[] = {{nullptr, 255, true}, {"0", 255, true}, {"abc", 255, true}, {"100", 100, false}, {"-7", -7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    std::string text = "[Config]\nLanguage=" + Russian() + "\n";
    if (c.stored) text += std::string("[Settings]\nDefaultStringColWidth=") + c.stored + "\n";
    home.Write("Server.ini", text);
    TUniServerModule m(Options());
    EXPECT_EQ(m.DefaultStringColWidth(), c.width);
    // The mapper gets the module's width only when it is positive. For example, -7 stays -7 in the
    // module but gives 255 in the mapper.
    EXPECT_EQ(orm::DefaultStringColWidth(), c.width > 0 ? c.width : 255);  // the mapper takes no width below 1
    if (c.written)
      EXPECT_EQ(ini::IniFile(home / "Server.ini").ReadString("Settings", "DefaultStringColWidth", ""), "255");
    else
      EXPECT_EQ(home.Read("Server.ini"), text);  // not touched
  }
}

// The language file uses CRLF line endings.
TEST_F(ServerModuleTest, MailTextsFromTheLanguageFile) {
  // Present but empty: rewritten with the built-in text. Others keep theirs; unknown keys stay.
  home.Write("Languages/English.ini",
             "[Razazi]\r\nLng_Hello=\r\nLng_NewMessagesTitle=New messages\r\nLng_UserWorkerLink=other reader\r\n");
  home.Write("Server.ini", "[Config]\nLanguage=" + (home / "Languages" / "English.ini").string() + "\n");
  TUniServerModule m(Options());
  EXPECT_EQ(m.Lng_Hello, "Здравствуйте!");
  EXPECT_EQ(m.Lng_NewMessagesTitle, "New messages");
  const LanguageFile lang(home / "Languages" / "English.ini");
  EXPECT_EQ(lang.ReadString("Razazi", "Lng_Hello"), "Здравствуйте!");
  EXPECT_EQ(lang.ReadString("Razazi", "Lng_UserWorkerLink"), "other reader");
  // A key absent from the file is added with its built-in text.
  EXPECT_EQ(lang.ReadString("Razazi", "Lng_ViewMessagesInfo"),
            "Вы можете ознакомиться с их содержанием зайдя на портал под своей учётной записью.");
}

// A Windows path is reduced to its file name, which is then looked up in the start folder's
// Languages folder. No file is created under the literal path.
TEST_F(ServerModuleTest, WindowsLanguagePathMeansTheLanguagesFolder) {
  home.Write("Languages/Ukrainian.ini", "[Razazi]\r\nLng_Hello=Вітаю!\r\n");
  home.Write("Server.ini", "[Config]\nLanguage=C:\\Program Files\\Razazi\\Languages\\Ukrainian.ini\n");
  TUniServerModule m(Options());
  EXPECT_EQ(m.Lng_Hello, "Вітаю!");
  EXPECT_EQ(m.MailTextsFile(), home / "Languages" / "Ukrainian.ini");
  EXPECT_FALSE(fs::exists(home / "C:\\Program Files\\Razazi\\Languages\\Ukrainian.ini"));
}

// An empty Language value is replaced by the path of Languages/Russian.ini. The file already there
// keeps its byte order mark and its own text at the start.
TEST_F(ServerModuleTest, EmptyLanguageBecomesTheRussianFile) {
  home.Write("Languages/Russian.ini", "\xEF\xBB\xBF[Razazi]\r\nLng_Hello=Добрый день!\r\n");
  home.Write("Server.ini", "[Config]\nLanguage=\n");
  TUniServerModule m(Options());
  EXPECT_EQ(ini::IniFile(home / "Server.ini").ReadString("Config", "Language", ""), Russian());
  EXPECT_EQ(m.Lng_Hello, "Добрый день!");
  EXPECT_TRUE(home.Read("Languages/Russian.ini").starts_with("\xEF\xBB\xBF[Razazi]\r\nLng_Hello=Добрый день!\r\n"));
}

// The module is declared inside the try, so reaching FAIL means construction did not throw.
TEST_F(ServerModuleTest, MissingLanguagesFolderEndsStartUpNamingThePath) {
  fs::remove(home / "Languages");
  try {
    TUniServerModule m(Options());
    FAIL() << "started";
  } catch (const StartupError& e) {
    EXPECT_NE(std::string(e.what()).find((home / "Languages").string()), std::string::npos) << e.what();
  }
}

// A port that is not a number falls back to 8077, and SessionRestrictions 7 is expected to come
// back as 1. EnableSSL 2 counts as on, and SSLVersion 9 is kept but logged along with Mail
// SSLMethod 1. The pass phrase must not appear in the log.
TEST_F(ServerModuleTest, SettingsReachTheListenerOptions) {
  home.Write("Server.ini",
             "[Server]\nPort=abc\nTrustedProxies=10.0.0.1, ::1\n"
             "[Restrictions]\nSessionRestrictions=7\nMaxConnections=12\nConnectionTimeout=9\nSessionTimeout=1000\n"
             "AjaxTimeout=2000\nMaxSessions=3\n"
             "[SSL]\nEnableSSL=2\nSSLVersion=9\nCertFile=/c.pem\nRootCertFile=/r.pem\nKeyFile=/k.pem\n"
             "SSLPassword=phrase\n"
             "[Mail]\nSSLMethod=1\nPassword=plain\n");
  TUniServerModule m(Options());
  const web::ServerOptions& o = m.Options();
  EXPECT_EQ(o.Port, 8077);  // not a number: the default
  EXPECT_EQ(o.SessionRestrictions, 1);
  EXPECT_EQ(o.TrustedProxies, "10.0.0.1, ::1");
  EXPECT_EQ(o.MaxConnections, 12);
  EXPECT_EQ(o.ConnectionTimeoutSeconds, 9);
  EXPECT_EQ(o.SessionTimeoutMs, 1000);
  EXPECT_EQ(o.AjaxTimeoutMs, 2000);
  EXPECT_EQ(o.MaxSessions, 3);
  EXPECT_TRUE(o.EnableSSL);
  EXPECT_EQ(o.SSLVersion, 9);
  EXPECT_EQ(o.CertFile, "/c.pem");
  EXPECT_EQ(o.RootCertFile, "/r.pem");
  EXPECT_EQ(o.KeyFile, "/k.pem");
  EXPECT_EQ(o.KeyPassword, "phrase");  // a value without the marker is the pass phrase itself
  EXPECT_EQ(m.MailPassword, "plain");
  EXPECT_NE(Log().find("[SSL] SSLVersion 9"), std::string::npos) << Log();
  EXPECT_NE(Log().find("[Mail] SSLMethod 1"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("phrase"), std::string::npos);
}

// The first run is expected immediately after construction, with the language texts, date formats,
// the written column width and the Oracle12 dialect all in place.
TEST_F(ServerModuleTest, FirstReminderRunAtOnceAfterStartUpIsComplete) {
  home.Write("Server.ini", "[Mail]\nCheckMessagesMinutes=3600000\n");
  std::atomic<bool> sawCompleteStartUp{false};
  TUniServerModule* self = nullptr;
  auto options = Options();
  options.ReminderRun = [&] {
    // What a run may rely on is in place before the first one.
    sawCompleteStartUp = self && self->Lng_Hello == "Здравствуйте!" &&
                         self->Formats().ShortDateFormat == "dd.mm.yyyy" &&
                         ini::IniFile(home / "Server.ini").ValueExists("Settings", "DefaultStringColWidth") &&
                         orm::TSQLGeneratorRegister::Instance().HasGenerator("Oracle12");
    ++reminderRuns;
  };
  // The module is not reachable from the run until construction returns; the probe waits for it.
  std::mutex gate;
  // The test thread holds the gate, so the timer thread's first run blocks in the wrapper until
  // self is set and the gate is released. Construction itself does not wait for that run.
  gate.lock();
  auto inner = options.ReminderRun;
  // inner is copied into the wrapper, so the wrapper calls the probe and not itself.
  options.ReminderRun = [&, inner] {
    std::lock_guard<std::mutex> g(gate);
    inner();
  };
  TUniServerModule m(options);
  self = &m;
  gate.unlock();
  EXPECT_TRUE(m.MessagesServerTimer.Enabled());
  ASSERT_TRUE(WaitFor([&] { return reminderRuns.load() == 1; }, 2000ms));
  EXPECT_TRUE(sawCompleteStartUp);
  std::this_thread::sleep_for(100ms);
  // With an interval of 3600000 there is no second run within the 100 ms.
  EXPECT_EQ(reminderRuns.load(), 1);  // the next one is an hour away
}

TEST_F(ServerModuleTest, CheckMessagesZeroMeansNoRunEver) {
  // CheckMessages=0 disables the runs even when the interval is 0.
  home.Write("Server.ini", "[Mail]\nCheckMessages=0\nCheckMessagesMinutes=0\n");
  TUniServerModule m(Options());
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(reminderRuns.load(), 0);
  EXPECT_FALSE(m.MessagesServerTimer.Enabled());
}

// Each run sleeps 200 µs, and every gap between one run's end and the next run's start must be at
// least 1 ms. That shows an interval of 0 gives 1 ms between runs and that the runs do not
// overlap.
TEST_F(ServerModuleTest, CheckMessagesMinutesZeroRunsOneMillisecondApart) {
  home.Write("Server.ini", "[Mail]\nCheckMessagesMinutes=0\n");
  std::mutex lk;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>> runs;
  auto options = Options();
  options.ReminderRun = [&] {
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(200us);
    std::lock_guard<std::mutex> g(lk);
    runs.emplace_back(start, std::chrono::steady_clock::now());
  };
  TUniServerModule m(options);
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(lk);
    return runs.size() >= 20;
  }));
  // The runs are stopped before the list is checked, so no run appends while the loop reads.
  m.Shutdown();
  std::lock_guard<std::mutex> g(lk);
  for (size_t i = 1; i < runs.size(); ++i)  // each run starts at least 1 ms after the previous one ended
    EXPECT_GE(runs[i].first - runs[i - 1].second, 1ms) << i;
}

TEST_F(ServerModuleTest, ARunThatThrowsSwitchesTheTimerOff) {
  // With an interval of 1, runs would follow quickly, so exactly one run shows that the throw
  // switched the timer off.
  home.Write("Server.ini", "[Mail]\nCheckMessagesMinutes=1\n");
  auto options = Options();
  options.ReminderRun = [&] {
    ++reminderRuns;
    throw std::runtime_error("database gone");
  };
  TUniServerModule m(options);
  ASSERT_TRUE(WaitFor([&] { return !m.MessagesServerTimer.Enabled(); }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(reminderRuns.load(), 1);
  // The log line names the timer and carries the exception's message.
  EXPECT_NE(Log().find("TUniThreadTimer.OnTimer (MessagesServerTimer): database gone"), std::string::npos) << Log();
}

TEST_F(ServerModuleTest, BeforeShutdownStopsNewRunsAndWaitsForTheRunningOne) {
  home.Write("Server.ini", "[Mail]\nCheckMessagesMinutes=1\n");
  std::atomic<bool> inRun{false}, finished{false};
  std::latch release(1);
  auto options = Options();
  options.ReminderRun = [&] {
    // Only the third run blocks on the latch, so the timer has already fired and completed two
    // runs when BeforeShutdown is called.
    if (++reminderRuns == 3) {
      inRun = true;
      release.wait();
      finished = true;
    }
  };
  TUniServerModule m(options);
  ASSERT_TRUE(WaitFor([&] { return inRun.load(); }));
  m.UniGUIServerModuleBeforeShutdown();
  EXPECT_FALSE(m.MessagesServerTimer.Enabled());
  EXPECT_TRUE(m.SchedulerTimer.Enabled());  // the watchdog is left as it is
  // Shutdown runs on another thread so the test can see it blocked for 20 ms while run 3 is held.
  // It returns only after the latch is released and the run finishes.
  auto shutDown = std::async(std::launch::async, [&] { m.Shutdown(); });
  EXPECT_EQ(shutDown.wait_for(20ms), std::future_status::timeout);  // waits while run 3 goes on
  release.count_down();
  shutDown.get();
  EXPECT_TRUE(finished);
  // Three runs in total, so no new run started after BeforeShutdown.
  EXPECT_EQ(reminderRuns.load(), 3);
}

// The listener tests take a free port (ListenPort 0) and read it back, so that no other test can take it first.
TEST_F(ServerModuleTest, ListenerServesThePortalAndNamesTheSettingWhenItCannot) {
  auto anyPort = Options();
  anyPort.ListenPort = 0;
  TUniServerModule m(anyPort);
  m.OpenListener();
  const int port = m.ListenerPort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(GetStatus(port), Poco::Net::HTTPResponse::HTTP_OK);
  // Opening the listener creates the temp folder.
  EXPECT_TRUE(fs::is_directory(home / "temp"));

  // A second server on the same port, from its [Server] Port.
  TempFolder other;
  fs::create_directory(other / "Languages");
  other.Write("Server.ini", "[Server]\nPort=" + std::to_string(port) + "\n");
  auto options = Options();
  options.StartPath = other.path();
  // No ListenPort is set, so this module takes its port from Server.ini. Construction succeeds and
  // OpenListener must throw StartupError naming the setting.
  TUniServerModule second(options);
  try {
    second.OpenListener();
    FAIL() << "opened a port in use";
  } catch (const StartupError& e) {
    EXPECT_NE(std::string(e.what()).find("[Server] Port"), std::string::npos) << e.what();
  }
}

// This form class carries only a FormName and is registered next to the login form.
class TBlankPage : public web::TUniForm {
 public:
  static constexpr const char* FormName = "BlankPage";
};

// An administrator whose users see "cannot connect" finds the reason in the server's log, with the session.
TEST_F(ServerModuleTest, TheFrameworksMessagesReachTheErrorLogWithTheirSession) {
  // The database file does not exist, so creating a session's main module fails. The page must
  // still answer 200.
  home.Write("Server.ini", "[DB]\nDatabaseType=6\nDatabaseName=" + (home / "gone.sqlite").string() + "\n");
  auto options = Options();
  options.ListenPort = 0;
  options.Classes = {web::MainModuleClass<TUniMainModule>(), web::FormClass<TLoginForm>(),
                     web::FormClass<TBlankPage>()};
  TUniServerModule m(options);
  m.OpenListener();
  EXPECT_EQ(GetStatus(m.ListenerPort()), Poco::Net::HTTPResponse::HTTP_OK);
  const std::string log = Log();
  const size_t line = log.find("session module creation failed: ");
  ASSERT_NE(line, std::string::npos) << log;
  // The session number is logged on the same line, before the message, and the file name after it.
  EXPECT_NE(log.rfind("session #", line), std::string::npos) << log;
  EXPECT_NE(log.find("gone.sqlite", line), std::string::npos) << log;
}

TEST_F(ServerModuleTest, BadListenerSettingsAreOneLineErrors) {
  TempFolder keys;
  // The value is protected under a key file in another folder, so this module cannot open it. The
  // clear secret must never reach the message.
  const std::string foreign = crypto::ProtectValue("s3cret-xyz", keys / "other.key");
  const struct {
    std::string ini;
    const char* setting;
  } cases[] = {
      {"[Server]\nPort=0\n", "[Server] Port"},
      {"[Server]\nPort=70000\n", "[Server] Port"},
      {"[Server]\nTrustedProxies=10.0.0.1, proxy.example.test\n", "[Server] TrustedProxies"},
      {"[SSL]\nEnableSSL=1\nCertFile=/nonexistent/cert.pem\nKeyFile=/nonexistent/key.pem\n", "[SSL] CertFile"},
      {"[SSL]\nEnableSSL=1\nSSLPassword=" + foreign + "\n", "[SSL] SSLPassword"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    home.Write("Server.ini", c.ini);
    auto anyPort = Options();
    anyPort.ListenPort = 0;
    try {
      // The failure may come from the constructor or from OpenListener. Both are inside the try.
      TUniServerModule m(anyPort);
      m.OpenListener();
      FAIL() << "started";
    } catch (const StartupError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.setting), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
      EXPECT_EQ(what.find("s3cret-xyz"), std::string::npos) << what;
    }
  }
}

TEST_F(ServerModuleTest, StartRemovesSessionFoldersOfAnEarlierRunAndNothingElse) {
  // The names removed are temp subfolders of exactly 32 lowercase hexadecimal characters, together
  // with all their contents, hidden upload parts included.
  const std::string stale = "0123456789abcdef0123456789abcdef", stale2 = "ffffffffffffffffffffffffffffffff";
  fs::create_directories(home / "temp" / stale / "sub");
  home.Write("temp/" + stale + "/sub/report.html", "x");
  home.Write("temp/" + stale + "/.upload-1a2b", "half a file");
  fs::create_directory(home / "temp" / stale2);
  TempFolder outside;
  outside.Write("keep.txt", "outside");
  const std::string linked = "abcdefabcdefabcdefabcdefabcdefab";
  // The link's name matches the session-folder pattern, but the clean-up must not follow it into
  // the outside folder.
  fs::create_directory_symlink(outside.path(), home / "temp" / linked);
  // Bitmaps, the language image folder, an uppercase name, a 31-character name and a 33-character
  // file all must survive the clean-up.
  const char* kept[] = {"temp/12-64.bmp", "temp/12-96.bmp", "temp/12-128.bmp", "temp/Russian/images/a.png",
                        "temp/0123456789ABCDEF0123456789ABCDEF/x", "temp/0123456789abcdef0123456789abcde/x",
                        "temp/00112233445566778899aabbccddeeff0"};
  for (const char* file : kept) {
    fs::create_directories((home / file).parent_path());
    home.Write(file, "kept");
  }
  auto anyPort = Options();
  anyPort.ListenPort = 0;
  TUniServerModule m(anyPort);
  m.OpenListener();
  EXPECT_FALSE(fs::exists(home / "temp" / stale));
  EXPECT_FALSE(fs::exists(home / "temp" / stale2));
  for (const char* file : kept) EXPECT_EQ(home.Read(file), "kept") << file;
  EXPECT_EQ(outside.Read("keep.txt"), "outside");
  // The clean-up writes nothing to the log.
  EXPECT_EQ(Log(), "");
}
