#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Internet shortcuts (".url"): an INI text with the link as [InternetShortcut] URL=.
namespace os {

// The file's bytes: "[InternetShortcut]" CR LF "URL=" link CR LF, in UTF-8. Throws OsError for a link holding a
// CR, LF or NUL, which would add lines of its own to the file.
std::string BuildInternetShortcut(std::string_view url);

// Writes BuildInternetShortcut's bytes to `file` (replacing it); throws OsError naming the file when it cannot.
void WriteInternetShortcut(const std::filesystem::path& file, std::string_view url);

// The value of key URL in section InternetShortcut, by the private-profile rules (names case-insensitive, value
// trimmed and unquoted, first match); "" when it is missing. Text is UTF-16 with its byte-order mark, else UTF-8
// when valid, else Windows-1251.
std::string ParseInternetShortcut(std::string_view bytes);

// ParseInternetShortcut over the file; "" when it cannot be read.
std::string ReadInternetShortcut(const std::filesystem::path& file);

}  // namespace os
