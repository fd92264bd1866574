#pragma once
// The language files that an installation offers: the "*.ini" files of the start folder's "Languages/".
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view LanguagesFolderName = "Languages";

// The start folder's "Languages/".
std::filesystem::path LanguagesFolder(const std::filesystem::path& startFolder);

// The names (extension included) of the regular files in `folder` whose name ends in ".ini" in any letter case,
// sorted without regard to case, as a Windows folder lists them. A missing or unreadable folder lists nothing.
std::vector<std::string> ListLanguageFiles(const std::filesystem::path& folder);

// The entry of `names` equal to `name` without regard to case, in the list's own spelling.
std::optional<std::string> FindLanguageName(const std::vector<std::string>& names, std::string_view name);
