// The configuration tool: the settings window of the portal server, on the task bar, until it is closed.
//   Config [--home DIR]    DIR: the folder of kr_service and Server.ini (default: the folder of this program)
#include <QApplication>

#include <cstring>
#include <iostream>
#include <optional>

#include "config/ConfigEnvironment.h"
#include "config/MainUnit.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::optional<std::filesystem::path> home;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) {
      home = argv[++i];
    } else {
      std::cerr << "usage: Config [--home DIR]\n";
      return 2;
    }
  }
  TMain window(SystemEnvironment(home));
  window.show();
  return window.exec() >= 0 ? 0 : 1;
}
