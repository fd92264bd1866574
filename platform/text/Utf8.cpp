/*
 * Wraps ICU's UTF-8 and UTF-16 macros. U8_NEXT yields a negative value for an ill-formed sequence,
 * and each function either rejects that value or turns it into U+FFFD. The unchecked append macros
 * only ever get valid scalar values.
 */
#include "platform/text/Utf8.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace text {

bool IsValidUtf8(std::string_view s) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

char32_t NextCodePoint(std::string_view s, std::size_t& at) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const size_t start = at;
  UChar32 c;
  U8_NEXT(bytes, at, s.size(), c);
  if (c >= 0) return static_cast<char32_t>(c);
  at = start + 1;
  return 0xFFFD;
}

void AppendUtf8(std::string& out, char32_t cp) {
  UChar32 c = static_cast<UChar32>(cp);
  // The value is clamped before the unchecked append, which writes whatever value it is given.
  if (cp > 0x10FFFF || U_IS_SURROGATE(c)) c = 0xFFFD;
  char buf[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  out.append(buf, static_cast<size_t>(n));
}

std::string ReplaceInvalidUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3);  // each bad byte may take three: as in Utf16ToUtf8, no copy left behind
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, s.size(), c);
    // Here the whole span that U8_NEXT consumed becomes one U+FFFD, unlike NextCodePoint. A good
    // sequence is copied as its original bytes.
    if (c < 0) AppendUtf8(out, 0xFFFD);
    else out.append(s.substr(start, i - start));
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);  // the most it takes: no copy of the text is left behind in freed memory
  for (size_t i = 0; i < units.size();) {
    UChar32 c;
    // U16_NEXT returns an unpaired surrogate as itself, and AppendUtf8 then turns it into U+FFFD.
    U16_NEXT(units.data(), i, units.size(), c);
    AppendUtf8(out, static_cast<char32_t>(c));
  }
  return out;
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  out.clear();
  // UTF-16 never needs more units than the UTF-8 has bytes, so this reserve is the most the
  // conversion takes.
  out.reserve(in.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(in.data());
  for (size_t i = 0; i < in.size();) {
    UChar32 c;
    U8_NEXT(bytes, i, in.size(), c);
    if (c < 0) return false;
    char16_t units[U16_MAX_LENGTH];
    size_t n = 0;
    U16_APPEND_UNSAFE(units, n, c);
    out.append(units, n);
  }
  return true;
}

}  // namespace text
