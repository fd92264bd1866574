#pragma once

#include <cstddef>
#include <string>

namespace crypto {

// Bytes from the operating system's cryptographic random source; throws CryptoError when it fails.
std::string RandomBytes(std::size_t n);
// `bytes` random bytes as 2 * `bytes` lowercase hex digits (tokens, folder names).
std::string RandomHex(std::size_t bytes);

}  // namespace crypto
