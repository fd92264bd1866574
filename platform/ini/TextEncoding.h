#pragma once
// Encodings of the text files that Windows installations made: the byte-order mark decides, a file without one
// is UTF-8 when its bytes are valid UTF-8 and Windows-1251 (the Cyrillic code page) otherwise. Text in memory is
// always UTF-8; a file is written back in the encoding it was read in.
#include <string>
#include <string_view>

#include "platform/text/Utf8.h"

namespace ini {

enum class TextEncoding {
  Utf8,     // no mark
  Utf8Bom,  // EF BB BF
  Utf16LE,  // FF FE
  Utf16BE,  // FE FF
  Cp1251,   // no mark, not valid UTF-8
};

struct DecodedText {
  std::string Utf8;
  TextEncoding Encoding = TextEncoding::Utf8;
};

using text::IsValidUtf8;

// 8-bit text without a mark: the bytes as they are when they are valid UTF-8, else read as Windows-1251.
std::string DecodeUtf8OrCp1251(std::string_view bytes);

// Windows-1251 bytes of UTF-8 text; a character the code page cannot hold becomes "?".
std::string EncodeCp1251(std::string_view utf8);

// The mark is detected and dropped; invalid UTF-16 units become U+FFFD.
DecodedText DecodeText(std::string_view bytes);

// The bytes of `utf8` in `encoding`, starting with its mark when it has one. A character that Windows-1251
// cannot hold becomes "?".
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

}  // namespace ini
