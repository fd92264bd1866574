#include "core/texts/TextSearch.h"

#include <algorithm>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

// Lower-cased code points, one per character of the text: simple case mapping keeps every character in its
// place, so a position found here is the position in the original text.
std::vector<UChar32> LowerCodePoints(std::string_view s) {
  std::vector<UChar32> out;
  out.reserve(s.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t length = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    out.push_back(c < 0 ? 0xFFFD : u_tolower(c));
  }
  return out;
}

}  // namespace

int Find(std::string_view S, std::string_view P, bool StrictMode) {
  if (P.empty()) return 1;
  const std::vector<UChar32> s = LowerCodePoints(S), p = LowerCodePoints(P);
  if (StrictMode) return s == p ? 1 : 0;
  const auto it = std::search(s.begin(), s.end(), p.begin(), p.end());
  return it == s.end() ? 0 : static_cast<int>(it - s.begin()) + 1;
}
