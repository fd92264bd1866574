#pragma once
// The settings window of the configuration tool: Server.ini on five tabs (portal, database, restrictions, SSL,
// mail server), the first-run defaults, the connection test, the test mail, the server's start and status, start
// at logon and the language switch. Every value lives in its control between loading and saving; nothing is
// written before Save.
#include <QDialog>

#include <sys/types.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigEnvironment.h"
#include "config/ConfigTexts.h"
#include "core/settings/ServerSettings.h"
#include "platform/db/Connection.h"

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStyle;
class QTabWidget;
class QTimer;
class QToolButton;
class TSendMailForm;
struct SettingKey;

class TMain : public QDialog {
  Q_OBJECT

 public:
  // Window creation: the first-run defaults go into Server.ini, the language list is filled, the status timer
  // starts. Errors of this step are shown and the window still opens.
  explicit TMain(TConfigEnvironment environment, QWidget* parent = nullptr);
  ~TMain() override;

  // The handlers, named after their controls and events.
  void FormCreate();
  void FormShow();  // each time the window is shown: load every control from Server.ini
  void FormClose();
  void Button_SaveClick();
  void Button_CloseClick();
  void Box_DatabasesPropertiesChange();
  void Box_LanguagesPropertiesChange();
  void Button_ConnectClick();
  void Button_SendEmailClick();
  void Button_StartServiceClick();
  void Button_OpenPortalClick();
  void Button_OpenMonitorClick();
  void ServiceCheckTimerTimer();
  void DatabaseNamePropertiesButtonClick();
  void DatabaseNameDblClick();
  void CertFilePropertiesButtonClick();
  void CertFileDblClick();
  void RootCertFilePropertiesButtonClick();
  void RootCertFileDblClick();
  void KeyFilePropertiesButtonClick();
  void KeyFileDblClick();
  // The information buttons of the database tab: entering shows its hint, leaving hides it.
  void InfoButtonMouseEnter(QToolButton* button);
  void InfoButtonMouseLeave(QToolButton* button);

  // Loads the texts of Languages/`languageFile` (a file name) and sets every caption. An empty name keeps the
  // built-in texts and writes nothing.
  void LoadLanguage(const std::string& languageFile);
  void Localize();

  // Opens a connection with the given values as the test does; throws db::DbError when it fails.
  db::Connection ConnectToDB(const std::string& providerName, const std::string& server,
                             const std::string& userName, const std::string& password, int port,
                             const std::string& database);

  const TConfigTexts& Texts() const { return texts_; }
  TConfigEnvironment& Environment() { return env_; }
  TSendMailForm* SendMailForm() const { return sendMailForm_; }
  // The hint last shown by an information button, and whether it is up.
  const QString& HintCaption() const { return hintCaption_; }
  const QString& HintText() const { return hintText_; }
  bool HintVisible() const { return hintVisible_; }

  QTabWidget* PageControl;
  QWidget *Tab_Portal, *Tab_Database, *Tab_Restrictions, *Tab_SSL, *Tab_MailServer;
  QPushButton *Button_Save, *Button_Close;
  QTimer* ServiceCheckTimer;

  // Portal
  QLabel* Text_Language;
  QComboBox* Box_Languages;
  QLabel* Text_PortalPort;
  QSpinBox* PortalPort;
  QLabel *Text_PortalStatusInfo, *Text_PortalStatus;
  QPushButton* Button_StartService;
  QCheckBox* CheckBox_AutoStart;
  QLabel* Text_LocalAddress;
  QLineEdit* LocalAddress;
  QPushButton* Button_OpenPortal;
  QLabel* Text_PortalMonitor;
  QLineEdit* LocalMonitor;
  QPushButton* Button_OpenMonitor;
  QLabel* Text_RemoteAddress;
  QLineEdit* PublicAddress;
  QLabel* Link_PublicIp;
  QPlainTextEdit* Info;

  // Database
  QLabel* Text_DatabaseType;
  QComboBox* Box_Databases;
  QLabel* Text_UserName;
  QLineEdit* DatabaseUserName;
  QLabel* Text_DBPassword;
  QLineEdit* DBPassword;
  QLabel* Text_Server;
  QLineEdit* Server;
  QLabel* Text_Port;
  QLineEdit* Port;  // a whole number or empty (0, the provider's standard port)
  QLabel* Text_DatabaseName;
  QLineEdit* DatabaseName;
  QToolButton *Button_DatabaseInfo, *Button_DatabaseUserNameInfo, *Button_PasswordInfo, *Button_ServerInfo,
      *Button_PortInfo, *Button_DatabaseNameInfo;
  QPushButton* Button_Connect;
  QCheckBox* CheckBox_EnableDBCache;

  // Restrictions
  QLabel *Text_MaxConnections, *Text_MaxSessions, *Text_SessionRestrictions, *Text_AjaxTimeout,
      *Text_ConnectionTimeout, *Text_SessionTimeout, *Text_AjaxTimeoutSecs, *Text_ConnectionTimeoutSecs,
      *Text_SessionTimeoutSecs;
  QSpinBox *MaxConnections, *MaxSessions, *AjaxTimeout, *ConnectionTimeout, *SessionTimeout;
  QComboBox* Box_SessionRestrictions;

  // SSL
  QCheckBox* CheckBox_EnableSSL;
  QLabel *Text_CertFile, *Text_RootCertFile, *Text_KeyFile, *Text_SSLPassword, *Text_SSLVersion;
  QLineEdit *CertFile, *RootCertFile, *KeyFile, *SSLPassword;
  QComboBox* Box_SSLVersion;
  QPlainTextEdit* SSLInfo;

  // Mail server
  QCheckBox* CheckBox_CheckMessages;
  QSpinBox* CheckMessagesMinutes;
  QLabel *Text_Minutes, *Text_FromAddress, *Text_Login, *Text_Password, *Text_ContentType, *Text_CharSet,
      *Text_SMTPHost, *Text_SMTPPort, *Text_SMTPAuthType, *Text_OpenSSLDefaultPort, *Text_SSLMode, *Text_SSLMethod,
      *Text_UseTLS;
  QLineEdit *FromAddress, *Username, *Password, *ContentType, *CharSet, *SMTPHost;
  QSpinBox *SMTPPort, *OpenSSLDefaultPort;
  QComboBox *Box_SMTPAuthType, *Box_SSLMode, *Box_SSLMethod, *Box_UseTLS;
  QPushButton* Button_SendEmail;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  // Escape would end the window through reject() and drop every unsaved edit: it ends only through Button_Close
  // or the close box.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildWindow();
  void BuildPortalTab();
  void BuildDatabaseTab();
  void BuildRestrictionsTab();
  void BuildSSLTab();
  void BuildMailTab();
  void SetServerStatus(bool running);
  void PickCertificate(QLineEdit* edit);
  void FillLanguageList();
  // The database port: empty (the provider's standard port) or 0 to kMaxDatabasePort. Throws naming the field for
  // anything else while the field is in use, before a save writes anything.
  static constexpr int kMaxDatabasePort = 65535;
  int PortValue() const;
  void CheckPort() const;
  // A Server.ini key into its control and back, as the key's row says.
  void ShowSetting(const SettingKey& key, const ServerSettings& s);
  void SaveSetting(const SettingKey& key, ServerSettings& s) const;
  // Runs a handler; whatever it throws goes to the error display.
  template <class F> void Guarded(F&& handler);

  std::filesystem::path ServerProgram() const;
  std::filesystem::path ServerIni() const;

  TConfigEnvironment env_;
  TConfigTexts texts_;
  TSendMailForm* sendMailForm_ = nullptr;
  QStyle* passwordStyle_ = nullptr;
  // The settings as loaded: what a list without a selection keeps at save.
  ServerSettings loaded_;
  bool httpsPortal_ = false;
  // Servers started here and not reaped yet: an exited one must not linger as a zombie.
  std::vector<pid_t> started_;
  QString hintCaption_, hintText_;
  bool hintVisible_ = false;
};

template <class F> void TMain::Guarded(F&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    env_.ShowError(QString::fromStdString(e.what()));
  }
}
