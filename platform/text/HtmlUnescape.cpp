#include "platform/text/HtmlUnescape.h"

#include <charconv>
#include <cstdint>

#include "platform/text/Utf8.h"

namespace text {

namespace {

struct Named {
  std::string_view name;
  char32_t cp;
};
constexpr Named kNamed[] = {{"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''},
                            {"nbsp", U'\u00A0'}};

// The character of the reference between '&' and ';', or nothing.
bool Reference(std::string_view body, char32_t& cp) {
  if (body.size() >= 2 && body[0] == '#') {
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // More than 8 digits is refused before parsing, which keeps the value within uint32_t.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
    // Trailing non-digits, as in "#12a", reject the whole reference.
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    cp = v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) ? U'\uFFFD' : static_cast<char32_t>(v);
    return true;
  }
  for (const Named& n : kNamed)
    if (body == n.name) {
      cp = n.cp;
      return true;
    }
  return false;
}

}  // namespace

std::string UnescapeHtml(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = 0;
    const std::size_t semi = s[i] == '&' ? s.find(';', i + 1) : std::string_view::npos;
    // A body of 12 characters or fewer is looked at; "&#x0010FFFF;" has semi − i = 11.
    if (semi != std::string_view::npos && semi - i <= 12 && Reference(s.substr(i + 1, semi - i - 1), cp)) {
      AppendUtf8(out, cp);
      // The loop's ++i then resumes just past the ';'.
      i = semi;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace text
