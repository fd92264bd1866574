/*
 * Checks SHA-1 and SHA-256 against known vectors, the equality compare on empty, embedded-zero and
 * unequal-length inputs, and the random helpers' output lengths, hex alphabet and that repeated
 * draws differ.
 */
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/crypto/Random.h"
#include "tests/platform/crypto/TestHex.h"

using namespace crypto;

TEST(Digest, PublishedVectors) {
  // A null sha256 means only the SHA-1 digest is checked for that input.
  const struct { std::string in; const char* sha1; const char* sha256; } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f",
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // the pass phrase "qubj7" as UTF-16LE: the key of stored passwords
      {std::string("q\0u\0b\0j\0" "7\0", 10), "a1e4ff553551a2c20575884e44d2d57d1a422a83", nullptr},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters go into the trace, so the million-character input stays
    // readable in a failure.
    SCOPED_TRACE(c.in.substr(0, 20));
    EXPECT_EQ(Hex(Sha1(c.in)), c.sha1);
    if (c.sha256) {
      EXPECT_EQ(Hex(Sha256(c.in)), c.sha256);
    }
  }
}

TEST(Digest, ConstantTimeEquals) {
  // The cases with a zero byte inside show the compare goes by length rather than stopping at the
  // first zero; different lengths are never equal.
  const struct { std::string a, b; bool equal; } cases[] = {
      {"", "", true},
      {"abc", "abc", true},
      {std::string("a\0b", 3), std::string("a\0b", 3), true},
      {std::string("a\0b", 3), std::string("a\0c", 3), false},
      {"abc", "abd", false},
      {"abc", "abcd", false},
      {"", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(ConstantTimeEquals(c.a, c.b), c.equal);
  }
}

TEST(Random, LengthsFormAndVariety) {
  EXPECT_EQ(RandomBytes(0), "");
  EXPECT_EQ(RandomBytes(33).size(), 33u);
  EXPECT_EQ(RandomHex(0), "");
  // RandomHex(n) gives two lowercase digits per byte: 16 bytes make 32 characters.
  const std::string hex = RandomHex(16);
  EXPECT_EQ(hex.size(), 32u);
  EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos) << hex;
  std::set<std::string> seen;
  // 100 draws of 16 bytes each must all differ; a repeat would point at the same bytes coming
  // back.
  for (int i = 0; i < 100; ++i) seen.insert(RandomHex(16));
  EXPECT_EQ(seen.size(), 100u);
}
