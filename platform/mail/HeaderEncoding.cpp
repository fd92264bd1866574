#include "platform/mail/HeaderEncoding.h"

#include <Poco/Base64Encoder.h>

#include <sstream>
#include <vector>

#include "platform/mail/Charset.h"

namespace mail {
namespace {

constexpr size_t kMaxLine = 76;
constexpr size_t kMaxWord = 75;

bool NeedsEncoding(std::string_view text, size_t firstLineUsed) {
  if (text.find("=?") != std::string_view::npos) return true;
  // A long plain text may stay on one line: RFC 5322 allows 998 characters.
  if (firstLineUsed + text.size() > 998) return true;
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) return true;
  return false;
}

std::string Base64(std::string_view bytes) {
  std::ostringstream out;
  Poco::Base64Encoder encoder(out);
  encoder.rdbuf()->setLineLength(0);
  encoder.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  encoder.close();
  return out.str();
}

}  // namespace

std::string EncodeHeaderText(std::string_view utf8, std::string_view charset, size_t firstLineUsed) {
  if (!NeedsEncoding(utf8, firstLineUsed)) return std::string(utf8);

  std::string name(charset);
  auto chars = EncodeCharacters(utf8, name);
  if (!chars) {
    name = "UTF-8";
    chars = EncodeCharacters(utf8, name);
  }
  const std::string prefix = "=?" + name + "?B?";
  const size_t overhead = prefix.size() + 2;  // and "?="

  // One word per line, each with as many whole characters as fit.
  std::string out;
  std::string pending;
  auto flush = [&] {
    if (!out.empty()) out += "\r\n ";
    out += prefix + Base64(pending) + "?=";
    pending.clear();
  };
  auto fits = [&](size_t bytes, size_t room) {
    return overhead + (bytes + 2) / 3 * 4 <= std::min(room, kMaxWord);
  };
  for (const std::string& c : *chars) {
    // The first word shares its line with the header name; later ones start a line of their own.
    const size_t room = out.empty() ? (kMaxLine > firstLineUsed ? kMaxLine - firstLineUsed : 0) : kMaxLine - 1;
    if (!pending.empty() && !fits(pending.size() + c.size(), room)) flush();
    pending += c;  // a character that fits nowhere still goes in a word of its own
  }
  if (!pending.empty()) flush();
  return out;
}

}  // namespace mail
