/*
 * Builds the configuration tool's view of the running machine and maps a locale to its first-run
 * language choice. SystemEnvironment takes the tool folder from `home` (made absolute) or from the
 * executable's own folder, the locale from Qt's system locale, and the autostart entry from the os
 * layer; the callback members stay empty. FirstRunLocaleOf sets each flag on its own test, so the
 * flags can overlap: a non-Ukrainian language with the hryvnia sign still sets Ukrainian.
 */
#include "config/ConfigEnvironment.h"

#include <unistd.h>

#include "platform/os/Autostart.h"

namespace fs = std::filesystem;

InterfaceLocale SystemInterfaceLocale() {
  const QLocale system = QLocale::system();
  return {system.language(), system.territory(), system.currencySymbol(QLocale::CurrencySymbol)};
}

FirstRunLocale FirstRunLocaleOf(const InterfaceLocale& locale) {
  FirstRunLocale r;
  r.Russian = locale.Language == QLocale::Russian;
  r.Ukrainian = locale.Language == QLocale::Ukrainian || locale.CurrencySymbol == QString::fromUtf8("₴");
  r.English = locale.Language == QLocale::English &&
              (locale.Territory == QLocale::UnitedStates || locale.Territory == QLocale::UnitedKingdom);
  return r;
}

namespace {

fs::path ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the current directory stands in as the program folder.
  return ec ? fs::current_path() : exe.parent_path();
}

}  // namespace

TConfigEnvironment SystemEnvironment(const std::optional<fs::path>& home) {
  TConfigEnvironment env;
  env.ToolFolder = home ? fs::absolute(*home) : ProgramFolder();
  env.Locale = SystemInterfaceLocale();
  env.AutostartEntry = os::DefaultAutostartEntry();
  return env;
}
