/*
 * Converts between UTF-16LE byte strings and UTF-8, and counts the UTF-16 units of UTF-8 text,
 * using ICU's macros for each code point. Ill-formed input is replaced by U+FFFD rather than
 * rejected.
 */
#include "platform/os/Text8Bit.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace os {
namespace {

constexpr UChar32 kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, UChar32 c) {
  char buf[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(buf, n, c);
  out.append(buf, static_cast<size_t>(n));
}

void AppendUtf16Le(std::string& out, UChar32 c) {
  UChar buf[2];
  int32_t n = 0;
  U16_APPEND_UNSAFE(buf, n, c);
  for (int32_t i = 0; i < n; ++i) {
    out.push_back(static_cast<char>(buf[i] & 0xFF));
    out.push_back(static_cast<char>(buf[i] >> 8));
  }
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
  // An odd trailing byte is ignored, so 5 bytes give 2 units.
  const size_t count = bytes.size() / 2;
  std::u16string units(count, u'\0');
  for (size_t i = 0; i < count; ++i)
    units[i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  std::string out;
  out.reserve(count);
  const auto length = static_cast<int32_t>(count);
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U16_NEXT(units.data(), i, length, c);
    // U16_NEXT returns an unpaired surrogate as itself. It is turned into U+FFFD so the UTF-8
    // output stays well formed.
    AppendUtf8(out, U_IS_SURROGATE(c) ? kReplacement : c);
  }
  return out;
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  std::string out;
  out.reserve(utf8.size() * 2);
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    AppendUtf16Le(out, c < 0 ? kReplacement : c);
  }
  return out;
}

size_t Utf16Length(std::string_view utf8) {
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  size_t units = 0;
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    // A code point above U+FFFF needs a surrogate pair. An ill-formed sequence gives a negative
    // value and counts as one unit, matching the single U+FFFD that Utf8ToUtf16Le writes for it.
    units += (c > 0xFFFF) ? 2 : 1;
  }
  return units;
}

}  // namespace os
