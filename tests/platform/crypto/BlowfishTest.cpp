/*
 * Checks the Blowfish block cipher against known ECB vectors, including keys from 1 to 24 bytes,
 * then its size checks, and the CFB-8 mode built on it: fixed vectors under a SHA-1 key, round
 * trips at lengths around the 8-byte block, and how far a changed cipher byte spreads when
 * decrypting.
 */
#include "platform/crypto/Blowfish.h"

#include <gtest/gtest.h>

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Digest.h"
#include "tests/platform/crypto/TestHex.h"

using namespace crypto;

// Schneier's published ECB vectors: key, plain, cipher.
TEST(Blowfish, PublishedEcbVectors) {
  // Each field is hex: Unhex gives the key and the 8-byte block, and the result is compared as
  // lowercase hex.
  const struct { const char* key; const char* plain; const char* cipher; } cases[] = {
      {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
      {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
      {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
      {"1111111111111111", "1111111111111111", "2466dd878b963c9d"},
      {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
      {"1111111111111111", "0123456789abcdef", "7d0cc630afda1ec7"},
      {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
      {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
      {"0131d9619dc1376e", "5cd54ca83def57da", "b1b8cc0b250f09a0"},
      {"fedcba9876543210", "ffffffffffffffff", "6b5c5a9c5d9e0a5a"},
      // variable key lengths: the leading bytes of one key, same plain block
      {"f0", "fedcba9876543210", "f9ad597c49db005e"},
      {"f0e1d2c3b4a59687", "fedcba9876543210", "e87a244e2cc85e82"},
      {"f0e1d2c3b4a5968778", "fedcba9876543210", "15750e7a4f4ec577"},
      {"f0e1d2c3b4a5968778695a4b3c2d1e0f", "fedcba9876543210", "93142887ee3be15c"},
      // 20 bytes, the length of the stored-password key: keys are not cut to 16 bytes
      {"f0e1d2c3b4a5968778695a4b3c2d1e0f00112233", "fedcba9876543210", "10851c0e3858da9f"},
      {"f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210", "05044b62fa52d080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Hex(BlowfishEncryptBlock(Unhex(c.key), Unhex(c.plain))), c.cipher);
  }
}

TEST(Blowfish, RejectsBadSizes) {
  // Keys must be 1 to 72 bytes, as the 72-byte case below passes and 73 fails, and a block exactly
  // 8 bytes.
  EXPECT_THROW(BlowfishEncryptBlock("", std::string(8, '\0')), CryptoError);
  EXPECT_THROW(BlowfishEncryptBlock(std::string(73, 'k'), std::string(8, '\0')), CryptoError);
  EXPECT_THROW(BlowfishEncryptBlock("key", std::string(7, '\0')), CryptoError);
  // CFB-8 applies the same key check even to a one-byte input.
  EXPECT_THROW(BlowfishCfb8Encrypt("", "x"), CryptoError);
  EXPECT_NO_THROW(BlowfishEncryptBlock(std::string(72, 'k'), std::string(8, '\0')));
}

// Vectors from an independent implementation, key = SHA-1 of "qubj7" as UTF-16LE.
TEST(Blowfish, Cfb8StartsFromEncryptedZeroBlock) {
  // The length 10 is given because the embedded zero bytes would otherwise end the literal at the
  // first one; the SHA-1 result is a 20-byte key.
  const std::string key = Sha1(std::string("q\0u\0b\0j\0" "7\0", 10));
  // The zero block under this key is checked first, so a key-schedule fault shows here rather than
  // only as wrong CFB bytes.
  EXPECT_EQ(Hex(BlowfishEncryptBlock(key, std::string(8, '\0'))), "8e3f6501026ea8c4");
  // Plain lengths of 0, 2, 10, 16, 12 and 6 bytes, none padded: each cipher is exactly as long as
  // its plain text.
  const struct { const char* plain; const char* cipher; } cases[] = {
      {"", ""},
      {"6100", "7522"},
      {"70006100730073007700", "64d1137c2f58b9a3f2d7"},
      {"70006100730073007700" "6f0072006400", "64d1137c2f58b9a3f2d7baba0b8f37c2"},
      {"1f04300440043e043b044c04", "0bcc9ad0368e74892eaac262"},
      {"3dd800de7800", "2990da753499"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Hex(BlowfishCfb8Encrypt(key, Unhex(c.plain))), c.cipher);
    EXPECT_EQ(Hex(BlowfishCfb8Decrypt(key, Unhex(c.cipher))), c.plain);
  }
}

TEST(Blowfish, Cfb8RoundTripsEveryLength) {
  std::string plain;
  for (int i = 0; i < 100; ++i) plain += static_cast<char>(i * 37);
  // Lengths just below, at and above one and two 8-byte blocks.
  for (std::size_t n : {1u, 7u, 8u, 9u, 16u, 41u, 100u}) {
    const std::string part = plain.substr(0, n);
    const std::string cipher = BlowfishCfb8Encrypt("some key", part);
    EXPECT_EQ(cipher.size(), n);
    EXPECT_NE(cipher, part);
    EXPECT_EQ(BlowfishCfb8Decrypt("some key", cipher), part) << n;
    // a cipher byte feeds the register: a change reaches the next bytes, not the ones before
    if (n > 9) {
      // Needs n of at least 10 so bytes 2 to 9 exist; flipping byte 1 leaves byte 0 intact and, as
      // the changed byte passes through the 8-byte register, spoils the following bytes.
      std::string changed = cipher;
      changed[1] ^= 1;
      const std::string out = BlowfishCfb8Decrypt("some key", changed);
      EXPECT_EQ(out[0], part[0]);
      EXPECT_NE(out.substr(2, 8), part.substr(2, 8));
    }
  }
}
