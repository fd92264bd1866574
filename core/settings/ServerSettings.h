#pragma once
// Server.ini: every section and key that the server and the configuration tool share, with its type and its
// reader's default. One reading rule for all: a missing file or key gives the default, a text that is not a number
// where a number is expected gives the default, booleans are integers (0 false, anything else true), and the
// password keys are protected values (a value without the marker is the clear password).
// The keys themselves, one row each, stand in core/settings/ServerSettingsKeys.h.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini/IniFile.h"

// The sender and SMTP host that an installation starts with. Reserved example names, so that the defaults never
// reach a real mail provider; while FromAddress is the placeholder the server sends no reminder mail.
inline constexpr std::string_view PlaceholderMailAddress = "portal@example.com";
inline constexpr std::string_view DefaultSMTPHost = "smtp.example.com";
// Pass phrase of the stored-password codec when [Settings] PasswordPassPhrase is missing or empty.
inline constexpr std::string_view DefaultPasswordPassPhrase = "qubj7";

// The portal's own help page, served with the browser client.
inline constexpr std::string_view DefaultHelpURL = "/assets/help.html";
inline constexpr std::string_view ServerIniFileName = "Server.ini";
// The machine key of the protected values, beside Server.ini; created (mode 0600) by the first protection.
inline constexpr std::string_view ProtectionKeyFileName = "Server.key";

struct ServerSettings {
  struct ServerSection {
    int Port = 8077;
    // The reverse proxies whose X-Forwarded-For names the client (addresses, separated by commas or spaces);
    // empty: every connection's own address is the client's.
    std::string TrustedProxies;
  } Server;
  struct ConfigSection {
    // Full path of the installation's default language file. The server's default is empty (it then writes the
    // start folder's "Languages/Russian.ini"); see ResolveLanguageSetting for a Windows-made value.
    std::string Language;
  } Config;
  struct DBSection {
    int DatabaseType = 6;  // 0 DB2, 1 InterBase, 2 MySQL, 3 SQL Server, 4 Oracle, 5 PostgreSQL, 6 SQLite
    std::string DatabaseUserName;
    std::string DBPassword;  // in the clear in memory; protected in the file
    std::string Server;
    int Port = 0;  // 0: the provider's standard port
    std::string DatabaseName;
    bool EnableDBCache = true;
  } DB;
  struct RestrictionsSection {
    int MaxConnections = 500;
    int MaxSessions = 250;
    int SessionRestrictions = 1;  // 0 none, 2 one per computer, any other value one per client address
    int AjaxTimeout = 300000;     // milliseconds
    int ConnectionTimeout = 120;  // seconds
    int SessionTimeout = 600000;  // milliseconds
  } Restrictions;
  struct SSLSection {
    bool EnableSSL = false;
    std::string CertFile;
    std::string RootCertFile;
    std::string KeyFile;
    std::string SSLPassword;  // pass phrase of KeyFile; protected in the file
    int SSLVersion = 4;
  } SSL;
  struct MailSection {
    bool CheckMessages = true;
    int CheckMessagesMinutes = 3600000;  // milliseconds, whatever the name says
    std::string FromAddress{PlaceholderMailAddress};
    std::string Username{PlaceholderMailAddress};
    std::string Password;  // protected in the file
    std::string ContentType = "text/plain";
    std::string CharSet = "UTF-8";
    std::string SMTPHost{DefaultSMTPHost};
    int SMTPPort = 465;
    int SMTPAuthType = 0;  // 0 user name and password, 1 none, 2 SASL
    int OpenSSLDefaultPort = 0;
    int SSLMode = 0;
    int SSLMethod = 0;  // its own numbering, not that of [SSL] SSLVersion
    int UseTLS = 0;     // 0 implicit TLS, 1 none, 2 STARTTLS required, 3 STARTTLS when offered
  } Mail;
  // Read only by the server.
  struct SettingsSection {
    int DefaultStringColWidth = 255;
    std::string PasswordPassPhrase{DefaultPasswordPassPhrase};  // protected in the file
    std::string HelpURL{DefaultHelpURL};  // the main page's help button; empty means the default
  } Settings;
  struct ReportsSection {
    std::string QueuePath;  // empty: the start folder's "queue/"
  } Reports;

  // Protected values that are marked but do not decrypt (another machine's key, a damaged value): the field is
  // left empty and the problem is listed here, naming the key, never the value.
  struct Problem {
    std::string Section, Key, Message;
  };
  std::vector<Problem> Problems;
  bool HasProblem(std::string_view section, std::string_view key) const;
};

// Reads every key of `ini` with the rules above; protected values are opened with `keyFile`.
ServerSettings ReadServerSettings(const ini::IniFile& ini, const std::filesystem::path& keyFile);
// The start folder's Server.ini, with the key file beside it.
ServerSettings ReadServerSettings(const std::filesystem::path& startFolder);

// What the configuration tool saves: [Server], [Config], [DB], [Restrictions], [SSL] and [Mail], every key in the
// tool's order, in one atomic write. Non-empty passwords are stored protected under `keyFile`, empty ones empty;
// texts as typed. [Config] Language is written only when it is not empty (no language selected). [Settings] and
// [Reports] are never touched. Throws ini::IniError or crypto::CryptoError; the file is then unchanged.
void WriteServerSettings(ini::IniFile& ini, const ServerSettings& settings, const std::filesystem::path& keyFile);

std::filesystem::path ServerIniPath(const std::filesystem::path& startFolder);
std::filesystem::path ProtectionKeyPath(const std::filesystem::path& startFolder);

// The language file that a [Config] Language value names. A value made on Windows (with a drive letter or a "\")
// means the start folder's "Languages/" + its file-name part; any other value is a path as it stands.
std::filesystem::path ResolveLanguageSetting(std::string_view value, const std::filesystem::path& startFolder);
// The file-name part of a [Config] Language value, with "\" or "/" as separators ("Russian.ini").
std::string LanguageFileName(std::string_view value);

// How the server applies [Restrictions] SessionRestrictions: 0 and 2 as they are, any other value 1.
int EffectiveSessionRestrictions(int stored);

// The demo databases that may lie in the start folder.
inline constexpr std::string_view EnglishDemoDatabase = "Demo Database (English).sqlite";
inline constexpr std::string_view RussianDemoDatabase = "Демонстрационная база (на русском).sqlite";
inline constexpr std::string_view UkrainianDemoDatabase = "Демонстраційна база (українською).sqlite";

// The first-run defaults of a new installation, as the configuration tool fills them in: [Config] Language and,
// when [DB] DatabaseName is empty, the demo database of the interface language that exists in the folder (the
// Russian one as the last resort). Nothing else is written.
struct FirstRunLocale {
  bool Russian = false;    // interface language Russian
  bool Ukrainian = false;  // interface language Ukrainian, or the currency symbol of the hryvnia
  bool English = false;    // interface language English (United States or United Kingdom)
};
void ApplyFirstRunDefaults(ini::IniFile& ini, const std::filesystem::path& startFolder, const FirstRunLocale& locale);
