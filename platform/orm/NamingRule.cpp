#include "platform/orm/NamingRule.h"

namespace orm {

std::string MapName(std::string_view name, char prefix) {
  if (!name.empty() && name.front() == prefix) name.remove_prefix(1);
  std::string out;
  out.reserve(name.size() + 8);
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // The test looks at the original text, so a character behind an inserted "_" is judged by its real
    // neighbour; "_" itself (95) neither triggers nor receives an insertion.
    if (i > 0 && c <= 90 && static_cast<unsigned char>(name[i - 1]) >= 97) out += '_';
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
  }
  return out;
}

}  // namespace orm
