#pragma once

#include <stdexcept>
#include <string>

namespace crypto {

// A cryptographic operation failed: a key file that cannot be read or written, a protected value that does not
// decrypt, the random source failing. The message names the file or the operation, never a secret.
class CryptoError : public std::runtime_error {
 public:
  explicit CryptoError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace crypto
