/*
 * Expands KR_INTERFACE_TEXTS twice. The first expansion builds the constant kDefaults table of
 * stringised section, key and default. The second, in Table, builds rows that also carry the
 * address of the object's field named by the key.
 */
#include "core/texts/InterfaceTexts.h"

namespace {

constexpr InterfaceTextDefault kDefaults[] = {
#define KR_TEXT_DEFAULT(section, key, def) {#section, #key, def},
    KR_INTERFACE_TEXTS(KR_TEXT_DEFAULT)
#undef KR_TEXT_DEFAULT
};

}  // namespace

std::vector<LanguageText> TInterfaceTexts::Table() {
  return {
#define KR_TEXT_ROW(section, key, def) {#section, #key, def, &key},
      KR_INTERFACE_TEXTS(KR_TEXT_ROW)
#undef KR_TEXT_ROW
  };
}

void TInterfaceTexts::Load(const std::filesystem::path& languageFile) {
  const std::vector<LanguageText> table = Table();
  LoadLanguageTexts(languageFile, table);
}

std::span<const InterfaceTextDefault> InterfaceTextDefaults() { return kDefaults; }

std::string FillText(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(text.size());
  auto next = args.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    // A trailing "%" is copied as it stands, and so is "%s" once args run out: "%s of %s" with
    // {"3"} gives "3 of %s".
    if (text[i] == '%' && i + 1 < text.size()) {
      if (text[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (text[i + 1] == 's' && next != args.end()) {
        out += *next++;
        ++i;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}
