/*
 * Turns user passwords into the stored form shared with the desktop program and back, and checks a
 * typed password against a stored one. The constructor converts the pass phrase to UTF-16LE bytes
 * once. Each Encode or Decode derives the key from those bytes, runs Blowfish CFB-8 over the
 * password's UTF-16LE bytes and adds or removes Base64. Each intermediate buffer holding a
 * password or key is a Wiped value, cleansed when it leaves scope, and the destructor cleanses the
 * kept pass phrase bytes.
 */
#include "core/session/PasswordCodec.h"

#include <openssl/crypto.h>

#include <array>
#include <cstdint>

#include "platform/crypto/Base64.h"
#include "platform/crypto/Blowfish.h"
#include "platform/crypto/Digest.h"
#include "platform/text/Utf8.h"

namespace {

// Wipes a buffer that held a password or key when it goes out of scope.
template <class S>
struct Wiped {
  S value;
  // Multiplying by the element size covers wide strings too: a u16string of 3 units clears 6
  // bytes.
  ~Wiped() { OPENSSL_cleanse(value.data(), value.size() * sizeof(value[0])); }
};

std::string ToUtf16le(std::u16string_view units) {
  std::string bytes;
  bytes.reserve(units.size() * 2);
  for (const char16_t u : units) {
    // Low byte first: the unit 0x00E9 gives the bytes E9 00.
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// An odd last byte is dropped.
std::u16string FromUtf16le(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Stopping at i + 1 keeps the second read inside the text: 5 bytes give 2 units.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                   static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  return units;
}

// The desktop program's lenient Base64: whole groups of four only, characters outside the alphabet and "=" count
// as 0, a group gives one byte when its third character is "=", two when its fourth is.
std::string LenientBase64Decode(std::string_view text) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::array<std::uint8_t, 256> values{};
  // The array starts all zero, so "=" and any byte outside the alphabet keep the value 0.
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  // Trailing characters short of a whole group of four are ignored.
  for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) n = n << 6 | values[static_cast<unsigned char>(text[i + k])];
    // Example: "QQ==" gives n = 16 << 18 | 16 << 12 = 0x410000 and count 1, so the single byte
    // 0x41.
    const std::size_t count = text[i + 2] == '=' ? 1 : text[i + 3] == '=' ? 2 : 3;
    out += static_cast<char>(n >> 16 & 0xFF);
    if (count > 1) out += static_cast<char>(n >> 8 & 0xFF);
    if (count > 2) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

}  // namespace

PasswordCodec::PasswordCodec(std::string_view passPhrase) {
  Wiped<std::u16string> units;
  if (!text::Utf8ToUtf16(passPhrase.empty() ? DefaultPassPhrase : passPhrase, units.value)) {
    throw PasswordCodecError("the password pass phrase is not valid UTF-8");
  }
  const Wiped<std::string> bytes{ToUtf16le(units.value)};
  // Kept in a vector that the destructor cleanses; the temporary copy is wiped when the
  // constructor ends.
  passPhraseUtf16le_.assign(bytes.value.begin(), bytes.value.end());
}

PasswordCodec::~PasswordCodec() { OPENSSL_cleanse(passPhraseUtf16le_.data(), passPhraseUtf16le_.size()); }

// Derived afresh for every value, and wiped by the caller after use.
std::string PasswordCodec::Key() const {
  return crypto::Sha1(std::string_view(reinterpret_cast<const char*>(passPhraseUtf16le_.data()),
                                       passPhraseUtf16le_.size()));
}

std::string PasswordCodec::Encode(std::string_view password) const {
  Wiped<std::u16string> units;
  if (!text::Utf8ToUtf16(password, units.value)) throw PasswordCodecError("the password is not valid UTF-8");
  return Encode(std::u16string_view(units.value));
}

std::string PasswordCodec::Encode(std::u16string_view password) const {
  // The empty password returns the empty text without deriving a key, so "" keeps meaning no
  // password.
  if (password.empty()) return {};
  const Wiped<std::string> key{Key()};
  const Wiped<std::string> plain{ToUtf16le(password)};
  return crypto::Base64Encode(crypto::BlowfishCfb8Encrypt(key.value, plain.value));
}

std::string PasswordCodec::Decode(std::string_view stored) const {
  const Wiped<std::u16string> units{DecodeUtf16(stored)};
  return text::Utf16ToUtf8(units.value);
}

std::u16string PasswordCodec::DecodeUtf16(std::string_view stored) const {
  std::string cipher = LenientBase64Decode(stored);
  // CFB-8 keeps the length, so an encoded password has an even byte count; an odd last byte is
  // dropped before decryption, and nothing left gives the empty password without a key.
  if (cipher.size() % 2 != 0) cipher.pop_back();
  if (cipher.empty()) return {};
  const Wiped<std::string> key{Key()};
  const Wiped<std::string> plain{crypto::BlowfishCfb8Decrypt(key.value, cipher)};
  return FromUtf16le(plain.value);
}

bool PasswordCodec::CheckPassword(std::string_view stored, std::string_view typed) const {
  // Either text empty: true only when both are, so a stored "" with typed "x" fails.
  if (stored.empty() || typed.empty()) return stored.empty() && typed.empty();
  Wiped<std::u16string> typedUnits;
  // Typed text that is not UTF-8 gives false here instead of the PasswordCodecError that Encode
  // would throw.
  if (!text::Utf8ToUtf16(typed, typedUnits.value)) return false;
  const Wiped<std::u16string> decoded{DecodeUtf16(stored)};
  // Both sides are compared as UTF-16LE bytes, so equality is per code unit.
  const Wiped<std::string> expected{ToUtf16le(decoded.value)};
  const Wiped<std::string> given{ToUtf16le(typedUnits.value)};
  return crypto::ConstantTimeEquals(expected.value, given.value);
}
