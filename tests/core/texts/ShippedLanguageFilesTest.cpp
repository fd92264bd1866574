// The language files that ship with the portal: every key of every reader (the session, the server's mail texts,
// the configuration tool), UTF-8 with a mark, in the layout the readers write back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "core/texts/InterfaceTexts.h"
#include "core/texts/LanguageFile.h"
#include "platform/ini/AtomicFile.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

struct Key {
  // Russian is the text that the shipped Russian file must hold for that key.
  std::string_view Section, Name, Russian;
};

// The server's mail texts.
const Key kMailTexts[] = {
    {"Razazi", "Lng_NewMessagesTitle", "Уведомление о непрочитанных сообщениях с портала Korvel"},
    {"Razazi", "Lng_NewIndicatorsTitle", "Напоминания о незаполненных показателях с портала Korvel"},
    {"Razazi", "Lng_Hello", "Здравствуйте!"},
    {"Razazi", "Lng_NewMessagesInfo",
     "На данный момент у Вас имеются непрочитанные сообщения на корпоративном портале Korvel"},
    {"Razazi", "Lng_NewIndicatorsInfo",
     "На данный момент у Вас имеются незаполненные показатели на корпоративном портале Korvel"},
    {"Razazi", "Lng_ViewMessagesInfo",
     "Вы можете ознакомиться с их содержанием зайдя на портал под своей учётной записью."},
    {"Razazi", "Lng_ViewIndicatorsInfo", "Вы можете заполнить их зайдя на портал под своей учётной записью."},
};

// The configuration tool's texts (its Russian texts are checked where the tool loads them).
const std::string_view kToolConfigKeys[] = {
    "Lng_Portal", "Lng_PortalPort", "Lng_PortalStatus", "Lng_NotStarted", "Lng_Started", "Lng_StartService",
    "Lng_AutoStart", "Lng_LocalAddress", "Lng_OpenPortal", "Lng_PortalMonitor", "Lng_OpenMonitor",
    "Lng_RemoteAddress", "Lng_PortalInfo1", "Lng_PortalInfo2", "Lng_PortalInfo3", "Lng_Restrictions",
    "Lng_MaxConnections", "Lng_MaxSessions", "Lng_SessionRestrict", "Lng_AjaxTimeout", "Lng_ConnectionTimeout",
    "Lng_SessionTimeout", "Lng_Secs", "Lng_EnableSSL", "Lng_CertFile", "Lng_RootCertFile", "Lng_KeyFile",
    "Lng_SSLPassword", "Lng_SSLVersion", "Lng_SSLInfo1", "Lng_SSLInfo2", "Lng_MailServer", "Lng_CheckMessages",
    "Lng_Minutes", "Lng_FromAddress", "Lng_Login", "Lng_Password", "Lng_SendEmail", "Lng_ConnectedSuccessfuly",
    "Lng_FailedToConnect", "Lng_SettingsSaved", "Lng_MessageSent", "Lng_SendMail", "Lng_UserEmail",
    "Lng_MailTitle", "Lng_MailText", "Lng_MailTitleInfo", "Lng_MailTextInfo", "Lng_EnableDBCache",
};
// Tool keys read from the Interface section; the five of them that are also session keys collapse
// in the set, which gives 216 instead of 221.
const std::string_view kToolInterfaceKeys[] = {
    "Lng_Language", "Lng_Save", "Lng_Close", "Lng_Database", "Lng_DatabaseType", "Lng_DBUserName",
    "Lng_DBPassword", "Lng_Server", "Lng_Port", "Lng_DatabaseName", "Lng_Connect", "Lng_DatabaseInfo1",
    "Lng_DB2Info", "Lng_InterbaseInfo", "Lng_MySQLInfo", "Lng_MSSQLServerInfo", "Lng_OracleInfo",
    "Lng_PostgreSQLInfo", "Lng_DatabaseInfo2", "Lng_SQLiteInfo", "Lng_DBUserNameInfo", "Lng_DBPasswordInfo",
    "Lng_ServerInfo", "Lng_PortInfo1", "Lng_PortInfo2", "Lng_PortInfo3", "Lng_DatabaseNameInfo2", "Lng_Send",
};

fs::path ShippedFolder() {
  // Without KR_SOURCE_DIR the files are looked up from the current folder, so the test must then
  // run from the source root.
  const char* source = std::getenv("KR_SOURCE_DIR");
  return fs::path(source ? source : ".") / "resources" / "Languages";
}

// Every (section, key) of a file, in file order, with its value.
std::vector<std::tuple<std::string, std::string, std::string>> Entries(const fs::path& file) {
  std::vector<std::tuple<std::string, std::string, std::string>> out;
  const std::string text = ini::DecodeText(*ini::ReadWholeFile(file)).Utf8;
  std::string section;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();  // a last line without its CRLF
    const std::string line = text.substr(start, end - start);
    // start jumps past the CR LF; on a last line without one it lands past the end, which ends the
    // loop.
    start = end + 2;
    if (line.empty()) continue;
    if (line.front() == '[') {
      // Drops the first and last characters, taking the line to be "[name]".
      section = line.substr(1, line.size() - 2);
    } else {
      const size_t eq = line.find('=');
      out.emplace_back(section, line.substr(0, eq), line.substr(eq + 1));
    }
  }
  return out;
}

size_t Placeholders(std::string_view s) {
  size_t n = 0;
  for (size_t p = 0; (p = s.find("%s", p)) != std::string_view::npos; p += 2) ++n;
  return n;
}

}  // namespace

TEST(ShippedLanguageFiles, EveryFileHoldsEveryKeyOfEveryReader) {
  std::set<std::pair<std::string, std::string>> expected;
  for (const InterfaceTextDefault& t : InterfaceTextDefaults()) expected.emplace(t.Section, t.Key);
  for (const Key& k : kMailTexts) expected.emplace(k.Section, k.Name);
  for (std::string_view k : kToolConfigKeys) expected.emplace("Config", k);
  for (std::string_view k : kToolInterfaceKeys) expected.emplace("Interface", k);
  ASSERT_EQ(expected.size(), 216u);  // 137 + 7 + 77, less the five keys the tool shares with the session

  const auto russian = Entries(ShippedFolder() / "Russian.ini");
  std::map<std::pair<std::string, std::string>, std::string> russianValues;
  // A key missing from the Russian file is later read through operator[], which inserts an empty
  // value with no placeholders.
  for (const auto& [s, k, v] : russian) russianValues[{s, k}] = v;

  for (const char* name : {"Russian.ini", "English.ini", "Ukrainian.ini"}) {
    SCOPED_TRACE(name);
    const fs::path file = ShippedFolder() / name;
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string bytes = *ini::ReadWholeFile(file);
    // Every shipped file must be UTF-8 with a mark.
    EXPECT_EQ(ini::DecodeText(bytes).Encoding, ini::TextEncoding::Utf8Bom);
    std::set<std::pair<std::string, std::string>> keys;
    for (const auto& [section, key, value] : Entries(file)) {
      SCOPED_TRACE(section + " " + key);
      EXPECT_TRUE(keys.emplace(section, key).second) << "twice";
      EXPECT_FALSE(value.empty());
      // A translation keeps the placeholders of the text it translates.
      EXPECT_EQ(Placeholders(value), Placeholders(russianValues[{section, key}]));
    }
    // The keys must equal the expected set exactly, with none missing and none extra.
    EXPECT_EQ(keys, expected);

    // Every reader finds its texts complete: loading a copy adds nothing and leaves the bytes as they are.
    TempFolder dir;
    // Loading works on a copy, so the shipped file itself is never written.
    fs::copy_file(file, dir / name);
    TInterfaceTexts texts;
    texts.Load(dir / name);
    EXPECT_EQ(dir.Read(name), bytes);
  }
}

TEST(ShippedLanguageFiles, RussianHoldsTheBuiltInDefaults) {
  const LanguageFile russian(ShippedFolder() / "Russian.ini");
  // The framework's texts are built in as it wrote them (English); the Russian file holds their translations.
  const std::set<std::string_view> englishBuiltIn = {"Lng_ConnectionsBusy", "Lng_FileNotStored"};
  for (const InterfaceTextDefault& t : InterfaceTextDefaults()) {
    if (englishBuiltIn.contains(t.Key))
      EXPECT_NE(russian.ReadString(t.Section, t.Key), t.Default) << t.Key;
    else
      EXPECT_EQ(russian.ReadString(t.Section, t.Key), t.Default) << t.Key;
  }
  for (const Key& k : kMailTexts) EXPECT_EQ(russian.ReadString(k.Section, k.Name), k.Russian) << k.Name;
  // The same key name carries different texts in the Config and Interface sections.
  EXPECT_EQ(russian.ReadString("Config", "Lng_Login"), "Логин");
  EXPECT_EQ(russian.ReadString("Interface", "Lng_Login"), "Авторизация");

  TempFolder dir;
  fs::copy_file(ShippedFolder() / "English.ini", dir / "English.ini");
  TInterfaceTexts english;
  english.Load(dir / "English.ini");
  EXPECT_EQ(english.Lng_Login2, "Sign in");
  // The English text of the delete prompt keeps its single %s, so the name is inserted once and
  // its angle brackets pass through unchanged.
  EXPECT_EQ(FillText(english.Lng_DeleteItem, {"Report <1>"}), "Delete \"Report <1>\"?");
}
