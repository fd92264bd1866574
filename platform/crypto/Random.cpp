/*
 * Fills a string with n bytes from OpenSSL's RAND_bytes, throwing CryptoError on failure, and
 * gives the same bytes as hex.
 */
#include "platform/crypto/Random.h"

#include <openssl/rand.h>

#include <climits>

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Hex.h"

namespace crypto {

std::string RandomBytes(std::size_t n) {
  std::string out(n, '\0');
  // RAND_bytes takes an int count; zero bytes skips the call.
  if (n > static_cast<std::size_t>(INT_MAX) ||
      (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)) {
    throw CryptoError("random source failed for " + std::to_string(n) + " bytes");
  }
  return out;
}

std::string RandomHex(std::size_t bytes) { return HexOf(RandomBytes(bytes)); }

}  // namespace crypto
