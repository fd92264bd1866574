/*
 * Draws the bytes from OpenSSL and writes each as two lower-case hex digits, so 16 bytes give 32
 * characters; a failing generator throws.
 */
#include "platform/web/Random.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace web {

std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> buf(bytes);
  if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) throw std::runtime_error("no secure random bytes");
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : buf) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace web
