#pragma once
// Every key of Server.ini as one row: where it lives, the field it fills, how it is stored and how the
// configuration tool's settings window shows it. The server's reader, the tool's writer and the window's load and
// save all walk this table; a new key is a new row. A key's default is its field's initial value in
// ServerSettings. The rows stand in the file's order, which is also the tool's writing order.
#include <string>
#include <string_view>
#include <variant>

#include "core/settings/ServerSettings.h"

enum class SettingStorage {
  Plain,      // as the field's type: a number, a boolean as 0/1, a text as typed
  Protected,  // a password: protected in the file, in the clear in memory
};

enum class SettingWriting {
  Always,
  UnlessEmpty,  // an empty value leaves the key as it is
  Never,        // read only by the server; the tool never touches it
};

// The settings window's control of a key; `Control` names it (its object name).
enum class SettingControl {
  None,          // not in the window
  LanguageList,  // the language list: file names, loaded and saved by rules of its own
  Spin,          // a spin edit showing the value divided by `Scale`
  List,          // a drop-down list whose index is the value; no selection keeps the loaded value at save
  Edit,          // a text edit
  NumberEdit,    // a text edit holding a whole number; empty when 0 and the edit is off
  Check,         // a check box
};

using SettingField = std::variant<int*, bool*, std::string*>;

struct SettingKey {
  std::string_view Section, Key;
  SettingField (*Field)(ServerSettings&) = nullptr;
  SettingStorage Storage = SettingStorage::Plain;
  SettingWriting Writing = SettingWriting::Always;
  bool EmptyMeansDefault = false;  // a text read as empty takes the default (unless it failed to unprotect)
  SettingControl Control = SettingControl::None;
  std::string_view ControlName = {};
  int Scale = 1;  // stored value = shown value x Scale (milliseconds shown as seconds or minutes)
};

// The field a row names in settings that are only read; the accessor takes nothing but its address.
inline std::variant<const int*, const bool*, const std::string*> FieldOf(const SettingKey& key,
                                                                          const ServerSettings& settings) {
  return std::visit([](auto* field) -> std::variant<const int*, const bool*, const std::string*> { return field; },
                    key.Field(const_cast<ServerSettings&>(settings)));
}

inline constexpr SettingKey ServerSettingKeys[] = {
    {"Server", "Port", [](ServerSettings& s) -> SettingField { return &s.Server.Port; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Spin, "PortalPort"},
    {"Server", "TrustedProxies", [](ServerSettings& s) -> SettingField { return &s.Server.TrustedProxies; },
     SettingStorage::Plain, SettingWriting::Never},
    {"Config", "Language", [](ServerSettings& s) -> SettingField { return &s.Config.Language; },
     SettingStorage::Plain, SettingWriting::UnlessEmpty, false, SettingControl::LanguageList, "Box_Languages"},

    {"DB", "DatabaseType", [](ServerSettings& s) -> SettingField { return &s.DB.DatabaseType; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::List, "Box_Databases"},
    {"DB", "DatabaseUserName", [](ServerSettings& s) -> SettingField { return &s.DB.DatabaseUserName; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Edit, "DatabaseUserName"},
    {"DB", "DBPassword", [](ServerSettings& s) -> SettingField { return &s.DB.DBPassword; },
     SettingStorage::Protected, SettingWriting::Always, false, SettingControl::Edit, "DBPassword"},
    {"DB", "Server", [](ServerSettings& s) -> SettingField { return &s.DB.Server; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Edit, "Server"},
    {"DB", "Port", [](ServerSettings& s) -> SettingField { return &s.DB.Port; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::NumberEdit, "Port"},
    {"DB", "DatabaseName", [](ServerSettings& s) -> SettingField { return &s.DB.DatabaseName; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Edit, "DatabaseName"},
    {"DB", "EnableDBCache", [](ServerSettings& s) -> SettingField { return &s.DB.EnableDBCache; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Check, "CheckBox_EnableDBCache"},

    {"Restrictions", "MaxConnections", [](ServerSettings& s) -> SettingField { return &s.Restrictions.MaxConnections; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Spin, "MaxConnections"},
    {"Restrictions", "MaxSessions", [](ServerSettings& s) -> SettingField { return &s.Restrictions.MaxSessions; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Spin, "MaxSessions"},
    {"Restrictions", "SessionRestrictions",
     [](ServerSettings& s) -> SettingField { return &s.Restrictions.SessionRestrictions; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::List, "Box_SessionRestrictions"},
    {"Restrictions", "AjaxTimeout", [](ServerSettings& s) -> SettingField { return &s.Restrictions.AjaxTimeout; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Spin, "AjaxTimeout", 1000},
    {"Restrictions", "ConnectionTimeout",
     [](ServerSettings& s) -> SettingField { return &s.Restrictions.ConnectionTimeout; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Spin, "ConnectionTimeout"},
    {"Restrictions", "SessionTimeout", [](ServerSettings& s) -> SettingField { return &s.Restrictions.SessionTimeout; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Spin, "SessionTimeout", 1000},

    {"SSL", "EnableSSL", [](ServerSettings& s) -> SettingField { return &s.SSL.EnableSSL; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Check, "CheckBox_EnableSSL"},
    {"SSL", "CertFile", [](ServerSettings& s) -> SettingField { return &s.SSL.CertFile; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Edit, "CertFile"},
    {"SSL", "RootCertFile", [](ServerSettings& s) -> SettingField { return &s.SSL.RootCertFile; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Edit, "RootCertFile"},
    {"SSL", "KeyFile", [](ServerSettings& s) -> SettingField { return &s.SSL.KeyFile; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Edit, "KeyFile"},
    {"SSL", "SSLPassword", [](ServerSettings& s) -> SettingField { return &s.SSL.SSLPassword; },
     SettingStorage::Protected, SettingWriting::Always, false, SettingControl::Edit, "SSLPassword"},
    {"SSL", "SSLVersion", [](ServerSettings& s) -> SettingField { return &s.SSL.SSLVersion; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::List, "Box_SSLVersion"},

    {"Mail", "CheckMessages", [](ServerSettings& s) -> SettingField { return &s.Mail.CheckMessages; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Check, "CheckBox_CheckMessages"},
    {"Mail", "CheckMessagesMinutes", [](ServerSettings& s) -> SettingField { return &s.Mail.CheckMessagesMinutes; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Spin, "CheckMessagesMinutes", 60000},
    {"Mail", "FromAddress", [](ServerSettings& s) -> SettingField { return &s.Mail.FromAddress; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Edit, "FromAddress"},
    {"Mail", "Username", [](ServerSettings& s) -> SettingField { return &s.Mail.Username; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Edit, "Username"},
    {"Mail", "Password", [](ServerSettings& s) -> SettingField { return &s.Mail.Password; },
     SettingStorage::Protected, SettingWriting::Always, false, SettingControl::Edit, "Password"},
    {"Mail", "ContentType", [](ServerSettings& s) -> SettingField { return &s.Mail.ContentType; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Edit, "ContentType"},
    {"Mail", "CharSet", [](ServerSettings& s) -> SettingField { return &s.Mail.CharSet; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Edit, "CharSet"},
    {"Mail", "SMTPHost", [](ServerSettings& s) -> SettingField { return &s.Mail.SMTPHost; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Edit, "SMTPHost"},
    {"Mail", "SMTPPort", [](ServerSettings& s) -> SettingField { return &s.Mail.SMTPPort; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::Spin, "SMTPPort"},
    {"Mail", "SMTPAuthType", [](ServerSettings& s) -> SettingField { return &s.Mail.SMTPAuthType; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::List, "Box_SMTPAuthType"},
    {"Mail", "OpenSSLDefaultPort", [](ServerSettings& s) -> SettingField { return &s.Mail.OpenSSLDefaultPort; },
     SettingStorage::Plain, SettingWriting::Always, false, SettingControl::Spin, "OpenSSLDefaultPort"},
    {"Mail", "SSLMode", [](ServerSettings& s) -> SettingField { return &s.Mail.SSLMode; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::List, "Box_SSLMode"},
    {"Mail", "SSLMethod", [](ServerSettings& s) -> SettingField { return &s.Mail.SSLMethod; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::List, "Box_SSLMethod"},
    {"Mail", "UseTLS", [](ServerSettings& s) -> SettingField { return &s.Mail.UseTLS; }, SettingStorage::Plain,
     SettingWriting::Always, false, SettingControl::List, "Box_UseTLS"},

    {"Settings", "DefaultStringColWidth",
     [](ServerSettings& s) -> SettingField { return &s.Settings.DefaultStringColWidth; }, SettingStorage::Plain,
     SettingWriting::Never},
    {"Settings", "PasswordPassPhrase", [](ServerSettings& s) -> SettingField { return &s.Settings.PasswordPassPhrase; },
     SettingStorage::Protected, SettingWriting::Never, true},
    {"Settings", "HelpURL", [](ServerSettings& s) -> SettingField { return &s.Settings.HelpURL; },
     SettingStorage::Plain, SettingWriting::Never, true},
    {"Reports", "QueuePath", [](ServerSettings& s) -> SettingField { return &s.Reports.QueuePath; },
     SettingStorage::Plain, SettingWriting::Never},
};
