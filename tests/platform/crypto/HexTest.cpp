// Bytes as hex text.

#include <gtest/gtest.h>

#include "platform/crypto/Hex.h"

namespace {

TEST(Hex, TwoLowercaseDigitsPerByteHighNibbleFirst) {
  EXPECT_EQ(crypto::HexOf(""), "");
  EXPECT_EQ(crypto::HexOf(std::string_view("\x00\x0f\xf0\xff\x5a", 5)), "000ff0ff5a");
}

}  // namespace
