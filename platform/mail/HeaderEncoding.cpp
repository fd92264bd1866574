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

  // One word per line, each with as many whole characters as fit. When not even one fits beside the header
  // name, the first word starts on a line of its own.
  std::string out;
  std::string pending;
  size_t room = kMaxLine > firstLineUsed ? kMaxLine - firstLineUsed : 0;
  auto fits = [&](size_t bytes) { return overhead + (bytes + 2) / 3 * 4 <= std::min(room, kMaxWord); };
  auto flush = [&] {
    out += prefix + Base64(pending) + "?=";
    pending.clear();
  };
  for (const std::string& c : *chars) {
    if (!fits(pending.size() + c.size())) {
      if (!pending.empty()) flush();
      out += "\r\n ";
      room = kMaxLine - 1;
    }
    pending += c;  // a character that fits nowhere still gets a word of its own
  }
  if (!pending.empty()) flush();
  return out;
}

}  // namespace mail
