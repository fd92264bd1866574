#pragma once

#include <string>
#include <string_view>

// Text conversions for the Windows-made files this folder reads and writes. UTF-8 is the text type everywhere.
namespace os {

// 8-bit text of a Windows file: UTF-8 when the bytes are valid UTF-8, else Windows-1251.
std::string DecodeAnsi(std::string_view bytes);

// Windows-1251 bytes of UTF-8 text; a character the code page cannot hold becomes "?".
std::string EncodeCp1251(std::string_view utf8);

// UTF-16LE bytes (an even count; a trailing odd byte is dropped) to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// UTF-8 to UTF-16LE bytes; invalid sequences become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view utf8);

// Number of UTF-16 code units that the UTF-8 text takes.
size_t Utf16Length(std::string_view utf8);

bool IsValidUtf8(std::string_view bytes);

}  // namespace os
