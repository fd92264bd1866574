#include "config/ConfigTexts.h"

#include <vector>

#include "core/texts/LanguageFile.h"

namespace {

constexpr ConfigTextDefault kDefaults[] = {
#define KR_CONFIG_TEXT_DEFAULT(section, key, colon, text) {#section, #key, TextColon::colon, text},
    KR_CONFIG_TEXTS(KR_CONFIG_TEXT_DEFAULT)
#undef KR_CONFIG_TEXT_DEFAULT
};

}  // namespace

std::span<const ConfigTextDefault> ConfigTextDefaults() { return kDefaults; }

void TConfigTexts::Load(const std::filesystem::path& languageFile) {
  const std::vector<LanguageText> table = {
#define KR_CONFIG_TEXT_ROW(section, key, colon, text) {#section, #key, text, &key},
      KR_CONFIG_TEXTS(KR_CONFIG_TEXT_ROW)
#undef KR_CONFIG_TEXT_ROW
  };
  // Every field starts from its bare built-in text, so that a load that fails half-way leaves no text of the
  // previous language and no doubled colon.
  for (const LanguageText& t : table) *t.Field = std::string(t.Default);
  auto appendColons = [&] {
    for (size_t i = 0; i < table.size(); ++i)
      if (kDefaults[i].Colon == TextColon::Colon) *table[i].Field += ":";
  };
  try {
    LoadLanguageTexts(languageFile, table);
  } catch (...) {
    appendColons();
    throw;
  }
  appendColons();
}
