#include "core/ServerSettings.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/ProtectedValue.h"

namespace fs = std::filesystem;

namespace {

// Reads the typed keys of one section into the fields of the settings.
class Reader {
 public:
  Reader(const ini::IniFile& ini, const fs::path& keyFile, ServerSettings& out)
      : ini_(ini), keyFile_(keyFile), out_(out) {}

  void Int(const char* section, const char* key, int& field) { field = ini_.ReadInteger(section, key, field); }
  void Bool(const char* section, const char* key, bool& field) { field = ini_.ReadBool(section, key, field); }
  void Text(const char* section, const char* key, std::string& field) {
    field = ini_.ReadString(section, key, field);
  }
  void Protected(const char* section, const char* key, std::string& field) {
    const std::string stored = ini_.ReadString(section, key, field);
    try {
      field = crypto::UnprotectValue(stored, keyFile_);
    } catch (const crypto::CryptoError& e) {
      field.clear();
      out_.Problems.push_back({section, key, std::string("cannot unprotect [") + section + "] " + key + ": " + e.what()});
    }
  }

 private:
  const ini::IniFile& ini_;
  const fs::path& keyFile_;
  ServerSettings& out_;
};

}  // namespace

bool ServerSettings::HasProblem(std::string_view section, std::string_view key) const {
  for (const Problem& p : Problems)
    if (ini::NamesEqual(p.Section, section) && ini::NamesEqual(p.Key, key)) return true;
  return false;
}

ServerSettings ReadServerSettings(const ini::IniFile& ini, const fs::path& keyFile) {
  ServerSettings s;
  Reader r(ini, keyFile, s);
  r.Int("Server", "Port", s.Server.Port);
  r.Text("Config", "Language", s.Config.Language);

  r.Int("DB", "DatabaseType", s.DB.DatabaseType);
  r.Text("DB", "DatabaseUserName", s.DB.DatabaseUserName);
  r.Protected("DB", "DBPassword", s.DB.DBPassword);
  r.Text("DB", "Server", s.DB.Server);
  r.Int("DB", "Port", s.DB.Port);
  r.Text("DB", "DatabaseName", s.DB.DatabaseName);
  r.Bool("DB", "EnableDBCache", s.DB.EnableDBCache);

  r.Int("Restrictions", "MaxConnections", s.Restrictions.MaxConnections);
  r.Int("Restrictions", "MaxSessions", s.Restrictions.MaxSessions);
  r.Int("Restrictions", "SessionRestrictions", s.Restrictions.SessionRestrictions);
  r.Int("Restrictions", "AjaxTimeout", s.Restrictions.AjaxTimeout);
  r.Int("Restrictions", "ConnectionTimeout", s.Restrictions.ConnectionTimeout);
  r.Int("Restrictions", "SessionTimeout", s.Restrictions.SessionTimeout);

  r.Bool("SSL", "EnableSSL", s.SSL.EnableSSL);
  r.Text("SSL", "CertFile", s.SSL.CertFile);
  r.Text("SSL", "RootCertFile", s.SSL.RootCertFile);
  r.Text("SSL", "KeyFile", s.SSL.KeyFile);
  r.Protected("SSL", "SSLPassword", s.SSL.SSLPassword);
  r.Int("SSL", "SSLVersion", s.SSL.SSLVersion);

  r.Bool("Mail", "CheckMessages", s.Mail.CheckMessages);
  r.Int("Mail", "CheckMessagesMinutes", s.Mail.CheckMessagesMinutes);
  r.Text("Mail", "FromAddress", s.Mail.FromAddress);
  r.Text("Mail", "Username", s.Mail.Username);
  r.Protected("Mail", "Password", s.Mail.Password);
  r.Text("Mail", "ContentType", s.Mail.ContentType);
  r.Text("Mail", "CharSet", s.Mail.CharSet);
  r.Text("Mail", "SMTPHost", s.Mail.SMTPHost);
  r.Int("Mail", "SMTPPort", s.Mail.SMTPPort);
  r.Int("Mail", "SMTPAuthType", s.Mail.SMTPAuthType);
  r.Int("Mail", "OpenSSLDefaultPort", s.Mail.OpenSSLDefaultPort);
  r.Int("Mail", "SSLMode", s.Mail.SSLMode);
  r.Int("Mail", "SSLMethod", s.Mail.SSLMethod);
  r.Int("Mail", "UseTLS", s.Mail.UseTLS);

  r.Int("Settings", "DefaultStringColWidth", s.Settings.DefaultStringColWidth);
  // Absent or empty means the built-in pass phrase; a marked value that does not open stays empty (a problem).
  std::string phrase;
  r.Protected("Settings", "PasswordPassPhrase", phrase);
  s.Settings.PasswordPassPhrase =
      phrase.empty() && !s.HasProblem("Settings", "PasswordPassPhrase") ? std::string(DefaultPasswordPassPhrase)
                                                                          : phrase;
  r.Text("Settings", "HelpURL", s.Settings.HelpURL);
  if (s.Settings.HelpURL.empty()) s.Settings.HelpURL = std::string(DefaultHelpURL);
  r.Text("Reports", "QueuePath", s.Reports.QueuePath);
  return s;
}

ServerSettings ReadServerSettings(const fs::path& startFolder) {
  return ReadServerSettings(ini::IniFile(ServerIniPath(startFolder)), ProtectionKeyPath(startFolder));
}

void WriteServerSettings(ini::IniFile& ini, const ServerSettings& s, const fs::path& keyFile) {
  auto protect = [&](const std::string& plain) {
    return plain.empty() ? std::string() : crypto::ProtectValue(plain, keyFile);
  };
  // Protect first: a key-file failure then leaves the file untouched.
  const std::string dbPassword = protect(s.DB.DBPassword);
  const std::string sslPassword = protect(s.SSL.SSLPassword);
  const std::string mailPassword = protect(s.Mail.Password);
  ini.Update([&](ini::IniFile& f) {
    f.WriteInteger("Server", "Port", s.Server.Port);
    if (!s.Config.Language.empty()) f.WriteString("Config", "Language", s.Config.Language);

    f.WriteInteger("DB", "DatabaseType", s.DB.DatabaseType);
    f.WriteString("DB", "DatabaseUserName", s.DB.DatabaseUserName);
    f.WriteString("DB", "DBPassword", dbPassword);
    f.WriteString("DB", "Server", s.DB.Server);
    f.WriteInteger("DB", "Port", s.DB.Port);
    f.WriteString("DB", "DatabaseName", s.DB.DatabaseName);
    f.WriteBool("DB", "EnableDBCache", s.DB.EnableDBCache);

    f.WriteInteger("Restrictions", "MaxConnections", s.Restrictions.MaxConnections);
    f.WriteInteger("Restrictions", "MaxSessions", s.Restrictions.MaxSessions);
    f.WriteInteger("Restrictions", "SessionRestrictions", s.Restrictions.SessionRestrictions);
    f.WriteInteger("Restrictions", "AjaxTimeout", s.Restrictions.AjaxTimeout);
    f.WriteInteger("Restrictions", "ConnectionTimeout", s.Restrictions.ConnectionTimeout);
    f.WriteInteger("Restrictions", "SessionTimeout", s.Restrictions.SessionTimeout);

    f.WriteBool("SSL", "EnableSSL", s.SSL.EnableSSL);
    f.WriteString("SSL", "CertFile", s.SSL.CertFile);
    f.WriteString("SSL", "RootCertFile", s.SSL.RootCertFile);
    f.WriteString("SSL", "KeyFile", s.SSL.KeyFile);
    f.WriteString("SSL", "SSLPassword", sslPassword);
    f.WriteInteger("SSL", "SSLVersion", s.SSL.SSLVersion);

    f.WriteBool("Mail", "CheckMessages", s.Mail.CheckMessages);
    f.WriteInteger("Mail", "CheckMessagesMinutes", s.Mail.CheckMessagesMinutes);
    f.WriteString("Mail", "FromAddress", s.Mail.FromAddress);
    f.WriteString("Mail", "Username", s.Mail.Username);
    f.WriteString("Mail", "Password", mailPassword);
    f.WriteString("Mail", "ContentType", s.Mail.ContentType);
    f.WriteString("Mail", "CharSet", s.Mail.CharSet);
    f.WriteString("Mail", "SMTPHost", s.Mail.SMTPHost);
    f.WriteInteger("Mail", "SMTPPort", s.Mail.SMTPPort);
    f.WriteInteger("Mail", "SMTPAuthType", s.Mail.SMTPAuthType);
    f.WriteInteger("Mail", "OpenSSLDefaultPort", s.Mail.OpenSSLDefaultPort);
    f.WriteInteger("Mail", "SSLMode", s.Mail.SSLMode);
    f.WriteInteger("Mail", "SSLMethod", s.Mail.SSLMethod);
    f.WriteInteger("Mail", "UseTLS", s.Mail.UseTLS);
  });
}

fs::path ServerIniPath(const fs::path& startFolder) { return startFolder / ServerIniFileName; }
fs::path ProtectionKeyPath(const fs::path& startFolder) { return startFolder / ProtectionKeyFileName; }

std::string LanguageFileName(std::string_view value) {
  if (value.size() >= 2 && value[1] == ':') value.remove_prefix(2);  // a drive letter
  const size_t cut = value.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? value : value.substr(cut + 1));
}

fs::path ResolveLanguageSetting(std::string_view value, const fs::path& startFolder) {
  const bool drive = value.size() >= 2 && value[1] == ':' &&
                     ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'));
  if (drive || value.find('\\') != std::string_view::npos)
    return startFolder / "Languages" / LanguageFileName(value);
  return fs::path(value);
}

int EffectiveSessionRestrictions(int stored) { return stored == 0 || stored == 2 ? stored : 1; }

void ApplyFirstRunDefaults(ini::IniFile& ini, const fs::path& startFolder, const FirstRunLocale& locale) {
  const auto languages = startFolder / "Languages";
  if (ini.ReadString("Config", "Language", "").empty()) {
    if (locale.Russian) ini.WriteString("Config", "Language", (languages / "Russian.ini").string());
    if (locale.Ukrainian) ini.WriteString("Config", "Language", (languages / "Ukrainian.ini").string());
  }
  if (ini.ReadString("Config", "Language", "").empty())
    ini.WriteString("Config", "Language", (languages / "Russian.ini").string());

  auto tryDemo = [&](std::string_view name) {
    const fs::path file = startFolder / name;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) ini.WriteString("DB", "DatabaseName", file.string());
  };
  if (ini.ReadString("DB", "DatabaseName", "").empty()) {
    if (locale.English) tryDemo(EnglishDemoDatabase);
    if (locale.Russian) tryDemo(RussianDemoDatabase);
    if (locale.Ukrainian) tryDemo(UkrainianDemoDatabase);
  }
  if (ini.ReadString("DB", "DatabaseName", "").empty()) tryDemo(RussianDemoDatabase);
}
