#pragma once
// What the configuration tool's tests share: one QApplication, a tool folder of the test's own, and an
// environment that records messages, errors, opened URLs and file-dialog requests instead of showing them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigEnvironment.h"
#include "config/MainUnit.h"
#include "tests/support/TempFolder.h"

namespace configtest {

// The one application object of the test program (offscreen unless the test command says otherwise).
inline QApplication& App() {
  static int argc = 1;
  static char name[] = "config-test";
  static char* argv[] = {name, nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QApplication* app = new QApplication(argc, argv);  // lives until the program ends
  return *app;
}

// A folder for one test with its Languages folder, removed with everything in it.
class ToolFolder : public TempFolder {
 public:
  ToolFolder() : TempFolder("kr-config") { std::filesystem::create_directories(path() / "Languages"); }
  void Write(std::string_view name, std::string_view bytes) const {
    std::filesystem::create_directories((path() / name).parent_path());
    TempFolder::Write(name, bytes);
  }
  bool Exists(std::string_view name) const { return std::filesystem::exists(path() / name); }
  // The language files that ship with the portal, copied into Languages/.
  void CopyShippedLanguages() const {
    const char* source = std::getenv("KR_SOURCE_DIR");
    const auto shipped = std::filesystem::path(source ? source : ".") / "resources" / "Languages";
    for (const auto& entry : std::filesystem::directory_iterator(shipped))
      std::filesystem::copy_file(entry.path(), path() / "Languages" / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  }
};

// What the window said and asked for.
struct Recorder {
  std::vector<QString> Messages, Errors;
  std::vector<std::string> Urls;
  std::vector<FilePickerRequest> Pickers;
  std::optional<QString> PickerAnswer;
};

inline TConfigEnvironment TestEnvironment(const ToolFolder& folder, const std::shared_ptr<Recorder>& rec,
                                          QLocale::Language language = QLocale::Russian,
                                          QLocale::Territory territory = QLocale::Russia) {
  TConfigEnvironment env;
  env.ToolFolder = folder.path();
  env.Locale = {language, territory, QString()};
  env.AutostartEntry = folder / "autostart/kr_service.desktop";
  env.ShowMessage = [rec](const QString& m) { rec->Messages.push_back(m); };
  env.ShowError = [rec](const QString& m) { rec->Errors.push_back(m); };
  env.OpenUrl = [rec](const std::string& url) { rec->Urls.push_back(url); };
  env.PickFile = [rec](const FilePickerRequest& r) {
    rec->Pickers.push_back(r);
    return rec->PickerAnswer;
  };
  // No real process list unless a test asks for it: other programs of the machine must not decide the status.
  env.IsServerRunning = [] { return false; };
  env.ExecSendMail = [](TSendMailForm&) { return false; };
  return env;
}

template <class W> W* Find(QWidget& window, const char* name) {
  W* w = window.findChild<W*>(QString::fromLatin1(name));
  if (!w) throw std::runtime_error(std::string("no control ") + name);
  return w;
}

inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace configtest
