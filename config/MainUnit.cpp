/*
 * Runs the settings window. The constructor fills in default environment hooks, builds and
 * localizes the controls, then applies first-run defaults and starts the status timer. Each
 * showing reads Server.ini into loaded_ and pushes every ServerSettingKeys entry into the control
 * it names. Save walks the same keys back into a copy of loaded_ and writes it. The database tab
 * tests a connection through DatabaseTest and the mail tab sends a test mail from its fields. The
 * env_ hooks let messages, file picking, URL opening, mail sending and the process check be
 * replaced.
 */
#include "config/MainUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "config/DatabaseTest.h"
#include "config/SendMailUnit.h"
#include "config/TestMail.h"
#include "core/settings/DatabaseKinds.h"
#include "core/settings/ServerSettingsKeys.h"
#include "core/texts/LanguageList.h"
#include "platform/os/Autostart.h"
#include "platform/os/LocalIp.h"
#include "platform/os/Processes.h"
#include "platform/os/ShellOpen.h"

namespace fs = std::filesystem;

namespace {

// Client size wanted; the constructor widens it to minimumSizeHint when the translated controls
// need more room.
constexpr int kClientWidth = 511;
constexpr int kClientHeight = 348;
const QColor kNotRunningColour(0xFF, 0x00, 0x00);
const QColor kRunningColour(0x00, 0x80, 0x00);

// The kind the type list shows; nothing without a selection.
std::optional<db::Provider> SelectedProvider(const QComboBox* list) {
  return ProviderOfDatabaseType(list->currentIndex());
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// An index outside the items clears the selection instead of keeping the old one; 5 in a
// three-item list gives -1.
void SetList(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }

// The whole number in an edit; 0 when it holds none.
int NumberIn(const QLineEdit* edit) {
  bool ok = false;
  // toInt fails on "" and on text such as "12a", both giving 0.
  const int value = edit->text().toInt(&ok);
  return ok ? value : 0;
}

// The window's control that a Server.ini key names.
template <class W> W* ControlOf(const QWidget* window, const SettingKey& key) {
  // Controls are found by object name, set by Named when the window is built. A key without a
  // matching control throws instead of being skipped silently.
  W* control = window->findChild<W*>(QString::fromLatin1(key.ControlName.data(), key.ControlName.size()));
  if (!control) throw std::logic_error("the settings window has no control " + std::string(key.ControlName));
  return control;
}

// FieldOf yields a variant of pointers into s; std::get throws std::bad_variant_access when the
// key's field is not an int.
int IntIn(const SettingKey& key, const ServerSettings& s) { return *std::get<const int*>(FieldOf(key, s)); }

}  // namespace

// Each hook the caller left empty gets a default before BuildWindow, so the rest of the class
// calls env_ hooks without checking them.
TMain::TMain(TConfigEnvironment environment, QWidget* parent) : QDialog(parent), env_(std::move(environment)) {
  setObjectName("TMain");
  if (!env_.ShowMessage)
    env_.ShowMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  if (!env_.ShowError)
    env_.ShowError = [this](const QString& text) { QMessageBox::critical(this, windowTitle(), text); };
  if (!env_.PickFile)
    env_.PickFile = [this](const FilePickerRequest& r) -> std::optional<QString> {
      QFileDialog dialog(this);
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setDirectory(r.StartFolder);
      if (!r.Filter.isEmpty()) dialog.setNameFilter(r.Filter);
      if (!r.DefaultExtension.isEmpty()) dialog.setDefaultSuffix(r.DefaultExtension);
      // Cancel, or acceptance with no file, gives nullopt, which callers treat as no choice.
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
      return dialog.selectedFiles().first();
    };
  if (!env_.OpenUrl) env_.OpenUrl = [](const std::string& url) { os::OpenUrl(url); };
  if (!env_.ExecSendMail)
    env_.ExecSendMail = [](TSendMailForm& form) {
      // The form runs modally first; DoSendEmail's result decides whether Button_SendEmailClick
      // goes on to send.
      form.exec();
      return form.DoSendEmail();
    };
  if (!env_.IsServerRunning)
    env_.IsServerRunning = [this] {
      // Matches the server program's name with and without ".exe".
      return os::IsProcessRunning({env_.ServerProgramName, env_.ServerProgramName + ".exe"});
    };

  BuildWindow();

  sendMailForm_ = new TSendMailForm(texts_, this);

  // Localize needs every control BuildWindow made. The size is fixed afterwards, so
  // minimumSizeHint already covers the translated captions.
  Localize();
  setFixedSize(QSize(kClientWidth, kClientHeight).expandedTo(minimumSizeHint()));
  FormCreate();
}

TMain::~TMain() = default;

fs::path TMain::ServerProgram() const { return env_.ToolFolder / env_.ServerProgramName; }
fs::path TMain::ServerIni() const { return ServerIniPath(env_.ToolFolder); }

int TMain::PortValue() const { return NumberIn(Port); }

// A disabled or empty Port is not checked. Otherwise the text must parse to 0..kMaxDatabasePort,
// and the throw ends Button_SaveClick before anything is written.
void TMain::CheckPort() const {
  if (!Port->isEnabled() || Port->text().isEmpty()) return;
  bool ok = false;
  const int value = Port->text().toInt(&ok);
  if (ok && value >= 0 && value <= kMaxDatabasePort) return;
  throw std::runtime_error(texts_.Lng_Port + ": \"" + S(Port->text()) + "\" is not a port number from 0 to " +
                           std::to_string(kMaxDatabasePort) + "; nothing was saved");
}

// Shows one key's value from s in the control the key names, by control kind. None and
// LanguageList keys have no control here; FormShow handles the language list itself.
void TMain::ShowSetting(const SettingKey& key, const ServerSettings& s) {
  switch (key.Control) {
    case SettingControl::None:
    case SettingControl::LanguageList:
      return;
    case SettingControl::Spin:
      // Integer division: 30000 with scale 1000 shows 30, and 1500 shows 1, which saves back as
      // 1000.
      ControlOf<QSpinBox>(this, key)->setValue(IntIn(key, s) / key.Scale);
      return;
    case SettingControl::List: {
      QComboBox* box = ControlOf<QComboBox>(this, key);
      // Blocked so that showing a value does not run the list's change handler. For Box_Databases
      // that handler would clear the fields, and FormShow calls it itself.
      const QSignalBlocker block(box);
      SetList(box, IntIn(key, s));
      return;
    }
    case SettingControl::Edit:
      ControlOf<QLineEdit>(this, key)->setText(Q(*std::get<const std::string*>(FieldOf(key, s))));
      return;
    case SettingControl::NumberEdit: {
      QLineEdit* edit = ControlOf<QLineEdit>(this, key);
      const int value = IntIn(key, s);
      // A zero in a disabled edit shows blank instead of "0". The enabled state comes from the
      // earlier Box_DatabasesPropertiesChange call, so this key must follow the type list's key.
      edit->setText(value == 0 && !edit->isEnabled() ? QString() : QString::number(value));
      return;
    }
    case SettingControl::Check:
      ControlOf<QCheckBox>(this, key)->setChecked(*std::get<const bool*>(FieldOf(key, s)));
      return;
  }
}

// Reverse of ShowSetting: reads the control named by the key into the field key.Field gives in s.
void TMain::SaveSetting(const SettingKey& key, ServerSettings& s) const {
  const SettingField field = key.Field(s);
  switch (key.Control) {
    case SettingControl::None:
    case SettingControl::LanguageList:
      return;
    case SettingControl::Spin:
      *std::get<int*>(field) = ControlOf<QSpinBox>(this, key)->value() * key.Scale;
      return;
    case SettingControl::List: {
      // No selection keeps the value the settings hold (those loaded).
      const int index = ControlOf<QComboBox>(this, key)->currentIndex();
      if (index >= 0) *std::get<int*>(field) = index;
      return;
    }
    case SettingControl::Edit:
      *std::get<std::string*>(field) = S(ControlOf<QLineEdit>(this, key)->text());
      return;
    case SettingControl::NumberEdit:
      *std::get<int*>(field) = NumberIn(ControlOf<QLineEdit>(this, key));
      return;
    case SettingControl::Check:
      *std::get<bool*>(field) = ControlOf<QCheckBox>(this, key)->isChecked();
      return;
  }
}

// ---- creation, showing, closing ----

void TMain::FormCreate() {
  // Defaults are written to Server.ini before the language list is filled and the status timer
  // starts.
  Guarded([&] {
    ini::IniFile ini(ServerIni());
    ApplyFirstRunDefaults(ini, env_.ToolFolder, FirstRunLocaleOf(env_.Locale));
  });
  FillLanguageList();
  ServiceCheckTimer->start();
}

void TMain::FillLanguageList() {
  // Blocked so that clearing and adding do not load a language; no item is selected until FormShow
  // picks one.
  const QSignalBlocker block(Box_Languages);
  Box_Languages->clear();
  for (const std::string& name : ListLanguageFiles(LanguagesFolder(env_.ToolFolder))) Box_Languages->addItem(Q(name));
  Box_Languages->setCurrentIndex(-1);
}

void TMain::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show the program asks for reloads the settings. A spontaneous show from the window
  // system, such as restoring from minimized, keeps unsaved edits.
  if (!event->spontaneous()) FormShow();
}

void TMain::FormShow() {
  PageControl->setCurrentIndex(0);
  Guarded([&] {
    ini::IniFile ini(ServerIni());
    // An empty Language gets the path of Russian.ini in the languages folder, written to
    // Server.ini before the settings are read.
    if (ini.ReadString("Config", "Language", "").empty())
      ini.WriteString("Config", "Language", (LanguagesFolder(env_.ToolFolder) / "Russian.ini").string());
    // Save starts from a copy of loaded_, so values that no control shows keep what was read here.
    loaded_ = ReadServerSettings(ini, ProtectionKeyPath(env_.ToolFolder));
  });
  const ServerSettings& s = loaded_;

  // The language first, so that the captions are there whatever the rest brings.
  std::vector<std::string> names;
  for (int i = 0; i < Box_Languages->count(); ++i) names.push_back(S(Box_Languages->itemText(i)));
  const std::optional<std::string> language = FindLanguageName(names, LanguageFileName(s.Config.Language));
  {
    const QSignalBlocker block(Box_Languages);
    // Blocked so the selection does not load the language twice. The call below loads it once, or
    // with no match loads the empty name, which restores the built-in texts.
    Box_Languages->setCurrentIndex(language ? Box_Languages->findText(Q(*language)) : -1);
  }
  Guarded([&] { LoadLanguage(language.value_or(std::string())); });

  for (const SettingKey& key : ServerSettingKeys) {
    ShowSetting(key, s);
    // The type switch clears and enables the fields below the list before they are filled.
    if (key.Control == SettingControl::List && ControlOf<QComboBox>(this, key) == Box_Databases)
      Box_DatabasesPropertiesChange();
  }

  // The addresses keep the port of this showing; the scheme follows [SSL] EnableSSL.
  const QString port = QString::number(s.Server.Port);
  LocalAddress->setText("localhost:" + port);
  LocalMonitor->setText("localhost:" + port + "/server");
  PublicAddress->setText(Q(os::LocalIp()) + ":" + port);
  httpsPortal_ = s.SSL.EnableSSL;
  // Cleared first, so a failing autostart query leaves the box unchecked.
  CheckBox_AutoStart->setChecked(false);
  Guarded([&] { CheckBox_AutoStart->setChecked(os::IsAutostartRegistered(env_.AutostartEntry, ServerProgram())); });

  // A password that does not open on this machine shows empty; say so, naming the key.
  if (!s.Problems.empty()) {
    QString text;
    for (const ServerSettings::Problem& p : s.Problems) text += Q(p.Message) + "\n";
    env_.ShowError(text.trimmed());
  }
  // Shows the server status at once instead of after the timer's first tick.
  ServiceCheckTimerTimer();
}

// Accept, reject and closing the window all end in done, so FormClose runs however the dialog
// ends.
void TMain::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TMain::FormClose() {
  ServiceCheckTimer->stop();
  QToolTip::hideText();
  hintVisible_ = false;
}

void TMain::Button_CloseClick() { close(); }

void TMain::keyPressEvent(QKeyEvent* event) {
  // Escape is swallowed, so it does not reject the dialog; the window closes through Close or the
  // title bar.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- texts ----

void TMain::LoadLanguage(const std::string& languageFile) {
  // An empty name restores the built-in texts.
  if (languageFile.empty()) {
    texts_ = TConfigTexts{};
    Localize();
    return;
  }
  try {
    texts_.Load(LanguagesFolder(env_.ToolFolder) / languageFile);
  } catch (...) {
    // The texts were taken over; the captions show them even when the file could not be written back.
    Localize();
    throw;
  }
  Localize();
}

void TMain::Box_LanguagesPropertiesChange() {
  // With no selection nothing is loaded. The choice reaches Server.ini only through Save.
  if (Box_Languages->currentIndex() < 0) return;
  Guarded([&] { LoadLanguage(S(Box_Languages->currentText())); });
}

void TMain::Localize() {
  const TConfigTexts& t = texts_;
  // Tab 3, SSL, keeps the fixed title BuildWindow gave it.
  PageControl->setTabText(0, Q(t.Lng_Portal));
  PageControl->setTabText(1, Q(t.Lng_Database));
  PageControl->setTabText(2, Q(t.Lng_Restrictions));
  PageControl->setTabText(4, Q(t.Lng_MailServer));
  Button_Save->setText(Q(t.Lng_Save));
  Button_Close->setText(Q(t.Lng_Close));

  Text_Language->setText(Q(t.Lng_Language));
  Text_PortalPort->setText(Q(t.Lng_PortalPort));
  Text_PortalStatusInfo->setText(Q(t.Lng_PortalStatus));
  Button_StartService->setText(Q(t.Lng_StartService));
  CheckBox_AutoStart->setText(Q(t.Lng_AutoStart));
  Text_LocalAddress->setText(Q(t.Lng_LocalAddress));
  Button_OpenPortal->setText(Q(t.Lng_OpenPortal));
  Text_PortalMonitor->setText(Q(t.Lng_PortalMonitor));
  Button_OpenMonitor->setText(Q(t.Lng_OpenMonitor));
  Text_RemoteAddress->setText(Q(t.Lng_RemoteAddress));
  Info->clear();
  Info->setPlainText(Q(t.Lng_PortalInfo1) + "\n" + Q(t.Lng_PortalInfo2) + "\n" + Q(t.Lng_PortalInfo3));

  Text_DatabaseType->setText(Q(t.Lng_DatabaseType) + ":");
  Text_UserName->setText(Q(t.Lng_DBUserName) + ":");
  Text_DBPassword->setText(Q(t.Lng_DBPassword) + ":");
  Text_Server->setText(Q(t.Lng_Server) + ":");
  Text_Port->setText(Q(t.Lng_Port) + ":");
  Text_DatabaseName->setText(Q(t.Lng_DatabaseName) + ":");
  Button_Connect->setText(Q(t.Lng_Connect));
  CheckBox_EnableDBCache->setText(Q(t.Lng_EnableDBCache));

  Text_MaxConnections->setText(Q(t.Lng_MaxConnections));
  Text_MaxSessions->setText(Q(t.Lng_MaxSessions));
  Text_SessionRestrictions->setText(Q(t.Lng_SessionRestrict));
  Text_AjaxTimeout->setText(Q(t.Lng_AjaxTimeout));
  Text_ConnectionTimeout->setText(Q(t.Lng_ConnectionTimeout));
  Text_SessionTimeout->setText(Q(t.Lng_SessionTimeout));
  for (QLabel* secs : {Text_AjaxTimeoutSecs, Text_ConnectionTimeoutSecs, Text_SessionTimeoutSecs})
    secs->setText(Q(t.Lng_Secs));

  CheckBox_EnableSSL->setText(Q(t.Lng_EnableSSL));
  Text_CertFile->setText(Q(t.Lng_CertFile));
  Text_RootCertFile->setText(Q(t.Lng_RootCertFile));
  Text_KeyFile->setText(Q(t.Lng_KeyFile));
  Text_SSLPassword->setText(Q(t.Lng_SSLPassword));
  Text_SSLVersion->setText(Q(t.Lng_SSLVersion));
  SSLInfo->clear();
  SSLInfo->setPlainText(Q(t.Lng_SSLInfo1) + "\n" + Q(t.Lng_SSLInfo2));

  CheckBox_CheckMessages->setText(Q(t.Lng_CheckMessages));
  Text_Minutes->setText(Q(t.Lng_Minutes));
  Text_FromAddress->setText(Q(t.Lng_FromAddress));
  Text_Login->setText(Q(t.Lng_Login));
  Text_Password->setText(Q(t.Lng_Password));
  Button_SendEmail->setText(Q(t.Lng_SendEmail));

  // The status text is in the new language at once; the colour stays until the next check.
  Text_PortalStatus->setText(Q(t.Lng_NotStarted));
}

// ---- saving ----

void TMain::Button_SaveClick() {
  Guarded([&] {
    CheckPort();
    // A copy of loaded_, so fields without a control keep what Server.ini held.
    ServerSettings s = loaded_;
    for (const SettingKey& key : ServerSettingKeys) SaveSetting(key, s);
    // Saved as a full path in the languages folder, or empty when no language is selected.
    s.Config.Language = Box_Languages->currentIndex() >= 0
                            ? (LanguagesFolder(env_.ToolFolder) / S(Box_Languages->currentText())).string()
                            : std::string();

    // One atomic write: a failure leaves the old file whole and ends the save here.
    ini::IniFile ini(ServerIni());
    WriteServerSettings(ini, s, ProtectionKeyPath(env_.ToolFolder));
    if (!s.Config.Language.empty()) loaded_.Config.Language = s.Config.Language;
    // What a list without a selection keeps at the next save.
    for (const SettingKey& key : ServerSettingKeys)
      if (key.Control == SettingControl::List) *std::get<int*>(key.Field(loaded_)) = *std::get<int*>(key.Field(s));

    // Removed first, then registered again with the current server path when checked, so an
    // unchecked box leaves no entry.
    os::RemoveAutostart(env_.AutostartEntry);
    if (CheckBox_AutoStart->isChecked()) os::RegisterAutostart(env_.AutostartEntry, ServerProgram());

    env_.ShowMessage(Q(texts_.Lng_SettingsSaved));
  });
}

// ---- database tab ----

void TMain::Box_DatabasesPropertiesChange() {
  // All five fields are cleared, so switching the type drops what was typed. DatabaseName stays
  // enabled for every type.
  for (QLineEdit* e : {DatabaseUserName, DBPassword, Server, Port, DatabaseName}) e->clear();
  for (QLineEdit* e : {DatabaseUserName, DBPassword, Server, Port}) e->setEnabled(false);
  const std::optional<db::Provider> provider = SelectedProvider(Box_Databases);
  // No selection counts as not client-server, so user, password and server stay disabled.
  const bool clientServer = provider && *provider != db::Provider::SQLite;
  DatabaseUserName->setEnabled(clientServer);
  DBPassword->setEnabled(clientServer);
  Server->setEnabled(clientServer);
  const char* port = nullptr;
  // A provider compared as an optional is false when nothing is selected. Only DB2, MySQL and
  // PostgreSQL get a default port and an enabled Port; every other type leaves it empty and
  // disabled.
  if (provider == db::Provider::DB2) port = "50000";
  if (provider == db::Provider::MySQL) port = "3306";
  if (provider == db::Provider::PostgreSQL) port = "5432";
  if (port) Port->setText(port);
  Port->setEnabled(port != nullptr);
  // Each info button follows its field, and InfoButtonMouseEnter ignores disabled buttons, so
  // hidden fields show no hint.
  Button_DatabaseUserNameInfo->setEnabled(DatabaseUserName->isEnabled());
  Button_PasswordInfo->setEnabled(DBPassword->isEnabled());
  Button_ServerInfo->setEnabled(Server->isEnabled());
  Button_PortInfo->setEnabled(Port->isEnabled());
}

void TMain::InfoButtonMouseEnter(QToolButton* button) {
  if (!button->isEnabled()) return;
  const TConfigTexts& t = texts_;
  const std::optional<db::Provider> provider = SelectedProvider(Box_Databases);
  QString caption, text;
  if (button == Button_DatabaseInfo) {
    if (!provider) return;
    const bool file = *provider == db::Provider::SQLite;
    caption = Box_Databases->currentText() + " [" + Q(file ? t.Lng_DatabaseInfo2 : t.Lng_DatabaseInfo1) + "]";
    // In [DB] DatabaseType order.
    const std::string* texts[] = {&t.Lng_DB2Info,    &t.Lng_InterbaseInfo,   &t.Lng_MySQLInfo, &t.Lng_MSSQLServerInfo,
                                  &t.Lng_OracleInfo, &t.Lng_PostgreSQLInfo, &t.Lng_SQLiteInfo};
    // Indexed by DatabaseTypeOf, so the seven entries must keep the type order; type number 5
    // picks Lng_PostgreSQLInfo.
    text = Q(*texts[DatabaseTypeOf(*provider)]);
  } else if (button == Button_DatabaseUserNameInfo) {
    caption = Q(t.Lng_DBUserName);
    text = Q(t.Lng_DBUserNameInfo);
  } else if (button == Button_PasswordInfo) {
    caption = Q(t.Lng_DBPassword);
    text = Q(t.Lng_DBPasswordInfo);
  } else if (button == Button_ServerInfo) {
    caption = Q(t.Lng_Server);
    text = Q(t.Lng_ServerInfo);
  } else if (button == Button_PortInfo) {
    caption = Q(t.Lng_Port);
    // The port hint differs by provider; types without a port show none.
    if (provider == db::Provider::DB2) text = Q(t.Lng_PortInfo1);
    else if (provider == db::Provider::MySQL) text = Q(t.Lng_PortInfo2);
    else if (provider == db::Provider::PostgreSQL) text = Q(t.Lng_PortInfo3);
    else return;
  } else if (button == Button_DatabaseNameInfo) {
    caption = Q(t.Lng_DatabaseName);
    text = Q(t.Lng_DatabaseNameInfo2);
  } else {
    return;
  }
  // The caption, text and visibility are kept in members; FormClose and InfoButtonMouseLeave clear
  // hintVisible_.
  hintCaption_ = caption;
  hintText_ = text;
  hintVisible_ = true;
  // Both parts are HTML-escaped, so markup in a language file shows literally inside the rich-text
  // tooltip. -1 lets Qt choose the display time.
  QToolTip::showText(QCursor::pos(), "<b>" + caption.toHtmlEscaped() + "</b><br>" + text.toHtmlEscaped(), button,
                     QRect(), -1);
}

void TMain::InfoButtonMouseLeave(QToolButton*) {
  hintVisible_ = false;
  QToolTip::hideText();
}

bool TMain::eventFilter(QObject* watched, QEvent* event) {
  // Every watched tool button is an info button here; other watched objects react only to a double
  // click.
  if (auto* button = qobject_cast<QToolButton*>(watched)) {
    if (event->type() == QEvent::Enter) InfoButtonMouseEnter(button);
    else if (event->type() == QEvent::Leave) InfoButtonMouseLeave(button);
  } else if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == DatabaseName) DatabaseNameDblClick();
    else if (watched == CertFile) CertFileDblClick();
    else if (watched == RootCertFile) RootCertFileDblClick();
    else if (watched == KeyFile) KeyFileDblClick();
    else return QDialog::eventFilter(watched, event);
    // A handled double click is consumed and not passed on to the edit.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

db::Connection TMain::ConnectToDB(const std::string& providerName, const std::string& server,
                                  const std::string& userName, const std::string& password, int port,
                                  const std::string& database) {
  const ConnectionTestInput input{providerName, server, userName, password, port, database};
  // Errors from building the parameters or opening the connection throw to the caller,
  // Button_ConnectClick's Guarded block.
  return OpenTestConnection(ConnectionTestParams(input, env_.ToolFolder));
}

void TMain::Button_ConnectClick() {
  // No test runs without a database name.
  if (DatabaseName->text().isEmpty()) return;
  Guarded([&] {
    db::Connection c = ConnectToDB(S(Box_Databases->currentText()), S(Server->text()), S(DatabaseUserName->text()),
                                   S(DBPassword->text()), PortValue(), S(DatabaseName->text()));
    if (c.IsOpen()) {
      // The test keeps nothing open: a connection that opened is closed at once.
      c.Close();
      env_.ShowMessage(Q(texts_.Lng_ConnectedSuccessfuly));
    } else {
      env_.ShowMessage(Q(texts_.Lng_FailedToConnect));
    }
  });
}

void TMain::DatabaseNamePropertiesButtonClick() {
  // Only an SQLite database is a file to pick; for other types the button and double click do
  // nothing.
  if (SelectedProvider(Box_Databases) != db::Provider::SQLite) return;
  Guarded([&] {
    const FilePickerRequest request{Q(env_.ToolFolder.string()), "SQLite database (*.sqlite);;All files (*)", "sqlite"};
    if (const std::optional<QString> file = env_.PickFile(request))
      DatabaseName->setText(QFileInfo(*file).absoluteFilePath());
  });
}

void TMain::DatabaseNameDblClick() { DatabaseNamePropertiesButtonClick(); }

void TMain::PickCertificate(QLineEdit* edit) {
  Guarded([&] {
    const FilePickerRequest request{Q(env_.ToolFolder.string()), QString(), QString()};
    const std::optional<QString> file = env_.PickFile(request);
    // Only an existing regular file is taken; a cancel, an empty name or a folder leaves the edit
    // as it was.
    if (file && !file->isEmpty() && QFileInfo(*file).isFile()) edit->setText(*file);
  });
}

void TMain::CertFilePropertiesButtonClick() { PickCertificate(CertFile); }
void TMain::CertFileDblClick() { PickCertificate(CertFile); }
void TMain::RootCertFilePropertiesButtonClick() { PickCertificate(RootCertFile); }
void TMain::RootCertFileDblClick() { PickCertificate(RootCertFile); }
void TMain::KeyFilePropertiesButtonClick() { PickCertificate(KeyFile); }
void TMain::KeyFileDblClick() { PickCertificate(KeyFile); }

// ---- mail tab ----

void TMain::Button_SendEmailClick() {
  Guarded([&] {
    // Nothing is sent when ExecSendMail returns false.
    if (!env_.ExecSendMail(*sendMailForm_)) return;
    // Built from the controls as they stand, not from loaded_, so unsaved mail settings are what
    // the test uses.
    ServerSettings::MailSection input;
    input.FromAddress = S(FromAddress->text());
    input.Username = S(Username->text());
    input.Password = S(Password->text());
    input.ContentType = S(ContentType->text());
    input.CharSet = S(CharSet->text());
    input.SMTPHost = S(SMTPHost->text());
    input.SMTPPort = SMTPPort->value();
    input.SMTPAuthType = Box_SMTPAuthType->currentIndex();
    input.OpenSSLDefaultPort = OpenSSLDefaultPort->value();
    input.SSLMode = Box_SSLMode->currentIndex();
    input.SSLMethod = Box_SSLMethod->currentIndex();
    input.UseTLS = Box_UseTLS->currentIndex();
    mail::Message message;
    message.To = S(sendMailForm_->UserEmail->text());
    message.Subject = S(sendMailForm_->MessageTitle->text());
    message.Body = S(sendMailForm_->MessageText->toPlainText());
    message.Date = std::chrono::system_clock::now();
    SendTestMail(input, env_.MailCAFile, message);
    env_.ShowMessage(Q(texts_.Lng_MessageSent));
  });
}

// ---- portal tab: the server ----

void TMain::Button_StartServiceClick() {
  // The pid is kept so that ServiceCheckTimerTimer can reap the child once it exits.
  Guarded([&] { started_.push_back(os::SpawnDetached(ServerProgram())); });
}

void TMain::SetServerStatus(bool running) {
  Text_PortalStatus->setText(Q(running ? texts_.Lng_Started : texts_.Lng_NotStarted));
  QPalette p = Text_PortalStatus->palette();
  p.setColor(QPalette::WindowText, running ? kRunningColour : kNotRunningColour);
  Text_PortalStatus->setPalette(p);
  // The start button is enabled only while the server is not running; the two open buttons only
  // while it runs.
  Button_StartService->setEnabled(!running);
  Button_OpenPortal->setEnabled(running);
  Button_OpenMonitor->setEnabled(running);
}

void TMain::ServiceCheckTimerTimer() {
  // Exited children started here are reaped and dropped from started_ on each tick.
  std::erase_if(started_, [](pid_t pid) { return os::ReapIfExited(pid); });
  bool running = false;
  try {
    // The default hook looks for the program by name among all processes, so a server started
    // elsewhere counts as running too.
    running = env_.IsServerRunning();
  } catch (const std::exception&) {
    running = false;  // no process list: nothing matches
  }
  SetServerStatus(running);
}

void TMain::Button_OpenPortalClick() {
  // The scheme comes from httpsPortal_, set when the window was shown, not from the SSL box's
  // current state.
  Guarded([&] { env_.OpenUrl(std::string(httpsPortal_ ? "https://" : "http://") + S(LocalAddress->text())); });
}

void TMain::Button_OpenMonitorClick() {
  Guarded([&] { env_.OpenUrl(std::string(httpsPortal_ ? "https://" : "http://") + S(LocalMonitor->text())); });
}
