// The settings window's controls: the tabs, their widgets with their object names, and their layout.
#include "config/MainUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <functional>

#include "config/SendMailUnit.h"
#include "core/settings/DatabaseKinds.h"
#include "core/settings/ServerSettingsKeys.h"

namespace {

constexpr const char* kWindowTitle = "KR Razazi Config v.2.0";
// The public site that shows a caller its own address (named in the portal tab's second info line too).
constexpr const char* kPublicIpSite = "ifconfig.me";
// Background colour that InfoMemo gives the read-only info memos.
const QColor kInfoColour(0xFF, 0xFF, 0xC0);

template <class W> W* Named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// A spin edit without limits of its own; its key's scale keeps the saved value (shown value x scale) inside an int.
QSpinBox* UnlimitedSpin(QWidget* parent, const char* name) {
  // Stays 1 when no key in ServerSettingKeys names this control.
  int scale = 1;
  for (const SettingKey& key : ServerSettingKeys)
    if (key.ControlName == name) scale = key.Scale;
  auto* spin = Named(new QSpinBox(parent), name);
  // With a scale of 1000 the range is -2147483..2147483, so SaveSetting's value() * 1000 stays
  // inside int. A scale of 1 allows the whole int range.
  spin->setRange(INT_MIN / scale, INT_MAX / scale);
  // Only a lower bound on width. A caller may set it lower again, as the mail tab's reminder spin
  // does.
  spin->setMinimumWidth(70);
  return spin;
}

// Items go in the given order. For a list that a Server.ini key names, an item's position is the
// integer ShowSetting selects and SaveSetting stores, so reordering these literals changes what
// saved numbers mean.
QComboBox* FixedList(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
  auto* box = Named(new QComboBox(parent), name);
  for (const char* item : items) box->addItem(QString::fromLatin1(item));
  return box;
}

// An edit with a "..." button at its end; the button and a double click open a file picker.
QLineEdit* EditWithButton(QWidget* parent, const char* name, QObject* filter, std::function<void()> onButton) {
  auto* edit = Named(new QLineEdit(parent), name);
  // The action sits inside the edit's trailing end, showing the standard open-folder icon.
  QAction* action = edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
  // "_Button" keeps the action's object name apart from the edit's, so a findChild by the edit's
  // name still finds the edit.
  action->setObjectName(QString::fromLatin1(name) + "_Button");
  action->setText("...");
  // onButton is moved into the lambda, which lives as long as the connection between the action
  // and the edit.
  QObject::connect(action, &QAction::triggered, edit, [onButton = std::move(onButton)] { onButton(); });
  // The filter is the window. TMain::eventFilter turns a double click on DatabaseName, CertFile,
  // RootCertFile or KeyFile into the same picker the button opens.
  edit->installEventFilter(filter);
  return edit;
}

QPlainTextEdit* InfoMemo(QWidget* parent, const char* name) {
  auto* memo = Named(new QPlainTextEdit(parent), name);
  memo->setReadOnly(true);
  // palette() returns a copy, so the colour is set on the copy and the copy is set back.
  QPalette p = memo->palette();
  p.setColor(QPalette::Base, kInfoColour);
  memo->setPalette(p);
  memo->setFrameShape(QFrame::Box);
  return memo;
}

// Password edits show their characters as "*".
class StarPasswordStyle : public QProxyStyle {
 public:
  // Only the password-character hint is changed; every other hint goes to the base proxy style.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // The character is returned as the hint's int value.
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// Echo mode Password hides the text; the shared style then picks "*" as the mask character.
QLineEdit* PasswordEdit(QWidget* parent, const char* name, QStyle* style) {
  auto* edit = Named(new QLineEdit(parent), name);
  edit->setEchoMode(QLineEdit::Password);
  // One style object serves all three password edits. BuildWindow creates it and parents it to the
  // window before any tab is built, so it outlives them.
  edit->setStyle(style);
  return edit;
}

// Passing the tab installs the grid as the tab's layout; the margins and spacings are shared by
// the portal, database, restrictions and SSL tabs.
QGridLayout* TabGrid(QWidget* tab) {
  auto* grid = new QGridLayout(tab);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(5);
  return grid;
}

}  // namespace

void TMain::BuildWindow() {
  // The title is also the caption of the message boxes the constructor's default hooks open.
  setWindowTitle(kWindowTitle);
  QFont font(QStringLiteral("Tahoma"), 8);
  setFont(font);

  // Must exist before the Build*Tab calls below, which hand this pointer to PasswordEdit.
  // Parenting to the window deletes it with the window.
  passwordStyle_ = new StarPasswordStyle;
  passwordStyle_->setParent(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(4);
  PageControl = Named(new QTabWidget(this), "PageControl");
  // Stretch 1 gives the tabs all extra height; the button bar below keeps its natural height.
  layout->addWidget(PageControl, 1);
  Tab_Portal = Named(new QWidget, "Tab_Portal");
  Tab_Database = Named(new QWidget, "Tab_Database");
  Tab_Restrictions = Named(new QWidget, "Tab_Restrictions");
  Tab_SSL = Named(new QWidget, "Tab_SSL");
  Tab_MailServer = Named(new QWidget, "Tab_MailServer");
  // Titles stay empty here; Localize sets tabs 0, 1, 2 and 4 by index and SSL keeps this fixed
  // title. The order of these addTab calls therefore decides which page each Localize index names.
  PageControl->addTab(Tab_Portal, QString());
  PageControl->addTab(Tab_Database, QString());
  PageControl->addTab(Tab_Restrictions, QString());
  PageControl->addTab(Tab_SSL, QStringLiteral("SSL"));
  PageControl->addTab(Tab_MailServer, QString());
  // Each builder fills the page whose pointer was set above, so these calls must follow the page
  // creation.
  BuildPortalTab();
  BuildDatabaseTab();
  BuildRestrictionsTab();
  BuildSSLTab();
  BuildMailTab();

  auto* bar = new QHBoxLayout;
  Button_Save = Named(new QPushButton(this), "Button_Save");
  // Save is the default button, so Enter in a field saves. Close is not auto-default, so focusing
  // it does not take that role.
  Button_Save->setDefault(true);
  Button_Save->setAutoDefault(true);
  Button_Close = Named(new QPushButton(this), "Button_Close");
  Button_Close->setAutoDefault(false);
  bar->addWidget(Button_Save);
  bar->addStretch(1);
  bar->addWidget(Button_Close);
  layout->addLayout(bar);
  connect(Button_Save, &QPushButton::clicked, this, [this] { Button_SaveClick(); });
  connect(Button_Close, &QPushButton::clicked, this, [this] { Button_CloseClick(); });

  // Ticks once a second into ServiceCheckTimerTimer. FormCreate starts it and FormClose stops it.
  ServiceCheckTimer = Named(new QTimer(this), "ServiceCheckTimer");
  ServiceCheckTimer->setInterval(1000);
  connect(ServiceCheckTimer, &QTimer::timeout, this, [this] { ServiceCheckTimerTimer(); });
}

void TMain::BuildPortalTab() {
  QWidget* t = Tab_Portal;
  auto* grid = TabGrid(t);
  Text_Language = Named(new QLabel(t), "Text_Language");
  Box_Languages = Named(new QComboBox(t), "Box_Languages");
  Text_PortalPort = Named(new QLabel(t), "Text_PortalPort");
  PortalPort = Named(new QSpinBox(t), "PortalPort");
  // Only valid TCP ports; FormShow builds the three addresses from the saved server port, not from
  // this spin.
  PortalPort->setRange(1, 65535);
  Text_PortalStatusInfo = Named(new QLabel(t), "Text_PortalStatusInfo");
  Text_PortalStatus = Named(new QLabel(t), "Text_PortalStatus");
  QFont bold = Text_PortalStatus->font();
  bold.setBold(true);
  Text_PortalStatus->setFont(bold);
  Button_StartService = Named(new QPushButton(t), "Button_StartService");
  CheckBox_AutoStart = Named(new QCheckBox(t), "CheckBox_AutoStart");
  Text_LocalAddress = Named(new QLabel(t), "Text_LocalAddress");
  LocalAddress = Named(new QLineEdit(t), "LocalAddress");
  // The three address edits are read-only; FormShow fills them with the loaded port.
  LocalAddress->setReadOnly(true);
  Button_OpenPortal = Named(new QPushButton(t), "Button_OpenPortal");
  Text_PortalMonitor = Named(new QLabel(t), "Text_PortalMonitor");
  LocalMonitor = Named(new QLineEdit(t), "LocalMonitor");
  LocalMonitor->setReadOnly(true);
  Button_OpenMonitor = Named(new QPushButton(t), "Button_OpenMonitor");
  Text_RemoteAddress = Named(new QLabel(t), "Text_RemoteAddress");
  PublicAddress = Named(new QLineEdit(t), "PublicAddress");
  PublicAddress->setReadOnly(true);
  Link_PublicIp = Named(new QLabel(t), "Link_PublicIp");
  // %1 appears twice, so arg puts the site name into both the link target and the visible text.
  Link_PublicIp->setText(QStringLiteral("<a href=\"https://%1\">%1</a>").arg(kPublicIpSite));
  // The label does not open links itself; linkActivated passes the URL to env_.OpenUrl below,
  // which a caller can replace.
  Link_PublicIp->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  Info = InfoMemo(t, "Info");

  grid->addWidget(Text_Language, 0, 0);
  grid->addWidget(Box_Languages, 0, 1);
  grid->addWidget(Text_PortalPort, 1, 0);
  grid->addWidget(PortalPort, 1, 1);
  grid->addWidget(Text_PortalStatusInfo, 2, 0);
  grid->addWidget(Text_PortalStatus, 2, 1);
  grid->addWidget(Button_StartService, 2, 2);
  grid->addWidget(CheckBox_AutoStart, 3, 1, 1, 2);
  grid->addWidget(Text_LocalAddress, 4, 0);
  grid->addWidget(LocalAddress, 4, 1);
  grid->addWidget(Button_OpenPortal, 4, 2);
  grid->addWidget(Text_PortalMonitor, 5, 0);
  grid->addWidget(LocalMonitor, 5, 1);
  grid->addWidget(Button_OpenMonitor, 5, 2);
  grid->addWidget(Text_RemoteAddress, 6, 0);
  grid->addWidget(PublicAddress, 6, 1);
  grid->addWidget(Link_PublicIp, 6, 2);
  grid->addWidget(Info, 7, 0, 1, 3);
  // Column 1 takes extra width and row 7, the info memo, takes extra height.
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(7, 1);

  // FillLanguageList and FormShow block this signal while they fill or select, so only a choice
  // the user makes loads a language here.
  connect(Box_Languages, &QComboBox::currentIndexChanged, this, [this] { Box_LanguagesPropertiesChange(); });
  connect(Button_StartService, &QPushButton::clicked, this, [this] { Button_StartServiceClick(); });
  connect(Button_OpenPortal, &QPushButton::clicked, this, [this] { Button_OpenPortalClick(); });
  connect(Button_OpenMonitor, &QPushButton::clicked, this, [this] { Button_OpenMonitorClick(); });
  connect(Link_PublicIp, &QLabel::linkActivated, this,
          [this](const QString& url) { Guarded([&] { env_.OpenUrl(url.toStdString()); }); });
}

void TMain::BuildDatabaseTab() {
  QWidget* t = Tab_Database;
  auto* grid = TabGrid(t);
  // Each info button gets the window as its event filter. Hovering raises Enter and Leave in
  // TMain::eventFilter, which shows and hides the field's hint.
  auto info = [&](const char* name) {
    auto* b = Named(new QToolButton(t), name);
    b->setAutoRaise(true);
    b->setFixedSize(25, 25);
    b->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    b->setIconSize(QSize(16, 16));
    b->installEventFilter(this);
    return b;
  };
  Button_DatabaseInfo = info("Button_DatabaseInfo");
  Button_DatabaseUserNameInfo = info("Button_DatabaseUserNameInfo");
  Button_PasswordInfo = info("Button_PasswordInfo");
  Button_ServerInfo = info("Button_ServerInfo");
  Button_PortInfo = info("Button_PortInfo");
  Button_DatabaseNameInfo = info("Button_DatabaseNameInfo");

  Text_DatabaseType = Named(new QLabel(t), "Text_DatabaseType");
  Box_Databases = Named(new QComboBox(t), "Box_Databases");
  // Adds one item per type number from 0 up to the first number without a provider. An item's
  // index is its type number, which SelectedProvider maps back.
  for (int type = 0; const auto provider = ProviderOfDatabaseType(type); ++type)
    Box_Databases->addItem(QString::fromLatin1(db::ProviderName(*provider)));
  Text_UserName = Named(new QLabel(t), "Text_UserName");
  DatabaseUserName = Named(new QLineEdit(t), "DatabaseUserName");
  Text_DBPassword = Named(new QLabel(t), "Text_DBPassword");
  DBPassword = PasswordEdit(t, "DBPassword", passwordStyle_);
  Text_Server = Named(new QLabel(t), "Text_Server");
  Server = Named(new QLineEdit(t), "Server");
  Text_Port = Named(new QLabel(t), "Text_Port");
  Port = Named(new QLineEdit(t), "Port");
  // Limits typing to whole numbers 0..kMaxDatabasePort. CheckPort checks the same range again at
  // save and throws there.
  Port->setValidator(new QIntValidator(0, kMaxDatabasePort, Port));
  Text_DatabaseName = Named(new QLabel(t), "Text_DatabaseName");
  // The button and a double click both reach DatabaseNamePropertiesButtonClick, which opens a
  // picker only when SQLite is selected.
  DatabaseName = EditWithButton(t, "DatabaseName", this, [this] { DatabaseNamePropertiesButtonClick(); });
  Button_Connect = Named(new QPushButton(t), "Button_Connect");
  CheckBox_EnableDBCache = Named(new QCheckBox(t), "CheckBox_EnableDBCache");

  // buttons, labels and fields are parallel: row i holds button i, label i and field i. The three
  // arrays must stay in the same order, and the loop's 6 must match their length.
  QToolButton* buttons[] = {Button_DatabaseInfo, Button_DatabaseUserNameInfo, Button_PasswordInfo,
                            Button_ServerInfo,   Button_PortInfo,             Button_DatabaseNameInfo};
  QLabel* labels[] = {Text_DatabaseType, Text_UserName, Text_DBPassword, Text_Server, Text_Port, Text_DatabaseName};
  QWidget* fields[] = {Box_Databases, DatabaseUserName, DBPassword, Server, Port, DatabaseName};
  for (int row = 0; row < 6; ++row) {
    grid->addWidget(buttons[row], row, 0);
    grid->addWidget(labels[row], row, 1);
    grid->addWidget(fields[row], row, 2);
  }
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(Button_Connect);
  bottom->addSpacing(12);
  bottom->addWidget(CheckBox_EnableDBCache);
  bottom->addStretch(1);
  // The connect button and cache box span all three columns under the six rows; row 7 below takes
  // the extra height.
  grid->addLayout(bottom, 6, 0, 1, 3);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(7, 1);

  // Changing the type clears the fields and enables those the provider uses. FormShow calls the
  // same handler after showing the loaded type.
  connect(Box_Databases, &QComboBox::currentIndexChanged, this, [this] { Box_DatabasesPropertiesChange(); });
  connect(Button_Connect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
}

void TMain::BuildRestrictionsTab() {
  QWidget* t = Tab_Restrictions;
  auto* grid = TabGrid(t);
  Text_MaxConnections = Named(new QLabel(t), "Text_MaxConnections");
  // Each number on this tab is an UnlimitedSpin, so its range comes only from its key's Scale.
  MaxConnections = UnlimitedSpin(t, "MaxConnections");
  Text_MaxSessions = Named(new QLabel(t), "Text_MaxSessions");
  MaxSessions = UnlimitedSpin(t, "MaxSessions");
  Text_SessionRestrictions = Named(new QLabel(t), "Text_SessionRestrictions");
  Box_SessionRestrictions = FixedList(t, "Box_SessionRestrictions", {"None", "1 per IP", "1 per PC"});
  Text_AjaxTimeout = Named(new QLabel(t), "Text_AjaxTimeout");
  AjaxTimeout = UnlimitedSpin(t, "AjaxTimeout");
  Text_AjaxTimeoutSecs = Named(new QLabel(t), "Text_AjaxTimeoutSecs");
  Text_ConnectionTimeout = Named(new QLabel(t), "Text_ConnectionTimeout");
  ConnectionTimeout = UnlimitedSpin(t, "ConnectionTimeout");
  Text_ConnectionTimeoutSecs = Named(new QLabel(t), "Text_ConnectionTimeoutSecs");
  Text_SessionTimeout = Named(new QLabel(t), "Text_SessionTimeout");
  SessionTimeout = UnlimitedSpin(t, "SessionTimeout");
  Text_SessionTimeoutSecs = Named(new QLabel(t), "Text_SessionTimeoutSecs");

  grid->addWidget(Text_MaxConnections, 0, 0);
  grid->addWidget(MaxConnections, 0, 1);
  grid->addWidget(Text_MaxSessions, 1, 0);
  grid->addWidget(MaxSessions, 1, 1);
  grid->addWidget(Text_SessionRestrictions, 2, 0);
  grid->addWidget(Box_SessionRestrictions, 2, 1);
  grid->addWidget(Text_AjaxTimeout, 3, 0);
  grid->addWidget(AjaxTimeout, 3, 1);
  grid->addWidget(Text_AjaxTimeoutSecs, 3, 2);
  grid->addWidget(Text_ConnectionTimeout, 4, 0);
  grid->addWidget(ConnectionTimeout, 4, 1);
  grid->addWidget(Text_ConnectionTimeoutSecs, 4, 2);
  grid->addWidget(Text_SessionTimeout, 5, 0);
  grid->addWidget(SessionTimeout, 5, 1);
  grid->addWidget(Text_SessionTimeoutSecs, 5, 2);
  // Column 3 is empty and takes extra width, so the spins and seconds labels keep their natural
  // widths at the left.
  grid->setColumnStretch(3, 1);
  grid->setRowStretch(6, 1);
}

void TMain::BuildSSLTab() {
  QWidget* t = Tab_SSL;
  auto* grid = TabGrid(t);
  CheckBox_EnableSSL = Named(new QCheckBox(t), "CheckBox_EnableSSL");
  Text_CertFile = Named(new QLabel(t), "Text_CertFile");
  // Each file edit's button and double click reach PickCertificate for that edit.
  CertFile = EditWithButton(t, "CertFile", this, [this] { CertFilePropertiesButtonClick(); });
  Text_RootCertFile = Named(new QLabel(t), "Text_RootCertFile");
  RootCertFile = EditWithButton(t, "RootCertFile", this, [this] { RootCertFilePropertiesButtonClick(); });
  Text_KeyFile = Named(new QLabel(t), "Text_KeyFile");
  KeyFile = EditWithButton(t, "KeyFile", this, [this] { KeyFilePropertiesButtonClick(); });
  Text_SSLPassword = Named(new QLabel(t), "Text_SSLPassword");
  SSLPassword = PasswordEdit(t, "SSLPassword", passwordStyle_);
  Text_SSLVersion = Named(new QLabel(t), "Text_SSLVersion");
  // This order differs from Box_SSLMethod's on the mail tab, so the same saved index names
  // different items in the two lists.
  Box_SSLVersion = FixedList(t, "Box_SSLVersion",
                             {"sslvTLSv1", "sslvTLSv1_1", "sslvTLSv1_2", "sslvSSLv2", "sslvSSLv23", "sslvSSLv3"});
  SSLInfo = InfoMemo(t, "SSLInfo");

  grid->addWidget(CheckBox_EnableSSL, 0, 0, 1, 2);
  grid->addWidget(Text_CertFile, 1, 0);
  grid->addWidget(CertFile, 1, 1);
  grid->addWidget(Text_RootCertFile, 2, 0);
  grid->addWidget(RootCertFile, 2, 1);
  grid->addWidget(Text_KeyFile, 3, 0);
  grid->addWidget(KeyFile, 3, 1);
  grid->addWidget(Text_SSLPassword, 4, 0);
  grid->addWidget(SSLPassword, 4, 1);
  grid->addWidget(Text_SSLVersion, 5, 0);
  grid->addWidget(Box_SSLVersion, 5, 1);
  grid->addWidget(SSLInfo, 6, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);
}

void TMain::BuildMailTab() {
  QWidget* t = Tab_MailServer;
  // Two grids side by side with equal stretch: sender and login at the left, SMTP details at the
  // right.
  auto* columns = new QHBoxLayout(t);
  columns->setContentsMargins(8, 8, 8, 8);
  columns->setSpacing(10);
  auto* left = new QGridLayout;
  auto* right = new QGridLayout;
  left->setVerticalSpacing(5);
  right->setVerticalSpacing(3);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);

  CheckBox_CheckMessages = Named(new QCheckBox(t), "CheckBox_CheckMessages");
  CheckMessagesMinutes = UnlimitedSpin(t, "CheckMessagesMinutes");
  // Overrides UnlimitedSpin's minimum of 70, so the reminder row fits the narrower column.
  CheckMessagesMinutes->setMinimumWidth(50);
  Text_Minutes = Named(new QLabel(t), "Text_Minutes");
  Text_FromAddress = Named(new QLabel(t), "Text_FromAddress");
  FromAddress = Named(new QLineEdit(t), "FromAddress");
  Text_Login = Named(new QLabel(t), "Text_Login");
  Username = Named(new QLineEdit(t), "Username");
  Text_Password = Named(new QLabel(t), "Text_Password");
  Password = PasswordEdit(t, "Password", passwordStyle_);
  Button_SendEmail = Named(new QPushButton(t), "Button_SendEmail");

  auto* reminder = new QHBoxLayout;
  reminder->addWidget(CheckBox_CheckMessages);
  reminder->addWidget(CheckMessagesMinutes);
  reminder->addWidget(Text_Minutes);
  reminder->addStretch(1);
  left->addLayout(reminder, 0, 0);
  left->addWidget(Text_FromAddress, 1, 0);
  left->addWidget(FromAddress, 2, 0);
  left->addWidget(Text_Login, 3, 0);
  left->addWidget(Username, 4, 0);
  left->addWidget(Text_Password, 5, 0);
  left->addWidget(Password, 6, 0);
  // Row 7 takes extra height, which pushes the send button in row 8 to the bottom of the left
  // column.
  left->setRowStretch(7, 1);
  left->addWidget(Button_SendEmail, 8, 0, Qt::AlignLeft);

  // These labels get fixed text here; Localize never sets them, so they stay the same in every
  // language.
  auto fixedLabel = [&](const char* name, const char* text) {
    auto* label = Named(new QLabel(QString::fromLatin1(text), t), name);
    return label;
  };
  Text_ContentType = fixedLabel("Text_ContentType", "ContentType:");
  ContentType = Named(new QLineEdit(t), "ContentType");
  Text_CharSet = fixedLabel("Text_CharSet", "CharSet:");
  CharSet = Named(new QLineEdit(t), "CharSet");
  Text_SMTPHost = fixedLabel("Text_SMTPHost", "SMTP Host:");
  SMTPHost = Named(new QLineEdit(t), "SMTPHost");
  Text_SMTPPort = fixedLabel("Text_SMTPPort", "SMTP Port:");
  SMTPPort = UnlimitedSpin(t, "SMTPPort");
  Text_SMTPAuthType = fixedLabel("Text_SMTPAuthType", "AuthType:");
  Box_SMTPAuthType = FixedList(t, "Box_SMTPAuthType", {"satDefault", "satNone", "satSASL"});
  Text_OpenSSLDefaultPort = fixedLabel("Text_OpenSSLDefaultPort", "SSL Port:");
  OpenSSLDefaultPort = UnlimitedSpin(t, "OpenSSLDefaultPort");
  Text_SSLMode = fixedLabel("Text_SSLMode", "SSL Mode:");
  Box_SSLMode = FixedList(t, "Box_SSLMode", {"sslmUnassigned", "sslmClient", "sslmServer", "sslmBoth"});
  Text_SSLMethod = fixedLabel("Text_SSLMethod", "SSL Method:");
  Box_SSLMethod = FixedList(t, "Box_SSLMethod",
                            {"sslvSSLv23", "sslvTLSv1", "sslvTLSv1_1", "sslvTLSv1_2", "sslvSSLv2", "sslvSSLv3"});
  Text_UseTLS = fixedLabel("Text_UseTLS", "Use TLS:");
  Box_UseTLS = FixedList(t, "Box_UseTLS",
                         {"utUseImplicitTLS", "utNoTLSSupport", "utUseRequireTLS", "utUseExplicitTLS"});
  // labels and fields are parallel: row i pairs label i with field i. Both arrays must keep the
  // same order and length, which is the loop's 9.
  QLabel* labels[] = {Text_ContentType, Text_CharSet,            Text_SMTPHost, Text_SMTPPort, Text_SMTPAuthType,
                      Text_OpenSSLDefaultPort, Text_SSLMode, Text_SSLMethod, Text_UseTLS};
  QWidget* fields[] = {ContentType,      CharSet,     SMTPHost,      SMTPPort,  Box_SMTPAuthType,
                       OpenSSLDefaultPort, Box_SSLMode, Box_SSLMethod, Box_UseTLS};
  for (int row = 0; row < 9; ++row) {
    right->addWidget(labels[row], row, 0);
    right->addWidget(fields[row], row, 1);
  }
  right->setColumnStretch(1, 1);

  // Sends a test mail from the values in these fields, saved or not.
  connect(Button_SendEmail, &QPushButton::clicked, this, [this] { Button_SendEmailClick(); });
}
