// Bytes as hex text.

#include <gtest/gtest.h>

#include "platform/crypto/Hex.h"

namespace {

TEST(Hex, TwoLowercaseDigitsPerByteHighNibbleFirst) {
  EXPECT_EQ(crypto::HexOf(""), "");
  // 0x0f keeps its leading zero as "0f" and 0xf0 gives "f0", high nibble first.
  EXPECT_EQ(crypto::HexOf(std::string_view("\x00\x0f\xf0\xff\x5a", 5)), "000ff0ff5a");
}

TEST(Hex, BytesOfHexReadsEitherCaseUpToTheFirstPairThatIsNotHex) {
  EXPECT_EQ(crypto::BytesOfHex("000ff0ff5a"), std::string("\x00\x0f\xf0\xff\x5a", 5));
  EXPECT_EQ(crypto::BytesOfHex("0FF0aB"), "\x0f\xf0\xab");
  // Reading stops at the first pair that is not hex, so "43" after "zz" is dropped, and a lone
  // trailing digit as in "41424" is ignored.
  EXPECT_EQ(crypto::BytesOfHex("4142zz43"), "AB");
  EXPECT_EQ(crypto::BytesOfHex("41424"), "AB");
  EXPECT_EQ(crypto::BytesOfHex(""), "");
  const std::string all = [] { std::string b; for (int i = 0; i < 256; ++i) b += static_cast<char>(i); return b; }();
  // Hex of all 256 byte values read back gives the same bytes.
  EXPECT_EQ(crypto::BytesOfHex(crypto::HexOf(all)), all);
}

}  // namespace
