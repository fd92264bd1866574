#pragma once

#include <string>
#include <string_view>

#include "platform/ini/TextEncoding.h"

// Text conversions for the Windows-made files this folder reads and writes. UTF-8 is the text type everywhere.
namespace os {

// 8-bit text of a Windows file (UTF-8 when the bytes are valid UTF-8, else Windows-1251) and back: the rule of
// the settings files, kept in one place.
using ini::DecodeUtf8OrCp1251;
using ini::EncodeCp1251;
using ini::IsValidUtf8;

// UTF-16LE bytes (an even count; a trailing odd byte is dropped) to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// UTF-8 to UTF-16LE bytes; invalid sequences become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view utf8);

// Number of UTF-16 code units that the UTF-8 text takes.
size_t Utf16Length(std::string_view utf8);

}  // namespace os
