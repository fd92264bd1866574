#include "platform/db/BinaryText.h"

#include <string_view>

#include "platform/crypto/Hex.h"

namespace db {

namespace {

// PostgreSQL sends BYTEA as text: "\x" + hex (the default), or the older escape form with "\ooo" and "\\".
std::string FromByteaText(const std::string& s) {
  if (s.size() >= 2 && s[0] == '\\' && s[1] == 'x') return crypto::BytesOfHex(std::string_view(s).substr(2));
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (s[i] == '\\' && i + 3 < s.size()) {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

std::string BinaryText(Provider kind, const std::string& bytes) {
  if (kind == Provider::PostgreSQL) return "\\x" + crypto::HexOf(bytes);
  if (kind == Provider::MySQL) return bytes;
  return crypto::HexOf(bytes);  // ODBC converts character data to binary columns from hex
}

std::string BytesOfBinaryText(Provider kind, const std::string& text) {
  if (kind == Provider::PostgreSQL) return FromByteaText(text);
  if (kind == Provider::MySQL) return text;
  return crypto::BytesOfHex(text);
}

}  // namespace db
