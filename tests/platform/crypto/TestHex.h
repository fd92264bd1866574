/*
 * Converts bytes to lowercase hex text, two digits per byte, and back again, so vector tables can
 * write byte strings as readable hex.
 */
#pragma once

#include <string>
#include <string_view>

// Hex text <-> bytes for the vector tables.
inline std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

inline std::string Unhex(std::string_view hex) {
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  std::string out;
  // A lone trailing digit is ignored. Letters of either case decode alike, because c | 0x20
  // lowercases them before subtracting 'a'.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1]));
  return out;
}
