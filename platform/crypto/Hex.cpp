/*
 * Converts bytes to lowercase hex and back; HexDigit maps one digit of either case to 0 to 15, or
 * -1 for anything else.
 */
#include "platform/crypto/Hex.h"

namespace crypto {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string HexOf(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char c : bytes) {
    // Byte 0x7F splits into 7 and 15, giving "7f".
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

}  // namespace crypto

namespace crypto {

std::string BytesOfHex(std::string_view hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  // The condition i + 1 < size stops before an odd last digit, and a bad pair ends decoding, so
  // "7fzz41" gives the single byte 127.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) break;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

}  // namespace crypto
