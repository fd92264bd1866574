/*
 * Parses a whole string as a decimal int, and returns the given default when any part of it fails.
 */
#include "core/TextNumbers.h"

#include <charconv>

int StrToIntDef(std::string_view text, int def) {
  // from_chars rejects a leading '+', so one is stripped here; "+" alone or "+-1" still give def.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return def;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : def;
}
