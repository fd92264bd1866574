#pragma once
// What the configuration tool takes from the machine it runs on, gathered in one place so that tests can put
// their own in: the tool's folder, the interface locale, the server program, the start-at-logon entry, and the
// dialogs and programs the window hands work to.
#include <QLocale>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/settings/ServerSettings.h"

class TSendMailForm;

// The user's interface language and currency symbol.
struct InterfaceLocale {
  QLocale::Language Language = QLocale::Russian;
  QLocale::Territory Territory = QLocale::Russia;
  QString CurrencySymbol;
};
// From the Qt system locale (LANG, LC_MESSAGES, LC_MONETARY ...).
InterfaceLocale SystemInterfaceLocale();
// The first-run choice that locale makes: Russian, Ukrainian (language or the hryvnia sign), English (United
// States or United Kingdom).
FirstRunLocale FirstRunLocaleOf(const InterfaceLocale& locale);

// A file dialog that accepts only existing files.
struct FilePickerRequest {
  QString StartFolder;
  QString Filter;            // empty: every file
  QString DefaultExtension;  // without the dot; empty: none
};

struct TConfigEnvironment {
  std::filesystem::path ToolFolder;  // the folder of Config, kr_service, Server.ini and Languages/
  InterfaceLocale Locale;
  // The server's program file in ToolFolder, and the process name the status check looks for (with ".exe" too).
  std::string ServerProgramName = "kr_service";
  std::filesystem::path AutostartEntry;  // the start-at-logon entry of the current user
  std::string MailCAFile;                // trusted authorities of the test mail; empty: the system's

  // Filled with the real thing by the window when left empty.
  std::function<void(const QString&)> ShowMessage;  // a plain message box
  std::function<void(const QString&)> ShowError;    // the window's error display
  std::function<std::optional<QString>(const FilePickerRequest&)> PickFile;
  std::function<void(const std::string& url)> OpenUrl;
  std::function<bool(TSendMailForm&)> ExecSendMail;  // shows the dialog modally; true when it asked to send
  std::function<bool()> IsServerRunning;              // the /proc scan for ServerProgramName
};

// The running tool's environment: its own folder (or `home`), the system locale, the user's autostart folder.
TConfigEnvironment SystemEnvironment(const std::optional<std::filesystem::path>& home = std::nullopt);
