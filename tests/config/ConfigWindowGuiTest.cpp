// The settings window on the offscreen platform: loading and saving every key, the unit conversions, the
// database-type switch, first-run defaults, texts and the language switch, the hints, the file pickers, start at
// logon and the server status.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>

#include <signal.h>

#include <chrono>
#include <thread>

#include "config/SendMailUnit.h"
#include "core/texts/LanguageFile.h"
#include "platform/crypto/ProtectedValue.h"
#include "platform/ini/IniFile.h"
#include "platform/os/Autostart.h"
#include "platform/os/Processes.h"
#include "tests/config/ConfigTestSupport.h"

namespace fs = std::filesystem;
using namespace configtest;

namespace {

// Each test owns a fresh tool folder and recorder. Windows are made through Open, so every test
// sees both the first-run defaults written on construction and the load done by show().
class ConfigWindowGuiTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }

  // Creates the window (first-run defaults) and shows it (loading).
  std::unique_ptr<TMain> Open(QLocale::Language language = QLocale::Russian,
                              QLocale::Territory territory = QLocale::Russia, QString currency = QString()) {
    TConfigEnvironment env = TestEnvironment(folder_, rec_, language, territory);
    // The currency symbol is part of the locale the window is built with, because the first-run
    // defaults look at it as well as language and territory, as the hryvnia cases below show.
    env.Locale.CurrencySymbol = currency;
    auto w = std::make_unique<TMain>(std::move(env));
    w->show();
    return w;
  }
  ini::IniFile Ini() const { return ini::IniFile(folder_ / "Server.ini"); }

  ToolFolder folder_;
  std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
};

// The keys the tool writes, in the order it writes them.
const std::vector<std::pair<std::string, std::string>> kSavedKeys = {
    {"Server", "Port"},
    {"Config", "Language"},
    {"DB", "DatabaseType"},
    {"DB", "DatabaseUserName"},
    {"DB", "DBPassword"},
    {"DB", "Server"},
    {"DB", "Port"},
    {"DB", "DatabaseName"},
    {"DB", "EnableDBCache"},
    {"Restrictions", "MaxConnections"},
    {"Restrictions", "MaxSessions"},
    {"Restrictions", "SessionRestrictions"},
    {"Restrictions", "AjaxTimeout"},
    {"Restrictions", "ConnectionTimeout"},
    {"Restrictions", "SessionTimeout"},
    {"SSL", "EnableSSL"},
    {"SSL", "CertFile"},
    {"SSL", "RootCertFile"},
    {"SSL", "KeyFile"},
    {"SSL", "SSLPassword"},
    {"SSL", "SSLVersion"},
    {"Mail", "CheckMessages"},
    {"Mail", "CheckMessagesMinutes"},
    {"Mail", "FromAddress"},
    {"Mail", "Username"},
    {"Mail", "Password"},
    {"Mail", "ContentType"},
    {"Mail", "CharSet"},
    {"Mail", "SMTPHost"},
    {"Mail", "SMTPPort"},
    {"Mail", "SMTPAuthType"},
    {"Mail", "OpenSSLDefaultPort"},
    {"Mail", "SSLMode"},
    {"Mail", "SSLMethod"},
    {"Mail", "UseTLS"},
};

TEST_F(ConfigWindowGuiTest, LoadsEveryKeyAndSavesItBackWithTheConversions) {
  folder_.CopyShippedLanguages();
  // The values are chosen to hit each conversion and limit. AjaxTimeout 299999 ms shows as 299 s,
  // SessionTimeout "abc" falls back to its default, CheckMessagesMinutes 90000 ms shows as 1
  // minute, EnableSSL=2 reads as ticked, and a Windows path for the language still selects
  // English.ini by its file name.
  folder_.Write("Server.ini",
                "; written by hand\n"
                "[Server]\nPort=8090\n"
                "[Config]\nLanguage=C:\\Korvel\\Languages\\English.ini\n"
                "[DB]\nDatabaseType=5\nDatabaseUserName=kr\nDBPassword=p@ss word\nServer=db.local\nPort=5433\n"
                "DatabaseName=korvel\nEnableDBCache=0\nNote=kept\n"
                "[Restrictions]\nMaxConnections=900\nMaxSessions=-3\nSessionRestrictions=2\nAjaxTimeout=299999\n"
                "ConnectionTimeout=77\nSessionTimeout=abc\n"
                "[SSL]\nEnableSSL=2\nCertFile=/etc/kr/cert.pem\nRootCertFile=/etc/kr/root.pem\nKeyFile=/etc/kr/key.pem\n"
                "SSLPassword=keypass\nSSLVersion=2\n"
                "[Mail]\nCheckMessages=0\nCheckMessagesMinutes=90000\nFromAddress=portal@firm.test\nUsername=mailer\n"
                "Password=mailpass\nContentType=text/html\nCharSet=windows-1251\nSMTPHost=127.0.0.1\nSMTPPort=2525\n"
                "SMTPAuthType=2\nOpenSSLDefaultPort=993\nSSLMode=1\nSSLMethod=3\nUseTLS=3\n"
                "[Settings]\nPasswordPassPhrase=other\n");
  auto w = Open();
  TMain& m = *w;
  EXPECT_EQ(m.PageControl->currentIndex(), 0);
  EXPECT_EQ(m.Box_Languages->currentText(), "English.ini");
  EXPECT_EQ(m.Text_PortalPort->text(), "Portal port:");
  EXPECT_EQ(m.PortalPort->value(), 8090);
  EXPECT_EQ(m.Box_Databases->currentText(), "PostgreSQL");
  EXPECT_EQ(S(m.DatabaseUserName->text()), "kr");
  EXPECT_EQ(S(m.DBPassword->text()), "p@ss word");
  EXPECT_EQ(m.DBPassword->echoMode(), QLineEdit::Password);
  EXPECT_EQ(S(m.Server->text()), "db.local");
  EXPECT_EQ(S(m.Port->text()), "5433");
  EXPECT_EQ(S(m.DatabaseName->text()), "korvel");
  EXPECT_FALSE(m.CheckBox_EnableDBCache->isChecked());
  EXPECT_EQ(m.MaxConnections->value(), 900);
  // A negative session count is shown as stored, not clamped.
  EXPECT_EQ(m.MaxSessions->value(), -3);
  EXPECT_EQ(m.Box_SessionRestrictions->currentText(), "1 per PC");
  // 299999 ms is shown in whole seconds, dropping the remainder: 299.
  EXPECT_EQ(m.AjaxTimeout->value(), 299);
  EXPECT_EQ(m.ConnectionTimeout->value(), 77);
  EXPECT_EQ(m.SessionTimeout->value(), 600) << "not a number: the key's default";
  EXPECT_TRUE(m.CheckBox_EnableSSL->isChecked());
  EXPECT_EQ(S(m.KeyFile->text()), "/etc/kr/key.pem");
  EXPECT_EQ(S(m.SSLPassword->text()), "keypass");
  EXPECT_EQ(m.Box_SSLVersion->currentText(), "sslvTLSv1_2");
  EXPECT_FALSE(m.CheckBox_CheckMessages->isChecked());
  // 90000 ms is 1.5 minutes, shown as 1.
  EXPECT_EQ(m.CheckMessagesMinutes->value(), 1);
  EXPECT_EQ(S(m.Password->text()), "mailpass");
  EXPECT_EQ(m.SMTPPort->value(), 2525);
  EXPECT_EQ(m.Box_SMTPAuthType->currentText(), "satSASL");
  EXPECT_EQ(m.OpenSSLDefaultPort->value(), 993);
  EXPECT_EQ(m.Box_SSLMode->currentText(), "sslmClient");
  EXPECT_EQ(m.Box_SSLMethod->currentText(), "sslvTLSv1_2");
  EXPECT_EQ(m.Box_UseTLS->currentText(), "utUseExplicitTLS");
  // The local addresses are built from the port just loaded.
  EXPECT_EQ(S(m.LocalAddress->text()), "localhost:8090");
  EXPECT_EQ(S(m.LocalMonitor->text()), "localhost:8090/server");
  EXPECT_TRUE(m.PublicAddress->text().endsWith(":8090"));
  EXPECT_TRUE(rec_->Errors.empty()) << S(rec_->Errors.front());

  // Only one value is changed before the save, so the keys below show how untouched values come
  // back after their conversions.
  m.PortalPort->setValue(8091);
  m.Button_Save->click();
  ASSERT_EQ(rec_->Messages.size(), 1u);
  EXPECT_EQ(rec_->Messages[0], QString::fromStdString(m.Texts().Lng_SettingsSaved));

  const ini::IniFile ini = Ini();
  EXPECT_EQ(ini.ReadString("Server", "Port", ""), "8091");
  // The language is written as a path inside this tool folder, not as the Windows path it was
  // loaded from.
  EXPECT_EQ(ini.ReadString("Config", "Language", ""), (folder_ / "Languages/English.ini").string());
  EXPECT_EQ(ini.ReadString("DB", "DatabaseType", ""), "5");
  EXPECT_EQ(ini.ReadString("DB", "Port", ""), "5433");
  EXPECT_EQ(ini.ReadString("DB", "EnableDBCache", ""), "0");
  // A key the tool does not know stays in its section.
  EXPECT_EQ(ini.ReadString("DB", "Note", ""), "kept");
  EXPECT_EQ(ini.ReadString("Restrictions", "MaxSessions", ""), "-3");
  // 299 s saves as 299000, so the 999 ms dropped on loading are lost.
  EXPECT_EQ(ini.ReadString("Restrictions", "AjaxTimeout", ""), "299000");
  EXPECT_EQ(ini.ReadString("Restrictions", "ConnectionTimeout", ""), "77");
  // The fallback of 600 s is saved as 600000 ms and replaces the text "abc".
  EXPECT_EQ(ini.ReadString("Restrictions", "SessionTimeout", ""), "600000");
  // EnableSSL=2 is saved back as 1.
  EXPECT_EQ(ini.ReadString("SSL", "EnableSSL", ""), "1");
  // 1 minute saves as 60000, not as the 90000 that was read.
  EXPECT_EQ(ini.ReadString("Mail", "CheckMessagesMinutes", ""), "60000");
  EXPECT_EQ(ini.ReadString("Mail", "OpenSSLDefaultPort", ""), "993");
  EXPECT_EQ(ini.ReadString("Mail", "UseTLS", ""), "3");
  EXPECT_EQ(ini.ReadString("Settings", "PasswordPassPhrase", ""), "other") << "never touched by the tool";
  // The passwords are stored protected and open to what was typed.
  for (auto [section, key, plain] : {std::tuple{"DB", "DBPassword", "p@ss word"}, {"SSL", "SSLPassword", "keypass"},
                                     {"Mail", "Password", "mailpass"}}) {
    // Each password is stored in protected form and opens, with the Server.key file of the folder,
    // to exactly what was typed.
    const std::string stored = ini.ReadString(section, key, "");
    EXPECT_TRUE(crypto::IsProtectedValue(stored)) << section << " " << key;
    EXPECT_EQ(crypto::UnprotectValue(stored, folder_ / "Server.key"), plain);
  }
  // The hand-written comment survives the save.
  EXPECT_NE(folder_.Read("Server.ini").find("; written by hand"), std::string::npos);

  // Loading the saved file again gives the same controls.
  auto again = Open();
  // A second window reads the protected passwords and the converted values back unchanged, so
  // loading and saving agree.
  EXPECT_EQ(again->PortalPort->value(), 8091);
  EXPECT_EQ(S(again->DBPassword->text()), "p@ss word");
  EXPECT_EQ(again->AjaxTimeout->value(), 299);
  EXPECT_EQ(again->CheckMessagesMinutes->value(), 1);
}

TEST_F(ConfigWindowGuiTest, SavesEveryKeyInItsOrderIntoANewFile) {
  auto w = Open();
  // Server.ini is removed after the window has loaded, so the save must create the file from
  // nothing and write the keys section by section in the order of kSavedKeys.
  fs::remove(folder_ / "Server.ini");
  w->Button_Save->click();
  const ini::IniFile ini = Ini();
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string& section : ini.ReadSections())
    for (const std::string& key : ini.ReadSection(section)) keys.emplace_back(section, key);
  std::vector<std::pair<std::string, std::string>> expected = kSavedKeys;
  // No language file in the folder: nothing is selected, so no language is written.
  std::erase(expected, std::pair<std::string, std::string>{"Config", "Language"});
  EXPECT_EQ(keys, expected);
  // The sender address of a new setup is saved as the placeholder.
  EXPECT_EQ(ini.ReadString("Mail", "FromAddress", ""), std::string(PlaceholderMailAddress));
  // The default "x" tells an empty stored value apart from a missing key.
  EXPECT_EQ(ini.ReadString("DB", "DBPassword", "x"), "") << "an empty password is stored empty";
}

TEST_F(ConfigWindowGuiTest, ConvertsMillisecondsToSecondsAndMinutesAndBack) {
  const struct {
    const char *section, *key;
    int stored, shown, saved;
  } cases[] = {
      {"Restrictions", "AjaxTimeout", 299999, 299, 299000}, {"Restrictions", "SessionTimeout", 600000, 600, 600000},
      {"Restrictions", "SessionTimeout", 999, 0, 0},         {"Mail", "CheckMessagesMinutes", 90000, 1, 60000},
      {"Mail", "CheckMessagesMinutes", 30000, 0, 0},         {"Mail", "CheckMessagesMinutes", 3600000, 60, 3600000},
      {"Restrictions", "ConnectionTimeout", 120, 120, 120},
  };
  // Each row is written, loaded and saved again. Times in ms are shown cut to whole seconds or
  // minutes: 999 ms shows as 0 s and saves as 0, 30000 ms shows as 0 minutes and saves as 0, and
  // 3600000 ms shows as 60 minutes. ConnectionTimeout is taken as it is.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored));
    Ini().WriteInteger(c.section, c.key, c.stored);
    auto w = Open();
    // The spin box is found by object name, which here equals the key.
    EXPECT_EQ(Find<QSpinBox>(*w, c.key)->value(), c.shown);
    w->Button_Save->click();
    EXPECT_EQ(Ini().ReadInteger(c.section, c.key, -1), c.saved);
  }
}

TEST_F(ConfigWindowGuiTest, DatabaseTypeSwitchEmptiesTheLineAndSetsThePort) {
  auto w = Open();
  TMain& m = *w;
  const struct {
    int type;
    bool credentials, port;
    const char* portText;
  } table[] = {{0, true, true, "50000"},   {1, true, false, ""}, {2, true, true, "3306"}, {3, true, false, ""},
               {4, true, false, ""},       {5, true, true, "5432"}, {6, false, false, ""}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.type);
    // The box first goes to another type, so the switch that follows is a real change of index and
    // its handler runs.
    m.Box_Databases->setCurrentIndex(row.type == 6 ? 0 : 6);
    // Filled so that the switch can be seen emptying them.
    m.DatabaseName->setText("name");
    m.DatabaseUserName->setText("user");
    m.Box_Databases->setCurrentIndex(row.type);
    EXPECT_EQ(m.DatabaseUserName->text(), "");
    EXPECT_EQ(m.DatabaseName->text(), "");
    EXPECT_EQ(m.DBPassword->text(), "");
    EXPECT_EQ(m.Server->text(), "");
    EXPECT_EQ(S(m.Port->text()), row.portText);
    EXPECT_EQ(m.DatabaseUserName->isEnabled(), row.credentials);
    EXPECT_EQ(m.DBPassword->isEnabled(), row.credentials);
    EXPECT_EQ(m.Server->isEnabled(), row.credentials);
    EXPECT_EQ(m.Port->isEnabled(), row.port);
    EXPECT_TRUE(m.DatabaseName->isEnabled());
    EXPECT_EQ(m.Button_DatabaseUserNameInfo->isEnabled(), row.credentials);
    EXPECT_EQ(m.Button_PasswordInfo->isEnabled(), row.credentials);
    EXPECT_EQ(m.Button_ServerInfo->isEnabled(), row.credentials);
    EXPECT_EQ(m.Button_PortInfo->isEnabled(), row.port);
    EXPECT_TRUE(m.Button_DatabaseInfo->isEnabled());
    EXPECT_TRUE(m.Button_DatabaseNameInfo->isEnabled());
  }
  // Back from MySQL restores nothing; SQL Server saves the empty port as 0.
  m.Box_Databases->setCurrentIndex(2);
  m.DatabaseName->setText("kr");
  m.Box_Databases->setCurrentIndex(3);
  EXPECT_EQ(m.DatabaseName->text(), "");
  m.Button_Save->click();
  EXPECT_EQ(Ini().ReadString("DB", "Port", ""), "0");
  EXPECT_EQ(Ini().ReadString("DB", "DatabaseType", ""), "3");
}

// The database port takes only what can be saved: 0 to 65535 or empty. Longer numbers and a sign cannot be typed;
// an out-of-range number that stays in the field refuses the save, naming the field, and writes nothing.
TEST_F(ConfigWindowGuiTest, ADatabasePortOutOfRangeIsRefused) {
  auto w = Open();
  w->Box_Databases->setCurrentIndex(5);  // PostgreSQL
  w->DatabaseName->setText("kr");
  // The validator refuses these as typed: too many digits, a number past the int range, a sign,
  // and trailing letters.
  for (const char* typed : {"9999999999", "2147483648", "-", "-1", "65536x"}) {
    QString text = typed;
    int at = text.size();
    EXPECT_EQ(w->Port->validator()->validate(text, at), QValidator::Invalid) << typed;
  }
  // Both ends of the range and a common port are accepted.
  for (const char* typed : {"0", "5432", "65535"}) {
    QString text = typed;
    int at = text.size();
    EXPECT_EQ(w->Port->validator()->validate(text, at), QValidator::Acceptable) << typed;
  }
  w->Button_Save->click();
  const std::string saved = folder_.Read("Server.ini");
  // Text set directly bypasses the validator. Each save must then fail with one error naming the
  // Port label and the value, and leave the file unchanged.
  for (const char* stays : {"9999999999", "70000", "-"}) {  // as a stored file or a paste can leave them
    SCOPED_TRACE(stays);
    w->Port->setText(stays);
    rec_->Messages.clear();
    rec_->Errors.clear();
    w->Button_Save->click();
    EXPECT_EQ(folder_.Read("Server.ini"), saved);
    EXPECT_TRUE(rec_->Messages.empty());
    ASSERT_EQ(rec_->Errors.size(), 1u);
    EXPECT_TRUE(rec_->Errors[0].contains(QString::fromStdString(w->Texts().Lng_Port))) << S(rec_->Errors[0]);
    EXPECT_TRUE(rec_->Errors[0].contains(stays)) << S(rec_->Errors[0]);
  }
  // A valid port then saves normally.
  w->Port->setText("65535");
  w->Button_Save->click();
  EXPECT_EQ(Ini().ReadString("DB", "Port", ""), "65535");
}

// Escape in a field keeps the window and its edits (it ends only through its close button or close box); the
// test-mail dialog still closes on Escape.
TEST_F(ConfigWindowGuiTest, EscapeKeepsTheWindowAndItsEdits) {
  auto w = Open();
  const std::string before = folder_.Read("Server.ini");
  w->DatabaseName->setText("unsaved edit");
  // Escape goes to a line edit, a combo box, a spin box and the window itself, and none of them
  // may close the window.
  for (QWidget* field : std::initializer_list<QWidget*>{w->DatabaseName, w->Box_Databases, w->PortalPort, w.get()}) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(field, &escape);
    EXPECT_TRUE(w->isVisible()) << S(field->objectName());
  }
  EXPECT_EQ(w->DatabaseName->text(), "unsaved edit");
  EXPECT_EQ(folder_.Read("Server.ini"), before);
  EXPECT_TRUE(rec_->Messages.empty());

  TSendMailForm& mail = *w->SendMailForm();
  mail.show();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // In the test-mail dialog, Escape closes the dialog and leaves the main window open.
  QApplication::sendEvent(mail.UserEmail, &escape);
  EXPECT_FALSE(mail.isVisible());
  EXPECT_TRUE(w->isVisible());
  w->Button_Close->click();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(ConfigWindowGuiTest, ListWithoutSelectionKeepsTheStoredValue) {
  // 9 and 17 lie outside their lists, so the boxes show no selection.
  Ini().WriteInteger("DB", "DatabaseType", 9);
  Ini().WriteInteger("SSL", "SSLVersion", 17);
  auto w = Open();
  EXPECT_EQ(w->Box_Databases->currentIndex(), -1);
  // With no type selected, the credential lines are disabled.
  EXPECT_FALSE(w->Server->isEnabled());
  w->Button_Save->click();
  // Saving with no selection writes back the numbers that were read.
  EXPECT_EQ(Ini().ReadString("DB", "DatabaseType", ""), "9");
  EXPECT_EQ(Ini().ReadString("SSL", "SSLVersion", ""), "17");
}

TEST_F(ConfigWindowGuiTest, PasswordThatDoesNotOpenShowsEmptyAndIsReported) {
  // The DB password carries the marker but cannot be opened. The mail password has no marker and
  // is read as plain text.
  folder_.Write("Server.ini", "[DB]\nDatabaseType=5\nDBPassword=ENC1:AAAAbrokenAAAA\n[Mail]\nPassword=clear\n");
  auto w = Open();
  EXPECT_EQ(w->DBPassword->text(), "");
  EXPECT_EQ(S(w->Password->text()), "clear") << "a value without the marker is the password itself";
  ASSERT_EQ(rec_->Errors.size(), 1u);
  // The error names the key but quotes none of the stored text.
  EXPECT_TRUE(rec_->Errors[0].contains("DBPassword"));
  EXPECT_FALSE(rec_->Errors[0].contains("AAAAbroken"));
}

TEST_F(ConfigWindowGuiTest, FailedSaveLeavesTheOldFileWholeAndSaysSo) {
  folder_.Write("Server.ini", "[Server]\nPort=8077\n[DB]\nDatabaseName=old\n");
  auto w = Open();
  const std::string before = folder_.Read("Server.ini");
  // Start at logon is ticked so the test can show that no entry is written when the save fails.
  w->CheckBox_AutoStart->setChecked(true);
  w->DBPassword->setText("secret");
  w->Box_Databases->setCurrentIndex(5);
  // Typed again after the type switch, because switching types empties the password.
  w->DBPassword->setText("secret");
  fs::create_directories(folder_ / "Server.key");  // the machine key cannot be made: the password cannot be stored
  rec_->Errors.clear();
  w->Button_Save->click();
  // The whole save is refused, and Server.ini stays byte for byte as before.
  EXPECT_EQ(folder_.Read("Server.ini"), before);
  ASSERT_EQ(rec_->Errors.size(), 1u);
  EXPECT_TRUE(rec_->Messages.empty()) << "no saved message after a failure";
  EXPECT_FALSE(fs::exists(folder_ / "autostart/kr_service.desktop"));
}

TEST_F(ConfigWindowGuiTest, FirstRunDefaultsFollowTheInterfaceLocale) {
  const std::string en{EnglishDemoDatabase}, ru{RussianDemoDatabase}, uk{UkrainianDemoDatabase};
  const struct {
    const char* what;
    QLocale::Language language;
    QLocale::Territory territory;
    const char* currency;
    std::vector<std::string> demos;
    const char* language_file;
    // Each row gives the interface locale and currency, the demo files present, and the language
    // file and database name expected. For example, English with the hryvnia and only the English
    // and Russian demos gives Ukrainian.ini with the English demo, while German with only the
    // English demo gives Russian.ini and no database at all.
    std::string database;  // empty: none written
  } cases[] = {
      {"Russian, every demo", QLocale::Russian, QLocale::Russia, "₽", {en, ru, uk}, "Russian.ini", ru},
      {"Russian, no demo", QLocale::Russian, QLocale::Russia, "₽", {}, "Russian.ini", ""},
      {"English with the hryvnia, every demo", QLocale::English, QLocale::UnitedStates, "₴", {en, ru, uk},
       "Ukrainian.ini", uk},
      {"English with the hryvnia, no Ukrainian demo", QLocale::English, QLocale::UnitedStates, "₴", {en, ru},
       "Ukrainian.ini", en},
      {"English with the hryvnia, Russian demo only", QLocale::English, QLocale::UnitedStates, "₴", {ru},
       "Ukrainian.ini", ru},
      {"British English", QLocale::English, QLocale::UnitedKingdom, "£", {en, ru}, "Russian.ini", en},
      {"Ukrainian", QLocale::Ukrainian, QLocale::Ukraine, "₴", {en, ru, uk}, "Ukrainian.ini", uk},
      {"German, every demo", QLocale::German, QLocale::Germany, "€", {en, ru, uk}, "Russian.ini", ru},
      {"German, English demo only", QLocale::German, QLocale::Germany, "€", {en}, "Russian.ini", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ToolFolder folder;
    // Empty files are enough, since only their presence is looked at.
    for (const std::string& demo : c.demos) folder.Write(demo, "");
    TConfigEnvironment env = TestEnvironment(folder, rec_, c.language, c.territory);
    env.Locale.CurrencySymbol = QString::fromUtf8(c.currency);
    TMain w(std::move(env));  // created, not shown: only the first-run defaults are written
    const ini::IniFile ini(folder / "Server.ini");
    EXPECT_EQ(ini.ReadString("Config", "Language", ""), (folder / "Languages" / c.language_file).string());
    EXPECT_EQ(ini.ReadString("DB", "DatabaseName", ""), c.database.empty() ? "" : (folder / c.database).string());
    std::vector<std::string> keys;
    for (const std::string& section : ini.ReadSections())
      for (const std::string& key : ini.ReadSection(section)) keys.push_back(section + "/" + key);
    // Either the language alone, or the language plus the database name.
    EXPECT_EQ(keys.size(), c.database.empty() ? 1u : 2u) << "nothing else until the first save";
  }
}

TEST_F(ConfigWindowGuiTest, BuiltInTextsAreTheShippedRussianOnes) {
  const LanguageFile russian(fs::path(std::getenv("KR_SOURCE_DIR")) / "resources/Languages/Russian.ini");
  ASSERT_EQ(ConfigTextDefaults().size(), 77u);
  int config = 0;
  for (const ConfigTextDefault& t : ConfigTextDefaults()) {
    // Counts the texts of the Config section. The other built-in texts belong to other sections
    // but must match the shipped file all the same.
    config += t.Section == "Config";
    EXPECT_EQ(russian.ReadString(t.Section, t.Key), t.Text) << t.Section << " " << t.Key;
  }
  EXPECT_EQ(config, 49);
}

TEST_F(ConfigWindowGuiTest, NewEmptyLanguageFileIsCompletedAndShown) {
  folder_.CopyShippedLanguages();
  folder_.Write("Languages/Test.ini", "");
  auto w = Open(QLocale::English, QLocale::UnitedStates);
  // An English interface with no currency symbol still defaults to Russian.ini.
  EXPECT_EQ(w->Box_Languages->currentText(), "Russian.ini");
  w->Box_Languages->setCurrentIndex(w->Box_Languages->findText("English.ini"));
  EXPECT_EQ(w->PageControl->tabText(0), "Portal");
  EXPECT_EQ(w->Text_DatabaseType->text(), "Database type:");
  w->Box_Languages->setCurrentIndex(w->Box_Languages->findText("Test.ini"));
  // The empty file, once chosen, shows the built-in Russian texts.
  EXPECT_EQ(S(w->PageControl->tabText(0)), "Портал");
  EXPECT_EQ(S(w->Text_PortalPort->text()), "Порт портала:");
  const LanguageFile test(folder_ / "Languages/Test.ini");
  // Choosing it filled the file with every built-in text, in exactly the sections Config and
  // Interface.
  EXPECT_EQ(test.SectionNames(), (std::vector<std::string>{"Config", "Interface"}));
  for (const ConfigTextDefault& t : ConfigTextDefaults()) EXPECT_EQ(test.ReadString(t.Section, t.Key), t.Text);
  // The choice reaches Server.ini only with Save.
  EXPECT_EQ(LanguageFileName(Ini().ReadString("Config", "Language", "")), "Russian.ini");
  w->Button_Save->click();
  EXPECT_EQ(Ini().ReadString("Config", "Language", ""), (folder_ / "Languages/Test.ini").string());
}

TEST_F(ConfigWindowGuiTest, ColonsGoWithTheLabelsAndNotWithTheHints) {
  // The file has a byte-order mark, CRLF lines, a comment and an empty Lng_Login under Config. Its
  // values have no colons; the window adds them to the labels itself.
  folder_.Write("Languages/Mine.ini",
                "\xEF\xBB\xBF[Config]\r\nLng_PortalPort=Port\r\nLng_Login=\r\n; a comment\r\n"
                "[Interface]\r\nLng_DatabaseType=Type\r\nLng_DBUserName=Who\r\nLng_Login=Sign-in\r\n");
  Ini().WriteString("Config", "Language", (folder_ / "Languages/Mine.ini").string());
  auto w = Open();
  EXPECT_EQ(S(w->Text_PortalPort->text()), "Port:");
  EXPECT_EQ(S(w->Text_DatabaseType->text()), "Type:");
  EXPECT_EQ(S(w->Text_UserName->text()), "Who:");
  EXPECT_EQ(S(w->Text_Login->text()), "Логин:") << "an empty value is replaced by the built-in text";
  w->Box_Databases->setCurrentIndex(5);
  w->InfoButtonMouseEnter(w->Button_DatabaseUserNameInfo);
  // The hint caption uses the same text without the colon.
  EXPECT_EQ(S(w->HintCaption()), "Who");
  const std::string file = folder_.Read("Languages/Mine.ini");
  // The file is rewritten as it is completed: its mark stays, its comment does not.
  EXPECT_EQ(file.rfind("\xEF\xBB\xBF", 0), 0u) << "keeps its mark";
  EXPECT_EQ(file.find("; a comment"), std::string::npos);
  const LanguageFile mine(folder_ / "Languages/Mine.ini");
  // Only the Config key of that name is filled in; the Interface key keeps its own value.
  EXPECT_EQ(mine.ReadString("Interface", "Lng_Login"), "Sign-in") << "the server's key of that name is untouched";
  EXPECT_EQ(mine.ReadString("Config", "Lng_Login"), "Логин");
}

TEST_F(ConfigWindowGuiTest, MissingLanguageFileKeepsTheBuiltInTextsAndWritesNothing) {
  // The stored language names a file that is not there.
  Ini().WriteString("Config", "Language", (folder_ / "Languages/Gone.ini").string());
  auto w = Open();
  EXPECT_EQ(w->Box_Languages->currentIndex(), -1);
  EXPECT_EQ(S(w->Button_Save->text()), "Сохранить");
  EXPECT_FALSE(folder_.Exists("Languages/Gone.ini"));
  EXPECT_TRUE(rec_->Errors.empty());
}

// Only types 0, 2 and 5 have a standard port to hint at; every type has a caption for the database
// button.
TEST_F(ConfigWindowGuiTest, HintsFollowTheTypeAndTheEnabledLines) {
  auto w = Open();
  TMain& m = *w;
  const struct {
    int type;
    bool portHint;
    const char* portText;
    const char* caption;
  } table[] = {{0, true, "Стандартный порт для подключения: 50000", "DB2 [Клиент-серверная БД]"},
               {1, false, "", "InterBase [Клиент-серверная БД]"},
               {2, true, "Стандартный порт для подключения: 3306", "MySQL [Клиент-серверная БД]"},
               {3, false, "", "SQL Server [Клиент-серверная БД]"},
               {4, false, "", "Oracle [Клиент-серверная БД]"},
               {5, true, "Стандартный порт для подключения: 5432", "PostgreSQL [Клиент-серверная БД]"},
               {6, false, "", "SQLite [Файл-серверная БД]"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.type);
    m.Box_Databases->setCurrentIndex(row.type);
    // Leave is sent before Enter so each row starts with no hint showing.
    m.InfoButtonMouseLeave(m.Button_PortInfo);
    m.InfoButtonMouseEnter(m.Button_PortInfo);
    EXPECT_EQ(m.HintVisible(), row.portHint);
    if (row.portHint) {
      EXPECT_EQ(S(m.HintCaption()), "Порт");
      EXPECT_EQ(S(m.HintText()), row.portText);
    }
    // Real Enter and Leave events on the database info button show and hide the hint, as the mouse
    // would.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(m.Button_DatabaseInfo, &enter);
    EXPECT_TRUE(m.HintVisible());
    EXPECT_EQ(S(m.HintCaption()), row.caption);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m.Button_DatabaseInfo, &leave);
    EXPECT_FALSE(m.HintVisible());
  }
  m.Box_Databases->setCurrentIndex(6);
  m.InfoButtonMouseEnter(m.Button_ServerInfo);
  EXPECT_FALSE(m.HintVisible()) << "a disabled line shows no hint";
  m.InfoButtonMouseEnter(m.Button_DatabaseNameInfo);
  EXPECT_EQ(S(m.HintCaption()), "Название БД");
  EXPECT_EQ(S(m.HintText()), m.Texts().Lng_DatabaseNameInfo2);
  // -1 clears the type.
  m.Box_Databases->setCurrentIndex(-1);
  m.InfoButtonMouseLeave(m.Button_DatabaseInfo);
  m.InfoButtonMouseEnter(m.Button_DatabaseInfo);
  EXPECT_FALSE(m.HintVisible()) << "no type, no hint";
}

TEST_F(ConfigWindowGuiTest, FilePickersFillTheirEdits) {
  folder_.Write("base.sqlite", "");
  folder_.Write("cert.pem", "x");
  auto w = Open();
  TMain& m = *w;
  m.Box_Databases->setCurrentIndex(5);
  rec_->PickerAnswer = QString::fromStdString((folder_ / "base.sqlite").string());
  // Type 5 is PostgreSQL, so the picker is not even opened.
  m.DatabaseNamePropertiesButtonClick();
  EXPECT_TRUE(rec_->Pickers.empty()) << "the database picker is for SQLite only";
  m.Box_Databases->setCurrentIndex(6);
  // A double click on the name field opens the same picker as its button.
  QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
  QApplication::sendEvent(m.DatabaseName, &doubleClick);
  ASSERT_EQ(rec_->Pickers.size(), 1u);
  // The picker starts in the tool folder and offers *.sqlite files.
  EXPECT_EQ(S(rec_->Pickers[0].StartFolder), folder_.path().string());
  EXPECT_TRUE(rec_->Pickers[0].Filter.contains("*.sqlite"));
  EXPECT_EQ(S(m.DatabaseName->text()), (folder_ / "base.sqlite").string());

  rec_->PickerAnswer = QString::fromStdString((folder_ / "cert.pem").string());
  m.CertFilePropertiesButtonClick();
  EXPECT_EQ(S(m.CertFile->text()), (folder_ / "cert.pem").string());
  // The certificate pickers ask with no filter.
  EXPECT_TRUE(rec_->Pickers.back().Filter.isEmpty());
  // The picker returns a path to no file, so the field keeps its text.
  rec_->PickerAnswer = QString::fromStdString((folder_ / "missing.pem").string());
  m.KeyFile->setText("kept");
  m.KeyFileDblClick();
  EXPECT_EQ(S(m.KeyFile->text()), "kept") << "a file that does not exist changes nothing";
  // An empty answer stands for a cancelled dialog.
  rec_->PickerAnswer.reset();
  m.RootCertFilePropertiesButtonClick();
  EXPECT_EQ(m.RootCertFile->text(), "") << "cancelled";
}

TEST_F(ConfigWindowGuiTest, StartAtLogonEntryIsWrittenAndRemoved) {
  const fs::path entry = folder_ / "autostart/kr_service.desktop";
  const fs::path server = folder_ / "kr_service";
  {
    auto w = Open();
    EXPECT_FALSE(w->CheckBox_AutoStart->isChecked());
    w->CheckBox_AutoStart->setChecked(true);
    w->Button_Save->click();
    // The entry is registered for kr_service in this tool folder.
    EXPECT_TRUE(os::IsAutostartRegistered(entry, server));
  }
  {
    auto w = Open();
    EXPECT_TRUE(w->CheckBox_AutoStart->isChecked());
    w->CheckBox_AutoStart->setChecked(false);
    w->Button_Save->click();
    EXPECT_FALSE(fs::exists(entry));
  }
  // An entry for the server in another folder (or spelled in other letter case) does not count, and the next
  // save replaces it.
  os::RegisterAutostart(entry, folder_ / "../Moved/kr_service");
  {
    auto w = Open();
    EXPECT_FALSE(w->CheckBox_AutoStart->isChecked());
    // Saving with the box unticked removes the entry that points elsewhere.
    w->Button_Save->click();
    EXPECT_FALSE(fs::exists(entry));
  }
  std::string upper = folder_.path().string();
  // The same folder path in capitals.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  os::RegisterAutostart(entry, fs::path(upper) / "kr_service");
  EXPECT_FALSE(Open()->CheckBox_AutoStart->isChecked());
}

// With the box unticked, a start-at-logon place that cannot hold an entry (a file where its folder should be) is
// left alone and the save ends normally; ticked, the save says why the entry cannot be written.
TEST_F(ConfigWindowGuiTest, AnUnusableStartAtLogonFolderDoesNotFailASaveWithTheBoxUnticked) {
  folder_.Write("autostart", "a file, not a folder");
  auto w = Open();
  EXPECT_FALSE(w->CheckBox_AutoStart->isChecked());
  rec_->Errors.clear();
  w->PortalPort->setValue(8123);
  w->Button_Save->click();
  EXPECT_TRUE(rec_->Errors.empty()) << S(rec_->Errors.front());
  EXPECT_EQ(rec_->Messages, std::vector<QString>{QString::fromStdString(w->Texts().Lng_SettingsSaved)});
  EXPECT_EQ(Ini().ReadString("Server", "Port", ""), "8123");
  // The file standing in for the folder is left untouched.
  EXPECT_EQ(folder_.Read("autostart"), "a file, not a folder");

  w->CheckBox_AutoStart->setChecked(true);
  rec_->Messages.clear();
  rec_->Errors.clear();
  w->Button_Save->click();
  ASSERT_EQ(rec_->Errors.size(), 1u);
  // Ticked, the same save fails with one error about start at logon and no saved message.
  EXPECT_TRUE(rec_->Errors[0].contains("start-at-logon")) << S(rec_->Errors[0]);
  EXPECT_TRUE(rec_->Messages.empty());
}

TEST_F(ConfigWindowGuiTest, OpensThePortalAndTheMonitorByTheStoredPortAndScheme) {
  // 8123 is stored and 9000 saved, but this window's addresses keep 8123.
  Ini().WriteInteger("Server", "Port", 8123);
  auto w = Open();
  w->PortalPort->setValue(9000);
  w->Button_Save->click();
  w->Button_OpenPortalClick();
  w->Button_OpenMonitorClick();
  EXPECT_EQ(rec_->Urls, (std::vector<std::string>{"http://localhost:8123", "http://localhost:8123/server"}))
      << "the addresses keep the port of this showing";
  Ini().WriteBool("SSL", "EnableSSL", true);
  // A new window reads the 9000 saved above and, with SSL enabled in the file, opens https.
  auto ssl = Open();
  ssl->Button_OpenPortalClick();
  EXPECT_EQ(rec_->Urls.back(), "https://localhost:9000");
}

// A stand-in for the server: a script that waits, started under a name of its own so that other programs of the
// machine don't decide the status.
TEST_F(ConfigWindowGuiTest, StartsTheServerAndSeesTheStatusChange) {
  // The pid makes the process name unique to this test run.
  const std::string name = "krsvc-" + std::to_string(getpid());
  // The sleep goes with the script, so stopping the script leaves no orphan behind.
  folder_.Write(name, "#!/bin/sh\ntrap 'kill $! 2>/dev/null; exit 0' TERM\nsleep 30 &\nwait\n");
  // owner_all gives the owner execute permission so the window can start the script; group and
  // others get nothing.
  fs::permissions(folder_ / name, fs::perms::owner_all);
  TConfigEnvironment env = TestEnvironment(folder_, rec_);
  env.ServerProgramName = name;
  env.IsServerRunning = nullptr;  // the real /proc scan
  TMain w(std::move(env));
  w.show();
  const QColor red(255, 0, 0), green(0, 128, 0);
  EXPECT_EQ(S(w.Text_PortalStatus->text()), "Не запущен");
  EXPECT_EQ(w.Text_PortalStatus->palette().color(QPalette::WindowText), red);
  EXPECT_TRUE(w.Text_PortalStatus->font().bold());
  EXPECT_TRUE(w.Button_StartService->isEnabled());
  EXPECT_FALSE(w.Button_OpenPortal->isEnabled());

  w.Button_StartService->click();
  // The status is polled by calling the timer slot directly, for up to 10 seconds, because the
  // script takes time to show up in the process list.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    w.ServiceCheckTimerTimer();
  } while (w.Text_PortalStatus->text() != "Запущен" && std::chrono::steady_clock::now() < until);
  EXPECT_EQ(S(w.Text_PortalStatus->text()), "Запущен");
  EXPECT_EQ(w.Text_PortalStatus->palette().color(QPalette::WindowText), green);
  EXPECT_FALSE(w.Button_StartService->isEnabled());
  EXPECT_TRUE(w.Button_OpenPortal->isEnabled());
  EXPECT_TRUE(w.Button_OpenMonitor->isEnabled());
  EXPECT_TRUE(rec_->Errors.empty());

  std::vector<pid_t> spawned;  // by the window, for this test program: nothing else on the machine is touched
  // Takes the child of this test program that has the script's name, so only the process the
  // window started is stopped.
  for (const os::ProcessInfo& p : os::ListProcesses())
    if (p.ParentPid == getpid() && p.Comm == name) spawned.push_back(p.Pid);
  ASSERT_EQ(spawned.size(), 1u);
  kill(spawned[0], SIGTERM);
  const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    w.ServiceCheckTimerTimer();  // also reaps the ended child
  } while (w.Text_PortalStatus->text() != "Не запущен" && std::chrono::steady_clock::now() < gone);
  EXPECT_EQ(S(w.Text_PortalStatus->text()), "Не запущен");
  EXPECT_TRUE(w.Button_StartService->isEnabled());
}

// There is no kr_service in the tool folder, so starting it fails with one error naming it.
TEST_F(ConfigWindowGuiTest, AMissingServerProgramIsReported) {
  auto w = Open();
  w->Button_StartService->click();
  ASSERT_EQ(rec_->Errors.size(), 1u);
  EXPECT_TRUE(rec_->Errors[0].contains("kr_service"));
}

TEST_F(ConfigWindowGuiTest, TheWindowKeepsItsSizeAndEveryControlInside) {
  folder_.CopyShippedLanguages();
  auto w = Open();
  // The title and the SSL tab label do not change with the language.
  EXPECT_EQ(w->windowTitle(), "KR Razazi Config v.2.0");
  EXPECT_EQ(w->PageControl->tabText(3), "SSL");
  for (const char* language : {"Russian.ini", "English.ini", "Ukrainian.ini"}) {
    w->Box_Languages->setCurrentIndex(w->Box_Languages->findText(language));
    for (int tab = 0; tab < w->PageControl->count(); ++tab) {
      w->PageControl->setCurrentIndex(tab);
      QApplication::processEvents();
      QWidget* page = w->PageControl->widget(tab);
      // Every direct child of each tab page, in each shipped language, must lie wholly inside the
      // window's rectangle. mapTo gives the child's top-left corner in window coordinates, so long
      // translated texts that push a control outside are caught.
      for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect r(child->mapTo(w.get(), QPoint(0, 0)), child->size());
        EXPECT_TRUE(w->rect().contains(r)) << language << " " << S(child->objectName());
      }
    }
  }
  EXPECT_EQ(w->size(), QSize(511, 348)) << "the client area of the window";
}

}  // namespace
