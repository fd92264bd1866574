// First-run defaults of a new portal folder, as the configuration tool fills them in on a Russian interface:
// [Config] Language and, when [DB] DatabaseName is empty, the Russian demo database when it lies in the folder.
//   kr_first_run --home <portal folder>
#include <iostream>
#include <string_view>

#include "core/settings/ServerSettings.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--home") {
    std::cerr << "usage: kr_first_run --home <portal folder>\n";
    return 2;
  }
  const std::filesystem::path home = std::filesystem::absolute(argv[2]);
  try {
    ini::IniFile ini(ServerIniPath(home));
    ApplyFirstRunDefaults(ini, home, {.Russian = true});
  } catch (const std::exception& e) {
    std::cerr << "kr_first_run: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
