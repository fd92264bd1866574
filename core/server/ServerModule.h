#pragma once
// The one server-wide module of kr_service: its settings from Server.ini, the seven server-side mail texts, the
// process-wide formats, the reminder timer and the watchdog timer, and the HTTP(S) listener.
//
// Construction first takes the start folder's hold (a second server in the folder stops there), then runs, in
// this order: the stored defaults, the before-init handler, the create handler (which ends by switching the
// reminder timer on). OpenListener() then opens the listener. A failure of any step is thrown as StartupError
// with a one-line message that names the file or the setting at fault.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/server/ServerMail.h"
#include "core/server/StartFolderLock.h"
#include "core/server/ThreadTimer.h"
#include "core/settings/ServerSettings.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"
#include "platform/db/Connection.h"
#include "platform/mail/CancelHandle.h"
#include "platform/web/Application.h"
#include "platform/web/ServerOptions.h"

namespace web {
class HttpServer;
}
class CompanionWatchdog;

// Start-up could not complete; the message names what is at fault, never a secret.
class StartupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program file's four-part version; the build number is the fourth part.
struct FileVersion {
  std::uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
  // The version's least significant 32-bit word, as a version resource stores it.
  std::uint32_t LeastSignificant() const { return (std::uint32_t{Release} << 16) | Build; }
};

// "KR Razazi v.3.0 2023 - Build: " + the low 16 bits of the least significant version word.
std::string ServerTitle(std::uint32_t fileVersionLS);

// The formats for every date, time and number the server writes as text outside a session: "dd.mm.yyyy",
// "hh:nn:ss", "." as date and decimal separator, no thousands separator.
datetime::FormatSettings ServerFormatSettings();

// What the main block (or a test) hands the module.
struct ServerModuleOptions {
  std::filesystem::path StartPath;  // the start folder (program folder or --home)
  FileVersion Version;
  // The reminder run and the watchdog check; empty: the server's own. Tests put probes here.
  std::function<void()> ReminderRun;
  std::function<void()> WatchdogRun;
  // The server's error log (timer failures, settings problems, warnings); empty: standard error.
  std::function<void(const std::string&)> Log;
  // The listener's interface; empty: every interface.
  std::string BindAddress;
  // The listener's port in place of a valid [Server] Port; 0 takes a free one (ListenerPort() tells which).
  std::optional<int> ListenPort;
  // The machine's clock (the reminder run's log times and the local date-time where the database gives none);
  // empty: the system clock. Tests set their own.
  std::shared_ptr<const datetime::Clock> MachineClock;
  // Trusted authorities (PEM file) for the reminder mails' TLS; empty: the system's trusted certificates.
  std::string MailCAFile;
  // Called with every server time the reminder run reads for one day of a trigger's window; empty: nothing.
  // Tests watch (and slow) the run's clock here.
  std::function<void(datetime::TDateTime)> ReminderDayTimeRead;
  // This process's node in a multi-process server setup; only node 0 sends reminders.
  int NodeNumber = 0;
  // The portal's session module and pages; without a main page the listener answers a plain page.
  web::AppClasses Classes;
};

class TUniServerModule {
 public:
  explicit TUniServerModule(ServerModuleOptions options);
  ~TUniServerModule();  // closes the listener and stops both timers, waiting for a run in progress
  TUniServerModule(const TUniServerModule&) = delete;
  TUniServerModule& operator=(const TUniServerModule&) = delete;

  // Opens the HTTP(S) listener with the settings read at start-up. Throws StartupError naming the setting
  // ("[Server] Port", "[SSL] KeyFile", ...).
  void OpenListener();
  int ListenerPort() const;  // the port listened on, 0 before OpenListener

  // Runs once when the server shuts down: no new reminder run starts. The watchdog is left as it is.
  void UniGUIServerModuleBeforeShutdown();
  // Closes the listener and stops both timers.
  void Shutdown();

  const std::filesystem::path& StartPath() const { return startPath_; }
  const std::string& Title() const { return title_; }
  const ServerSettings& Settings() const { return settings_; }
  const web::ServerOptions& Options() const { return serverOptions_; }
  const datetime::FormatSettings& Formats() const { return formats_; }
  int DefaultStringColWidth() const { return defaultStringColWidth_; }
  // The language file the mail texts came from.
  const std::filesystem::path& MailTextsFile() const { return mailTextsFile_; }

  ThreadTimer MessagesServerTimer{"MessagesServerTimer"};
  ThreadTimer SchedulerTimer{"SchedulerTimer"};

  // Set only by the reminder run.
  bool SMTPError = false;

  std::string MailFromAddress, MailUsername, MailPassword, MailContentType, MailCharSet, MailSMTPHost;
  int MailSMTPPort = 0, MailSMTPAuthType = 0, MailOpenSSLDefaultPort = 0, MailSSLMode = 0, MailSSLMethod = 0,
      MailUseTLS = 0;

  std::string Lng_NewMessagesTitle, Lng_NewIndicatorsTitle, Lng_Hello, Lng_NewMessagesInfo, Lng_NewIndicatorsInfo,
      Lng_ViewMessagesInfo, Lng_ViewIndicatorsInfo;

  // The module's own database connection, open during a reminder run only, and the dialect name of its provider.
  db::Connection ServerConnection;
  std::string ServerDialect;

  // Server mail and queries on ServerConnection (ServerMail.cpp); only the reminder run calls them.
  // Mails MailText under MailTitle to every e-mail contact of every worker linked to the user, one SMTP connection
  // each. Nothing is sent with the placeholder sender or while SMTPError is set. A mail the server refuses ends
  // the user's mailing and is reported in the result; any other failure (login, connection, database) throws.
  TSendMailResult SendMail(int UserId, const std::string& MailTitle, const std::string& MailText);
  // The database server's time; the machine's while ServerConnection is closed or the dialect has no query.
  datetime::TDateTime GetCurrentDateTime();
  // The day of GetCurrentDateTime as "2026-3-7".
  std::string GenerateDateFileName();
  // Whether a value is stored for the slot (false while ServerConnection is closed).
  bool TriggerValueEntered(datetime::TDateTime TriggerDateTime, int TriggerUserId, int TriggerUserFieldId,
                           int TriggerUserFieldObject, int TriggerElementId);
  // The SMTP settings of every server mail, from the [Mail] fields.
  mail::Settings MailSettings() const;
  const datetime::Clock& MachineClock() const;

 private:
  friend class TReminderRun;
  void RunReminders();  // the reminder run (ReminderRun.cpp)
  // SendMail's two halves: the e-mail contacts of the workers linked to each of the users (in database order),
  // and the mails to one user's addresses.
  std::map<int, std::vector<std::string>> MailAddressesOf(const std::vector<int>& userIds);
  TSendMailResult SendMailTo(const std::vector<std::string>& addresses, const std::string& MailTitle,
                             const std::string& MailText);

  void StoredDefaults();
  void UniGUIServerModuleBeforeInit();
  void ApplySettings(const ini::IniFile& ini);
  void LoadMailTexts(ini::IniFile& ini);
  void UniGUIServerModuleCreate();
  void ApplyDefaultStringColWidth();
  void MessagesServerTimerTimer();
  void SchedulerTimerTimer();
  void Log(const std::string& message) const;

  ServerModuleOptions options_;
  std::filesystem::path startPath_;
  std::optional<StartFolderLock> folderLock_;  // held for the module's life
  std::string title_;
  ServerSettings settings_;
  web::ServerOptions serverOptions_;
  datetime::FormatSettings formats_;
  int defaultStringColWidth_ = 255;
  std::filesystem::path mailTextsFile_;
  std::unique_ptr<CompanionWatchdog> watchdog_;
  std::unique_ptr<web::HttpServer> listener_;
  // Every server mail's Settings::Cancel: a shutdown ends the reminder run's waits for the mail server.
  std::shared_ptr<mail::CancelHandle> mailCancel_ = std::make_shared<mail::CancelHandle>();
};
