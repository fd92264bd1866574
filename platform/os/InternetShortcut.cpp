/*
 * Reads and writes Windows Internet shortcut files, a small INI text whose URL key in the
 * InternetShortcut section holds the link. Writing builds fixed CRLF text and hands it to
 * WriteWholeFile. Reading takes at most kMaxShortcutSize bytes of a regular file, decodes them by
 * byte-order mark or else by DecodeUtf8OrCp1251, and scans the lines for the first URL key.
 */
#include "platform/os/InternetShortcut.h"

#include "platform/os/OsError.h"
#include "platform/os/Text8Bit.h"
#include "platform/os/WholeFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace os {
namespace {

// A shortcut is a few hundred bytes; the reader takes no more than this.
constexpr size_t kMaxShortcutSize = 1 << 20;

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; every other byte must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string DecodeText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Utf16LeToUtf8(bytes.substr(2));
  if (bytes.starts_with("\xFE\xFF")) {
    std::string swapped(bytes.substr(2));
    // A big-endian text has each byte pair swapped and then goes through the little-endian
    // decoder.
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    return Utf16LeToUtf8(swapped);
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return DecodeUtf8OrCp1251(bytes);
}

}  // namespace

std::string BuildInternetShortcut(std::string_view url) {
  // The three-character view counts the NUL as a character; a plain "\r\n\0" literal would end
  // before it.
  if (url.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw OsError("cannot make an Internet shortcut: the link holds a line break or a NUL character");
  std::string out = "[InternetShortcut]\r\nURL=";
  out.append(url);
  out.append("\r\n");
  return out;
}

void WriteInternetShortcut(const std::filesystem::path& file, std::string_view url) {
  const std::string bytes = BuildInternetShortcut(url);
  WriteWholeFile(file, bytes, "Internet shortcut");
}

std::string ParseInternetShortcut(std::string_view bytes) {
  const std::string text = DecodeText(bytes);
  std::string_view rest = text;
  bool inSection = false;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = Trim(line);
    if (line.starts_with('[')) {
      const size_t close = line.find(']');
      // A header without "]" turns the section off; the name between the brackets is trimmed and
      // compared without case.
      inSection = close != std::string_view::npos && EqualsAsciiNoCase(Trim(line.substr(1, close - 1)),
                                                                       "InternetShortcut");
      continue;
    }
    if (!inSection) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || !EqualsAsciiNoCase(Trim(line.substr(0, eq)), "URL")) continue;
    std::string_view value = Trim(line.substr(eq + 1));
    // Quotes are stripped only when the same mark opens and closes a value of at least two bytes,
    // so 'x stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

std::string ReadInternetShortcut(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return {};  // a FIFO or a device would block or never end
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  // A longer file is parsed only from its first kMaxShortcutSize bytes.
  std::string data(kMaxShortcutSize, '\0');
  in.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(in.gcount()));
  return ParseInternetShortcut(data);
}

}  // namespace os
