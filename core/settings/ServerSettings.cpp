/*
 * Reads and writes Server.ini by walking ServerSettingKeys. Each row's accessor yields a typed
 * field pointer, and std::visit picks the integer, boolean or text call for it; protected texts go
 * through the crypto layer. Reading starts from a default-built object, so each field's initial
 * value is its key's default. Writing protects every password before the file is rewritten in one
 * update.
 */
#include "core/settings/ServerSettings.h"

#include <type_traits>
#include <variant>

#include "core/settings/ServerSettingsKeys.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/ProtectedValue.h"

namespace fs = std::filesystem;

namespace {

// A marked value that does not open leaves the field empty and is listed, naming the key, never the value.
void ReadProtected(const ini::IniFile& ini, const fs::path& keyFile, const SettingKey& key, std::string& field,
                   ServerSettings& out) {
  // The field's current value serves as the default, so a missing key also goes through
  // UnprotectValue. On failure the field is emptied, and only the section and key are recorded.
  const std::string section(key.Section), name(key.Key);
  const std::string stored = ini.ReadString(section, name, field);
  try {
    field = crypto::UnprotectValue(stored, keyFile);
  } catch (const crypto::CryptoError& e) {
    field.clear();
    out.Problems.push_back({section, name, "cannot unprotect [" + section + "] " + name + ": " + e.what()});
  }
}

}  // namespace

bool ServerSettings::HasProblem(std::string_view section, std::string_view key) const {
  for (const Problem& p : Problems)
    if (ini::NamesEqual(p.Section, section) && ini::NamesEqual(p.Key, key)) return true;
  return false;
}

ServerSettings ReadServerSettings(const ini::IniFile& ini, const fs::path& keyFile) {
  ServerSettings s;
  // A separate default object is needed because, by the time of the EmptyMeansDefault check, the
  // field in `s` has already been overwritten; its default has to come from here.
  const ServerSettings defaults;
  for (const SettingKey& key : ServerSettingKeys) {
    const std::string section(key.Section), name(key.Key);
    std::visit(
        [&](auto* field) {
          using T = std::remove_pointer_t<decltype(field)>;
          if constexpr (std::is_same_v<T, int>) {
            *field = ini.ReadInteger(section, name, *field);
          } else if constexpr (std::is_same_v<T, bool>) {
            *field = ini.ReadBool(section, name, *field);
          } else {
            if (key.Storage == SettingStorage::Protected) ReadProtected(ini, keyFile, key, *field, s);
            else *field = ini.ReadString(section, name, *field);
            // A failed unprotect is excluded so that the error shows as an empty value, not as the
            // default. Example: "HelpURL=" yields "/assets/help.html".
            if (key.EmptyMeansDefault && field->empty() && !s.HasProblem(section, name))
              *field = *std::get<const std::string*>(FieldOf(key, defaults));
          }
        },
        key.Field(s));
  }
  return s;
}

ServerSettings ReadServerSettings(const fs::path& startFolder) {
  return ReadServerSettings(ini::IniFile(ServerIniPath(startFolder)), ProtectionKeyPath(startFolder));
}

void WriteServerSettings(ini::IniFile& ini, const ServerSettings& s, const fs::path& keyFile) {
  // Protect first: a key-file failure then leaves the file untouched.
  std::vector<std::string> protectedValues;
  // Protecting in a first pass means a CryptoError is thrown before Update is called at all. The
  // std::get requires every Protected row to point at a text field.
  for (const SettingKey& key : ServerSettingKeys)
    if (key.Writing != SettingWriting::Never && key.Storage == SettingStorage::Protected) {
      const std::string& plain = *std::get<const std::string*>(FieldOf(key, s));
      protectedValues.push_back(plain.empty() ? std::string() : crypto::ProtectValue(plain, keyFile));
    }
  ini.Update([&](ini::IniFile& f) {
    // protectedValues is consumed by position. Both loops must therefore skip the same rows in the
    // same order, or passwords land under the wrong keys.
    size_t nextProtected = 0;
    for (const SettingKey& key : ServerSettingKeys) {
      if (key.Writing == SettingWriting::Never) continue;
      const std::string section(key.Section), name(key.Key);
      std::visit(
          [&](const auto* field) {
            using T = std::remove_cvref_t<decltype(*field)>;
            if constexpr (std::is_same_v<T, int>) {
              f.WriteInteger(section, name, *field);
            } else if constexpr (std::is_same_v<T, bool>) {
              f.WriteBool(section, name, *field);
            } else if (key.Storage == SettingStorage::Protected) {
              f.WriteString(section, name, protectedValues[nextProtected++]);
            } else if (key.Writing == SettingWriting::Always || !field->empty()) {
              f.WriteString(section, name, *field);
            }
          },
          FieldOf(key, s));
    }
  });
}

fs::path ServerIniPath(const fs::path& startFolder) { return startFolder / ServerIniFileName; }
fs::path ProtectionKeyPath(const fs::path& startFolder) { return startFolder / ProtectionKeyFileName; }

std::string LanguageFileName(std::string_view value) {
  // Any character before ":" is dropped, so "C:Russian.ini", which has no separator, still gives
  // "Russian.ini".
  if (value.size() >= 2 && value[1] == ':') value.remove_prefix(2);  // a drive letter
  const size_t cut = value.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? value : value.substr(cut + 1));
}

fs::path ResolveLanguageSetting(std::string_view value, const fs::path& startFolder) {
  // Only an ASCII letter counts as a drive. Example: "D:\App\Languages\English.ini" under
  // /opt/portal gives /opt/portal/Languages/English.ini, while "English.ini" stays a relative
  // path.
  const bool drive = value.size() >= 2 && value[1] == ':' &&
                     ((value[0] >= 'A' && value[0] <= 'Z') || (value[0] >= 'a' && value[0] <= 'z'));
  if (drive || value.find('\\') != std::string_view::npos)
    return startFolder / "Languages" / LanguageFileName(value);
  return fs::path(value);
}

int EffectiveSessionRestrictions(int stored) { return stored == 0 || stored == 2 ? stored : 1; }

void ApplyFirstRunDefaults(ini::IniFile& ini, const fs::path& startFolder, const FirstRunLocale& locale) {
  const auto languages = startFolder / "Languages";
  // When both flags are set, Ukrainian is written second and wins.
  if (ini.ReadString("Config", "Language", "").empty()) {
    if (locale.Russian) ini.WriteString("Config", "Language", (languages / "Russian.ini").string());
    if (locale.Ukrainian) ini.WriteString("Config", "Language", (languages / "Ukrainian.ini").string());
  }
  if (ini.ReadString("Config", "Language", "").empty())
    ini.WriteString("Config", "Language", (languages / "Russian.ini").string());

  auto tryDemo = [&](std::string_view name) {
    const fs::path file = startFolder / name;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) ini.WriteString("DB", "DatabaseName", file.string());
  };
  // Later hits overwrite earlier ones, so with several flags and files the order English, Russian,
  // Ukrainian decides the result.
  if (ini.ReadString("DB", "DatabaseName", "").empty()) {
    if (locale.English) tryDemo(EnglishDemoDatabase);
    if (locale.Russian) tryDemo(RussianDemoDatabase);
    if (locale.Ukrainian) tryDemo(UkrainianDemoDatabase);
  }
  if (ini.ReadString("DB", "DatabaseName", "").empty()) tryDemo(RussianDemoDatabase);
}
