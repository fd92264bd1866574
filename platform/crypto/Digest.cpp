/*
 * Computes raw SHA-1 and SHA-256 digests through OpenSSL's one-shot EVP_Digest and compares byte
 * strings in constant time.
 */
#include "platform/crypto/Digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/crypto/CryptoError.h"

namespace crypto {
namespace {

std::string Digest(std::string_view bytes, const EVP_MD* md, const char* name) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The length EVP_Digest writes sets the result size: 20 bytes for SHA-1, 32 for SHA-256.
  if (EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr) != 1) {
    throw CryptoError(std::string(name) + " digest failed");
  }
  return std::string(reinterpret_cast<const char*>(out), length);
}

}  // namespace

std::string Sha1(std::string_view bytes) { return Digest(bytes, EVP_sha1(), "SHA-1"); }

std::string Sha256(std::string_view bytes) { return Digest(bytes, EVP_sha256(), "SHA-256"); }

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Two empty values are equal without calling CRYPTO_memcmp.
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace crypto
