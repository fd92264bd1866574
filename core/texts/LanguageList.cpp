/*
 * Lists a folder's ".ini" files sorted by name without regard to case, and looks a name up in such
 * a list without regard to case; the languages folder is the start folder joined with the fixed
 * folder name.
 */
#include "core/texts/LanguageList.h"

#include <algorithm>

#include "platform/ini/IniFile.h"

namespace fs = std::filesystem;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIni(std::string_view name) {
  // The name must be longer than the extension, so a file named just ".ini" is not listed.
  return name.size() > 4 && ini::NamesEqual(name.substr(name.size() - 4), ".ini");
}

bool LessNoCase(const std::string& a, const std::string& b) {
  const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                 [](char x, char y) { return Lower(x) < Lower(y); });
  if (less) return true;
  // Names that differ only in case keep one fixed order.
  return !std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                       [](char x, char y) { return Lower(x) < Lower(y); }) &&
         a < b;
}

}  // namespace

fs::path LanguagesFolder(const fs::path& startFolder) { return startFolder / LanguagesFolderName; }

std::vector<std::string> ListLanguageFiles(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // Errors end the loop instead of throwing, so a folder that fails partway lists what was read
  // before the failure.
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code typeEc;
    // An entry whose type cannot be read is not counted as a regular file and is skipped.
    if (EndsWithIni(name) && it->is_regular_file(typeEc)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), LessNoCase);
  return names;
}

std::optional<std::string> FindLanguageName(const std::vector<std::string>& names, std::string_view name) {
  for (const std::string& n : names)
    if (ini::NamesEqual(n, name)) return n;
  return std::nullopt;
}
