#include "core/server/ServerModule.h"

#include <iostream>

#include "core/entities/Oracle12SQLGenerator.h"
#include "core/texts/LanguageFile.h"
#include "platform/datetime/Clock.h"
#include "platform/ini/IniFile.h"
#include "platform/orm/Mapping.h"
#include "platform/web/ClientAddress.h"
#include "platform/web/ErrorLog.h"
#include "platform/web/HttpServer.h"
#include "platform/web/ServerError.h"
#include "platform/web/SessionFolders.h"

#include "core/server/CompanionWatchdog.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSchedulerInterval = 20000;

bool OldMailTlsMethod(int method) { return method != 0 && method != 3; }

}  // namespace

std::string ServerTitle(std::uint32_t fileVersionLS) {
  return "KR Razazi v.3.0 2023 - Build: " + std::to_string(fileVersionLS & 0xFFFFu);
}

datetime::FormatSettings ServerFormatSettings() {
  datetime::FormatSettings f;
  f.DateSeparator = '.';
  f.ShortDateFormat = f.LongDateFormat = "dd.mm.yyyy";
  f.ShortTimeFormat = f.LongTimeFormat = "hh:nn:ss";
  f.TimeSeparator = ':';  // this system's own time separator
  f.DecimalSeparator = '.';
  f.ThousandSeparator = '\0';
  return f;
}

TUniServerModule::TUniServerModule(ServerModuleOptions options)
    : options_(std::move(options)), startPath_(options_.StartPath) {
  // The framework's messages (failed handlers, failed session creations, failed requests) join the module's own.
  web::SetLogSink([this](const std::string& m) { Log(m); });
  try {
    folderLock_.emplace(startPath_ / "temp");
    StoredDefaults();
    UniGUIServerModuleBeforeInit();
    UniGUIServerModuleCreate();
  } catch (...) {
    Shutdown();
    throw;
  }
}

TUniServerModule::~TUniServerModule() { Shutdown(); }

void TUniServerModule::Log(const std::string& message) const {
  if (options_.Log) {
    options_.Log(message);
    return;
  }
  const auto now = datetime::Now();
  std::cerr << datetime::ToIsoText(datetime::TruncToSecond(now)) << " kr_service: " << message << std::endl;
}

void TUniServerModule::StoredDefaults() {
  title_ = "KR Razazi";
  serverOptions_ = web::ServerOptions{};
  serverOptions_.Title = title_;
  serverOptions_.AjaxTimeoutMs = 300000;
  serverOptions_.SessionRestrictions = 1;
  serverOptions_.StartPath = startPath_;
  serverOptions_.TempPath = startPath_ / "temp";
  serverOptions_.BindAddress = options_.BindAddress;
  serverOptions_.NodeNumber = options_.NodeNumber;

  MessagesServerTimer.SetOnTimer([this] { MessagesServerTimerTimer(); });
  MessagesServerTimer.SetOnError([this](const std::string& m) { Log(m); });
  SchedulerTimer.SetOnTimer([this] { SchedulerTimerTimer(); });
  SchedulerTimer.SetOnError([this](const std::string& m) { Log(m); });
  watchdog_ = std::make_unique<CompanionWatchdog>();
  // The reminder timer stays off until start-up is complete; the watchdog checks one interval from now.
  SchedulerTimer.SetInterval(kSchedulerInterval);
  SchedulerTimer.Start(/*runAtOnce=*/false);
}

void TUniServerModule::UniGUIServerModuleBeforeInit() {
  title_ = ServerTitle(options_.Version.LeastSignificant());
  serverOptions_.Title = title_;
  ini::IniFile ini(ServerIniPath(startPath_));
  ApplySettings(ini);
  LoadMailTexts(ini);
  // The reminder timer is switched on at the end of the create handler.
  MessagesServerTimer.SetInterval(settings_.Mail.CheckMessagesMinutes);
}

// Every setting of Server.ini; a file that cannot be read gives the defaults and is not written to.
void TUniServerModule::ApplySettings(const ini::IniFile& ini) {
  if (ini.ReadError()) Log(*ini.ReadError() + "; every setting has its default");
  settings_ = ReadServerSettings(ini, ProtectionKeyPath(startPath_));
  for (const auto& p : settings_.Problems) Log(p.Message);

  const ServerSettings& s = settings_;
  if (s.Server.Port < 1 || s.Server.Port > 65535)
    throw StartupError("[Server] Port: " + std::to_string(s.Server.Port) + " is not a port number (1 to 65535)");
  serverOptions_.Port = options_.ListenPort.value_or(s.Server.Port);
  serverOptions_.MaxConnections = s.Restrictions.MaxConnections;
  serverOptions_.MaxSessions = s.Restrictions.MaxSessions;
  serverOptions_.SessionRestrictions = EffectiveSessionRestrictions(s.Restrictions.SessionRestrictions);
  serverOptions_.AjaxTimeoutMs = s.Restrictions.AjaxTimeout;
  serverOptions_.ConnectionTimeoutSeconds = s.Restrictions.ConnectionTimeout;
  serverOptions_.SessionTimeoutMs = s.Restrictions.SessionTimeout;
  try {  // read here so that a list the listener could not use names its setting
    web::TrustedProxies{s.Server.TrustedProxies};
  } catch (const std::invalid_argument& e) {
    throw StartupError(std::string("[Server] TrustedProxies: ") + e.what());
  }
  serverOptions_.TrustedProxies = s.Server.TrustedProxies;
  serverOptions_.EnableSSL = s.SSL.EnableSSL;
  serverOptions_.CertFile = s.SSL.CertFile;
  serverOptions_.RootCertFile = s.SSL.RootCertFile;
  serverOptions_.KeyFile = s.SSL.KeyFile;
  serverOptions_.KeyPassword = s.SSL.SSLPassword;
  serverOptions_.SSLVersion = s.SSL.SSLVersion;
  if (s.SSL.EnableSSL && web::NamesOldTlsVersion(s.SSL.SSLVersion))
    Log("[SSL] SSLVersion " + std::to_string(s.SSL.SSLVersion) +
        " names a protocol older than TLS 1.2; TLS 1.2 or newer is negotiated");
  MailFromAddress = s.Mail.FromAddress;
  MailUsername = s.Mail.Username;
  MailPassword = s.Mail.Password;
  MailContentType = s.Mail.ContentType;
  MailCharSet = s.Mail.CharSet;
  MailSMTPHost = s.Mail.SMTPHost;
  MailSMTPPort = s.Mail.SMTPPort;
  MailSMTPAuthType = s.Mail.SMTPAuthType;
  MailOpenSSLDefaultPort = s.Mail.OpenSSLDefaultPort;
  MailSSLMode = s.Mail.SSLMode;
  MailSSLMethod = s.Mail.SSLMethod;
  MailUseTLS = s.Mail.UseTLS;
  if (OldMailTlsMethod(s.Mail.SSLMethod))
    Log("[Mail] SSLMethod " + std::to_string(s.Mail.SSLMethod) +
        " names a protocol older than TLS 1.2; TLS 1.2 or newer is negotiated");
}

// The mail texts from the language file, completed with the built-in texts.
void TUniServerModule::LoadMailTexts(ini::IniFile& ini) {
  std::string language = settings_.Config.Language;
  if (language.empty()) {
    language = (startPath_ / "Languages" / "Russian.ini").string();
    if (!ini.ReadError()) {
      try {
        ini.WriteString("Config", "Language", language);
      } catch (const ini::IniError& e) {
        throw StartupError(std::string("[Config] Language: ") + e.what());
      }
      language = ini.ReadString("Config", "Language", "");
    }
  }
  if (!language.empty()) {
    mailTextsFile_ = ResolveLanguageSetting(language, startPath_);
    const LanguageText texts[] = {
        {"Razazi", "Lng_NewMessagesTitle", "Уведомление о непрочитанных сообщениях с портала Korvel",
         &Lng_NewMessagesTitle},
        {"Razazi", "Lng_NewIndicatorsTitle", "Напоминания о незаполненных показателях с портала Korvel",
         &Lng_NewIndicatorsTitle},
        {"Razazi", "Lng_Hello", "Здравствуйте!", &Lng_Hello},
        {"Razazi", "Lng_NewMessagesInfo",
         "На данный момент у Вас имеются непрочитанные сообщения на корпоративном портале Korvel",
         &Lng_NewMessagesInfo},
        {"Razazi", "Lng_NewIndicatorsInfo",
         "На данный момент у Вас имеются незаполненные показатели на корпоративном портале Korvel",
         &Lng_NewIndicatorsInfo},
        {"Razazi", "Lng_ViewMessagesInfo",
         "Вы можете ознакомиться с их содержанием зайдя на портал под своей учётной записью.",
         &Lng_ViewMessagesInfo},
        {"Razazi", "Lng_ViewIndicatorsInfo", "Вы можете заполнить их зайдя на портал под своей учётной записью.",
         &Lng_ViewIndicatorsInfo},
    };
    try {
      LoadLanguageTexts(mailTextsFile_, texts);
    } catch (const ini::IniError& e) {
      std::error_code ec;
      const fs::path folder = mailTextsFile_.parent_path();
      if (!folder.empty() && !fs::is_directory(folder, ec))
        throw StartupError("the language folder " + folder.string() + " does not exist (language file " +
                           mailTextsFile_.string() + " of [Config] Language)");
      throw StartupError(std::string("language file of [Config] Language: ") + e.what());
    }
  }
}

void TUniServerModule::UniGUIServerModuleCreate() {
  ApplyDefaultStringColWidth();
  // The "Oracle12" dialect and its schema importer.
  RegisterOracle12SQLGenerator();
  // The formats of every text the server writes outside a session.
  formats_ = ServerFormatSettings();
  // Start-up is complete: the reminder timer may run, the first time at once.
  if (settings_.Mail.CheckMessages) MessagesServerTimer.Start(/*runAtOnce=*/true);
}

// The mapper's default width of text columns, 255 until [Settings] DefaultStringColWidth is read; that key is written
// back when missing or 0, then taken as it stands.
void TUniServerModule::ApplyDefaultStringColWidth() {
  orm::SetDefaultStringColWidth(255);
  defaultStringColWidth_ = 255;
  ini::IniFile ini(ServerIniPath(startPath_));
  if (!ini.ReadError()) {
    if (ini.ReadInteger("Settings", "DefaultStringColWidth", 0) == 0) {
      try {
        ini.WriteInteger("Settings", "DefaultStringColWidth", defaultStringColWidth_);
      } catch (const ini::IniError& e) {
        throw StartupError(std::string("[Settings] DefaultStringColWidth: ") + e.what());
      }
    }
    defaultStringColWidth_ = ini.ReadInteger("Settings", "DefaultStringColWidth", 255);
    orm::SetDefaultStringColWidth(defaultStringColWidth_);
  }
}

void TUniServerModule::OpenListener() {
  if (serverOptions_.EnableSSL && settings_.HasProblem("SSL", "SSLPassword"))
    throw StartupError("[SSL] SSLPassword: the protected pass phrase cannot be read on this machine");
  std::error_code ec;
  fs::create_directories(serverOptions_.TempPath, ec);
  if (ec) throw StartupError("cannot create the temporary folder " + serverOptions_.TempPath.string() + ": " +
                             ec.message());
  // Folders of sessions of an earlier run (a killed server ends its sessions without removing them); the photo
  // caches and the language folders beside them stay. The folder's hold, taken at construction, makes sure that
  // no other server's sessions are among them.
  for (const auto& failure : web::RemoveSessionFolders(serverOptions_.TempPath)) Log(failure);
  listener_ = options_.Classes.MainForm ? std::make_unique<web::HttpServer>(serverOptions_, options_.Classes)
                                        : std::make_unique<web::HttpServer>(serverOptions_);
  try {
    listener_->Start();
  } catch (const web::ServerError& e) {
    listener_.reset();
    throw StartupError(e.what());
  }
}

int TUniServerModule::ListenerPort() const { return listener_ ? listener_->Port() : 0; }

void TUniServerModule::UniGUIServerModuleBeforeShutdown() { MessagesServerTimer.Disable(); }

void TUniServerModule::Shutdown() {
  MessagesServerTimer.Disable();
  // A run that waits for a mail server ends now; the item under way counts as not mailed.
  mailCancel_->Cancel();
  if (listener_) {
    listener_->Stop();
    listener_.reset();
  }
  MessagesServerTimer.Stop();
  SchedulerTimer.Stop();
  web::SetLogSink({});
}

void TUniServerModule::MessagesServerTimerTimer() {
  if (options_.ReminderRun) {
    options_.ReminderRun();
    return;
  }
  RunReminders();
}

void TUniServerModule::SchedulerTimerTimer() {
  if (options_.WatchdogRun) {
    options_.WatchdogRun();
    return;
  }
  watchdog_->Check(startPath_);
}
