/*
 * Checks that ReadServerSettings turns the Server.ini of a folder into a ServerSettings value, and
 * that WriteServerSettings, ApplyFirstRunDefaults and the language-path helpers agree with that
 * reader. One table lists every section and key with its reader default and a getter that prints
 * the matching field as text. That table drives the default, bad-number and write-order tests, so
 * each new setting needs a row here. Protected values are made with crypto::ProtectValue against
 * the key at ProtectionKeyPath of the same folder, so a value protected for another folder must
 * fail to open. Each test works in its own TempFolder.
 */
#include "core/settings/ServerSettings.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/crypto/ProtectedValue.h"
#include "tests/support/TempFolder.h"

namespace {

// Every key with its reader default and a way to see the field.
struct KeyCase {
  // Section and key are compared as plain text in the save test, so they must be spelled as the
  // file spells them.
  const char* section;
  const char* key;
  std::string def;
  // Prints the field through one of the S overloads so that every kind of field can be compared
  // with def as text.
  std::function<std::string(const ServerSettings&)> get;
};

// Ints print in decimal and bools as "true" or "false": a Port of 8077 prints as "8077" and an
// EnableDBCache of true as "true", matching the def column.
std::string S(int v) { return std::to_string(v); }
std::string S(bool v) { return v ? "true" : "false"; }
std::string S(const std::string& v) { return v; }

// expr is a member path under the settings object, so KEY("Server", "Port", "8077", Server.Port)
// reads s.Server.Port; the lambda captures nothing, so it converts to the std::function of the
// row.
#define KEY(section, key, def, expr) \
  KeyCase { section, key, def, [](const ServerSettings& s) { return S(s.expr); } }

// Built once on first use and shared by every test; within a section the rows are in the order
// that the save test expects the keys to appear in the file.
const std::vector<KeyCase>& AllKeys() {
  static const std::vector<KeyCase> keys = {
      KEY("Server", "Port", "8077", Server.Port),
      KEY("Config", "Language", "", Config.Language),
      KEY("DB", "DatabaseType", "6", DB.DatabaseType),
      KEY("DB", "DatabaseUserName", "", DB.DatabaseUserName),
      KEY("DB", "DBPassword", "", DB.DBPassword),
      KEY("DB", "Server", "", DB.Server),
      KEY("DB", "Port", "0", DB.Port),
      KEY("DB", "DatabaseName", "", DB.DatabaseName),
      KEY("DB", "EnableDBCache", "true", DB.EnableDBCache),
      KEY("Restrictions", "MaxConnections", "500", Restrictions.MaxConnections),
      KEY("Restrictions", "MaxSessions", "250", Restrictions.MaxSessions),
      KEY("Restrictions", "SessionRestrictions", "1", Restrictions.SessionRestrictions),
      KEY("Restrictions", "AjaxTimeout", "300000", Restrictions.AjaxTimeout),
      KEY("Restrictions", "ConnectionTimeout", "120", Restrictions.ConnectionTimeout),
      KEY("Restrictions", "SessionTimeout", "600000", Restrictions.SessionTimeout),
      KEY("SSL", "EnableSSL", "false", SSL.EnableSSL),
      KEY("SSL", "CertFile", "", SSL.CertFile),
      KEY("SSL", "RootCertFile", "", SSL.RootCertFile),
      KEY("SSL", "KeyFile", "", SSL.KeyFile),
      KEY("SSL", "SSLPassword", "", SSL.SSLPassword),
      KEY("SSL", "SSLVersion", "4", SSL.SSLVersion),
      KEY("Mail", "CheckMessages", "true", Mail.CheckMessages),
      KEY("Mail", "CheckMessagesMinutes", "3600000", Mail.CheckMessagesMinutes),
      KEY("Mail", "FromAddress", "portal@example.com", Mail.FromAddress),
      KEY("Mail", "Username", "portal@example.com", Mail.Username),
      KEY("Mail", "Password", "", Mail.Password),
      KEY("Mail", "ContentType", "text/plain", Mail.ContentType),
      KEY("Mail", "CharSet", "UTF-8", Mail.CharSet),
      KEY("Mail", "SMTPHost", "smtp.example.com", Mail.SMTPHost),
      KEY("Mail", "SMTPPort", "465", Mail.SMTPPort),
      KEY("Mail", "SMTPAuthType", "0", Mail.SMTPAuthType),
      KEY("Mail", "OpenSSLDefaultPort", "0", Mail.OpenSSLDefaultPort),
      KEY("Mail", "SSLMode", "0", Mail.SSLMode),
      KEY("Mail", "SSLMethod", "0", Mail.SSLMethod),
      KEY("Mail", "UseTLS", "0", Mail.UseTLS),
      KEY("Settings", "DefaultStringColWidth", "255", Settings.DefaultStringColWidth),
      KEY("Settings", "PasswordPassPhrase", "qubj7", Settings.PasswordPassPhrase),
      KEY("Reports", "QueuePath", "", Reports.QueuePath),
  };
  return keys;
}

// True only for a non-empty run of decimal digits: "8077" and "0" pass, while "" or a text default
// do not.
bool IsNumeric(const std::string& def) { return !def.empty() && def.find_first_not_of("0123456789") == std::string::npos; }

}  // namespace

// Reading from a folder with no Server.ini must give every reader default, list no problem and
// leave the folder without the file.
TEST(ServerSettings, MissingFileGivesEveryDefault) {
  TempFolder dir;
  const ServerSettings s = ReadServerSettings(dir.path());
  for (const KeyCase& k : AllKeys()) {
    SCOPED_TRACE(std::string(k.section) + "/" + k.key);
    EXPECT_EQ(k.get(s), k.def);
  }
  EXPECT_TRUE(s.Problems.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "Server.ini"));  // reading writes nothing
}

TEST(ServerSettings, NotANumberGivesTheDefault) {
  TempFolder dir;
  std::string text;
  std::string section;
  for (const KeyCase& k : AllKeys()) {
    // Only keys whose default is a number or a boolean get "abc", since a text key would simply
    // keep "abc" as its value.
    if (!IsNumeric(k.def) && k.def != "true" && k.def != "false") continue;
    // A header is written only when the section changes; this gives one header per section because
    // AllKeys keeps each section's keys together.
    if (section != k.section) text += std::string("[") + (section = k.section) + "]\n";
    text += std::string(k.key) + "=abc\n";
  }
  dir.Write("Server.ini", text);
  // Every unparsable number or boolean must fall back to its default, never to zero or false.
  const ServerSettings s = ReadServerSettings(dir.path());
  for (const KeyCase& k : AllKeys()) {
    SCOPED_TRACE(std::string(k.section) + "/" + k.key);
    EXPECT_EQ(k.get(s), k.def);
  }
}

TEST(ServerSettings, ReadsStoredValues) {
  TempFolder dir;
  dir.Write("Server.ini",
            "[server]\nport=9443\n"
            "[Config]\nLanguage=/srv/portal/Languages/English.ini\n"
            "[DB]\nDatabaseType=5\nDatabaseUserName=portal\nDBPassword=plain secret\nServer=localhost\nPort=5432\n"
            "DatabaseName=org\nEnableDBCache=0\n"
            "[Restrictions]\nMaxConnections=10\nMaxSessions=5\nSessionRestrictions=7\nAjaxTimeout=1000\n"
            "ConnectionTimeout=3\nSessionTimeout=2000\n"
            "[SSL]\nEnableSSL=2\nCertFile=/c.pem\nRootCertFile=/r.pem\nKeyFile=/k.pem\nSSLVersion=9\n"
            "[Mail]\nCheckMessages=0\nCheckMessagesMinutes=0\nFromAddress=a@b.c\nUsername=u\nContentType=text/html\n"
            "CharSet=windows-1251\nSMTPHost=mail.local\nSMTPPort=25\nSMTPAuthType=1\nOpenSSLDefaultPort=587\n"
            "SSLMode=1\nSSLMethod=3\nUseTLS=2\n"
            "[Settings]\nDefaultStringColWidth=-3\nPasswordPassPhrase=\n"
            "[Reports]\nQueuePath=/var/queue/\n");
  const ServerSettings s = ReadServerSettings(dir.path());
  EXPECT_EQ(s.Server.Port, 9443);
  EXPECT_EQ(s.Config.Language, "/srv/portal/Languages/English.ini");
  EXPECT_EQ(s.DB.DatabaseType, 5);
  EXPECT_EQ(s.DB.DBPassword, "plain secret");  // a value without the marker is the password itself
  EXPECT_EQ(s.DB.Port, 5432);
  // A stored 0 is false even though the default is true.
  EXPECT_FALSE(s.DB.EnableDBCache);
  EXPECT_EQ(s.Restrictions.SessionRestrictions, 7);
  // The field keeps the stored 7 as it is, and only EffectiveSessionRestrictions maps it: the
  // table below shows 0, 1 and 2 passing through, while 5, 7 and -1 all become 1.
  EXPECT_EQ(EffectiveSessionRestrictions(s.Restrictions.SessionRestrictions), 1);
  EXPECT_TRUE(s.SSL.EnableSSL);  // any non-zero number is true
  EXPECT_EQ(s.SSL.SSLVersion, 9);
  EXPECT_FALSE(s.Mail.CheckMessages);
  // A stored 0 is taken as it stands and is not replaced by the default.
  EXPECT_EQ(s.Mail.CheckMessagesMinutes, 0);
  EXPECT_EQ(s.Mail.OpenSSLDefaultPort, 587);
  EXPECT_EQ(s.Mail.UseTLS, 2);
  EXPECT_EQ(s.Settings.DefaultStringColWidth, -3);           // taken as it stands
  EXPECT_EQ(s.Settings.PasswordPassPhrase, "qubj7");         // empty means the built-in phrase
  EXPECT_EQ(s.Reports.QueuePath, "/var/queue/");
  const struct {
    int stored, effective;
  } restrictions[] = {{0, 0}, {1, 1}, {2, 2}, {5, 1}, {7, 1}, {-1, 1}};
  for (const auto& r : restrictions) EXPECT_EQ(EffectiveSessionRestrictions(r.stored), r.effective) << r.stored;
}

// Writes four marked values: one protected with this folder's key, one protected with another
// folder's key, and one whose text after ENC1: cannot be decoded; the phrase is also protected
// with this folder's key.
TEST(ServerSettings, ProtectedValues) {
  TempFolder dir;
  const auto key = ProtectionKeyPath(dir.path());
  // The semicolon and quote in this password must come back unchanged after protecting, writing
  // and reading.
  const std::string mail = crypto::ProtectValue("mail pass;\"x", key);
  const std::string phrase = crypto::ProtectValue("abcde", key);
  TempFolder other;
  const std::string foreign = crypto::ProtectValue("other machine", ProtectionKeyPath(other.path()));
  dir.Write("Server.ini", "[Mail]\nPassword=" + mail + "\n[SSL]\nSSLPassword=" + foreign +
                              "\n[DB]\nDBPassword=ENC1:not base64!\n[Settings]\nPasswordPassPhrase=" + phrase + "\n");
  const ServerSettings s = ReadServerSettings(dir.path());
  EXPECT_EQ(s.Mail.Password, "mail pass;\"x");
  EXPECT_EQ(s.Settings.PasswordPassPhrase, "abcde");
  // Marked values that do not open are never used as passwords: empty, and listed without the value.
  EXPECT_EQ(s.SSL.SSLPassword, "");
  EXPECT_EQ(s.DB.DBPassword, "");
  // Exactly the two values that fail to open are listed; HasProblem matches section and key
  // without regard to case, as the lowercase call shows.
  ASSERT_EQ(s.Problems.size(), 2u);
  EXPECT_TRUE(s.HasProblem("SSL", "SSLPassword"));
  EXPECT_TRUE(s.HasProblem("db", "dbpassword"));
  for (const auto& p : s.Problems) {
    // Each message names its place as "[Section] Key" and never repeats the marked text.
    EXPECT_NE(p.Message.find("[" + p.Section + "] " + p.Key), std::string::npos) << p.Message;
    EXPECT_EQ(p.Message.find("ENC1:"), std::string::npos) << p.Message;
  }
}

TEST(ServerSettings, SaveWritesEveryKeyInOrderAndKeepsTheRest) {
  TempFolder dir;
  // The existing file holds a comment, a value, a section unknown to the settings and an unknown
  // key in a known section; all of them must remain at the very start of the file.
  dir.Write("Server.ini", "; hand-made note\n[Settings]\nDefaultStringColWidth=100\n[Custom]\nx=1\n[Mail]\nX-Custom=1\n");
  ServerSettings s;
  s.Config.Language = "/p/Languages/Russian.ini";
  s.DB.DBPassword = "db secret";
  s.DB.DatabaseName = " /data/Demo.sqlite ";  // texts as typed
  s.Mail.Password = "";                        // empty stays empty
  ini::IniFile file(dir / "Server.ini");
  // The same IniFile object is written through again at the end of the test.
  WriteServerSettings(file, s, ProtectionKeyPath(dir.path()));

  const std::string text = dir.Read("Server.ini");
  EXPECT_EQ(text.find("; hand-made note\n[Settings]\nDefaultStringColWidth=100\n[Custom]\nx=1\n[Mail]\nX-Custom=1\n"), 0u);
  EXPECT_EQ(text.find("db secret"), std::string::npos);  // never in the clear
  // Every key of the tool is written, in the tool's order within its section.
  size_t last = 0;
  std::string lastSection;
  for (const KeyCase& k : AllKeys()) {
    // Settings and Reports keys are left out of the check; DefaultStringColWidth still reading 100
    // afterwards shows that the write did not put the default 255 there.
    if (std::string(k.section) == "Settings" || std::string(k.section) == "Reports") continue;
    SCOPED_TRACE(std::string(k.section) + "/" + k.key);
    const size_t header = text.find(std::string("[") + k.section + "]");
    ASSERT_NE(header, std::string::npos);
    // Searching for a newline before the key keeps "Port=" from matching inside "SMTPPort=", and
    // starting at the section header finds DB's Port rather than Server's.
    const size_t at = text.find("\n" + std::string(k.key) + "=", header);
    ASSERT_NE(at, std::string::npos);
    if (lastSection == k.section) {
      EXPECT_GT(at, last);
    }
    last = at;
    lastSection = k.section;
  }
  // The empty mail password is written as an empty value, not as a marked one.
  EXPECT_NE(text.find("\nPassword=\n"), std::string::npos);
  // A true boolean is written as 1, while the reader accepts any non-zero number.
  EXPECT_NE(text.find("\nEnableDBCache=1\n"), std::string::npos);

  const ServerSettings back = ReadServerSettings(dir.path());
  EXPECT_EQ(back.DB.DBPassword, "db secret");
  EXPECT_EQ(back.DB.DatabaseName, "/data/Demo.sqlite");  // trimmed when read, as every reader does
  EXPECT_EQ(back.Settings.DefaultStringColWidth, 100);
  EXPECT_EQ(back.Config.Language, "/p/Languages/Russian.ini");
  // The stored database password carries the ENC1: marker, the same marker that the reader treats
  // as protected.
  EXPECT_TRUE(ini::IniFile(dir / "Server.ini").ReadString("DB", "DBPassword", "").starts_with("ENC1:"));

  // A default ServerSettings has an empty Language, and writing it must leave the earlier path in
  // place rather than clear it.
  ServerSettings noLanguage;  // no language selected: the key stays as it is
  WriteServerSettings(file, noLanguage, ProtectionKeyPath(dir.path()));
  EXPECT_EQ(ReadServerSettings(dir.path()).Config.Language, "/p/Languages/Russian.ini");
}

// Values with a drive letter or backslashes are reduced to their file name and placed under
// home/Languages; a POSIX path, absolute or relative, is kept as it is.
TEST(ServerSettings, LanguageSettingOnLinux) {
  const std::filesystem::path home = "/opt/portal";
  const struct {
    const char* value;
    const char* path;
  } cases[] = {
      {"C:\\Razazi\\Languages\\English.ini", "/opt/portal/Languages/English.ini"},
      {"d:English.ini", "/opt/portal/Languages/English.ini"},
      {"..\\Languages\\Russian.ini", "/opt/portal/Languages/Russian.ini"},
      {"/srv/lang/Russian.ini", "/srv/lang/Russian.ini"},
      {"relative/Russian.ini", "relative/Russian.ini"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveLanguageSetting(c.value, home), c.path) << c.value;
  // The file name is whatever follows the last backslash or slash, or the whole value when there
  // is neither.
  EXPECT_EQ(LanguageFileName("C:\\x\\Ukrainian.ini"), "Ukrainian.ini");
  EXPECT_EQ(LanguageFileName("/x/y/English.ini"), "English.ini");
  EXPECT_EQ(LanguageFileName("Russian.ini"), "Russian.ini");
}

// With both Ukrainian and English set, the language is Ukrainian, and the database is the first
// demo file present in the order Ukrainian, English, Russian; with no demo file, the database
// stays empty.
TEST(ServerSettings, FirstRunDefaults) {
  const struct {
    FirstRunLocale locale;
    std::vector<std::string_view> demos;
    const char* language;
    std::string_view database;
  } cases[] = {
      {{.Russian = true}, {RussianDemoDatabase}, "Russian.ini", RussianDemoDatabase},
      {{.Russian = true}, {}, "Russian.ini", ""},
      {{.Ukrainian = true, .English = true}, {UkrainianDemoDatabase, EnglishDemoDatabase, RussianDemoDatabase},
       "Ukrainian.ini", UkrainianDemoDatabase},
      {{.Ukrainian = true, .English = true}, {EnglishDemoDatabase, RussianDemoDatabase}, "Ukrainian.ini",
       EnglishDemoDatabase},
      {{.Ukrainian = true, .English = true}, {RussianDemoDatabase}, "Ukrainian.ini", RussianDemoDatabase},
      {{}, {RussianDemoDatabase}, "Russian.ini", RussianDemoDatabase},  // another language starts in Russian
  };
  for (const auto& c : cases) {
    TempFolder dir;
    for (auto demo : c.demos) dir.Write(demo, "");
    ini::IniFile file(dir / "Server.ini");
    ApplyFirstRunDefaults(file, dir.path(), c.locale);
    const ServerSettings s = ReadServerSettings(dir.path());
    // The language is stored as a full path under the folder's Languages, not as a bare file name.
    EXPECT_EQ(s.Config.Language, (dir / "Languages" / c.language).string());
    EXPECT_EQ(s.DB.DatabaseName, c.database.empty() ? std::string() : (dir / c.database).string());
    // Only one section is written when no demo database exists, and a second one holds
    // DatabaseName when a demo database does.
    EXPECT_EQ(ini::IniFile(dir / "Server.ini").ReadSections().size(), c.database.empty() ? 1u : 2u);
  }
  TempFolder kept;  // a database already set stays
  kept.Write(RussianDemoDatabase, "");
  kept.Write("Server.ini", "[DB]\nDatabaseName=/data/org.sqlite\n");
  ini::IniFile file(kept / "Server.ini");
  // An existing DatabaseName is kept even though a matching demo file is present.
  ApplyFirstRunDefaults(file, kept.path(), {.Russian = true});
  EXPECT_EQ(ReadServerSettings(kept.path()).DB.DatabaseName, "/data/org.sqlite");
}
