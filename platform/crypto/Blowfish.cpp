#include "platform/crypto/Blowfish.h"

// The low-level Blowfish functions are deprecated since OpenSSL 3.0, but they are the only Blowfish that works
// without the legacy provider and they take keys longer than 16 bytes. Silenced for this file only.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <cstring>

#include "platform/crypto/CryptoError.h"

namespace crypto {
namespace {

constexpr std::size_t kBlock = 8;
constexpr std::size_t kMaxKey = (BF_ROUNDS + 2) * 4;

// A key schedule that is wiped when it goes out of scope.
class KeySchedule {
 public:
  explicit KeySchedule(std::string_view key) {
    if (key.empty() || key.size() > kMaxKey) {
      throw CryptoError("Blowfish key of " + std::to_string(key.size()) + " bytes (1 to 72 allowed)");
    }
    BF_set_key(&key_, static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(key.data()));
  }
  ~KeySchedule() { OPENSSL_cleanse(&key_, sizeof key_); }
  KeySchedule(const KeySchedule&) = delete;
  KeySchedule& operator=(const KeySchedule&) = delete;

  void Encrypt(const unsigned char* in, unsigned char* out) const {
    BF_ecb_encrypt(in, out, &key_, BF_ENCRYPT);
  }

 private:
  BF_KEY key_;
};

std::string Cfb8(std::string_view key, std::string_view in, bool encrypt) {
  const KeySchedule schedule(key);
  unsigned char reg[kBlock] = {};
  schedule.Encrypt(reg, reg);  // the starting register is E(0)
  unsigned char stream[kBlock];
  std::string out(in.size(), '\0');
  for (std::size_t i = 0; i < in.size(); ++i) {
    schedule.Encrypt(reg, stream);
    const auto x = static_cast<unsigned char>(in[i]);
    const auto y = static_cast<unsigned char>(x ^ stream[0]);
    out[i] = static_cast<char>(y);
    std::memmove(reg, reg + 1, kBlock - 1);
    reg[kBlock - 1] = encrypt ? y : x;
  }
  OPENSSL_cleanse(reg, sizeof reg);
  OPENSSL_cleanse(stream, sizeof stream);
  return out;
}

}  // namespace

std::string BlowfishEncryptBlock(std::string_view key, std::string_view block) {
  if (block.size() != kBlock) {
    throw CryptoError("Blowfish block of " + std::to_string(block.size()) + " bytes (8 required)");
  }
  const KeySchedule schedule(key);
  std::string out(kBlock, '\0');
  schedule.Encrypt(reinterpret_cast<const unsigned char*>(block.data()), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string BlowfishCfb8Encrypt(std::string_view key, std::string_view plain) { return Cfb8(key, plain, true); }

std::string BlowfishCfb8Decrypt(std::string_view key, std::string_view cipher) { return Cfb8(key, cipher, false); }

}  // namespace crypto
