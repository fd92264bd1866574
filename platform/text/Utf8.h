#pragma once
// UTF-8 text: checking, reading and writing code points, and turning it to UTF-16 and back.
#include <string>
#include <string_view>

namespace text {

// True when every byte sequence is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsValidUtf8(std::string_view s);

// The code point at `at`, moving `at` past it; a byte that does not start a well-formed sequence is one U+FFFD
// (so a broken sequence of three bytes gives three). `at` must be before the end.
char32_t NextCodePoint(std::string_view s, std::size_t& at);

// Appends `cp` as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// The text with each ill-formed sequence as one U+FFFD: the longest start of a well-formed sequence, else one byte
// (a four-byte sequence cut short after three gives one), as ICU's converters read UTF-8.
std::string ReplaceInvalidUtf8(std::string_view s);

// UTF-16 units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view units);

// Strict UTF-8 as UTF-16 units in `out` (reserved up front, so the text is never copied by a reallocation);
// false on the first ill-formed sequence, with `out` holding the units before it.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);

}  // namespace text
