#include "platform/crypto/Random.h"

#include <openssl/rand.h>

#include <climits>

#include "platform/crypto/CryptoError.h"

namespace crypto {

std::string RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  if (n > static_cast<std::size_t>(INT_MAX) ||
      (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)) {
    throw CryptoError("random source failed for " + std::to_string(n) + " bytes");
  }
  return out;
}

std::string RandomHex(std::size_t bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::string raw = RandomBytes(bytes);
  std::string out;
  out.reserve(raw.size() * 2);
  for (const unsigned char c : raw) {
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
  }
  return out;
}

}  // namespace crypto
