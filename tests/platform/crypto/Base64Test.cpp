/*
 * Checks the Base64 codec against the standard vectors, round trips of every byte value, and that
 * malformed text decodes to std::nullopt.
 */
#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

using namespace crypto;

TEST(Base64, PublishedVectorsBothWays) {
  // Input lengths 1, 2 and 3 give two "=", one "=" and none, and the cycle repeats.
  const struct { const char* plain; const char* text; } cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(Base64Encode(c.plain), c.text);
    EXPECT_EQ(Base64Decode(c.text), c.plain);
  }
}

TEST(Base64, EveryByteRoundTrips) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  // Lengths 0 to 3 cover every padding case, and 256 takes in all byte values.
  for (std::size_t n : {0u, 1u, 2u, 3u, 255u, 256u}) {
    const std::string bytes = all.substr(0, n);
    const std::string text = Base64Encode(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64Decode(text), bytes) << n;
  }
  // fb ff bf splits into the 6-bit groups 62, 63, 62, 63, pinning '+' and '/' as the last two
  // letters.
  EXPECT_EQ(Base64Encode("\xfb\xff\xbf"), "+/+/");
}

TEST(Base64, RejectsAnythingNotStrict) {
  // Wrong or missing padding, spare bits not zero ("Zh==" leaves 0001 over), whitespace, padding
  // mid-text and the '-' and '_' letters are all refused.
  for (const char* bad : {"Zg=", "Zg", "Z", "Z===", "====", "Zh==", "Zm9=", "Zm9v\n", " Zm9v", "Zm=v", "Zg==Zg==",
                          "Zm9v*mFy", "Zm9-", "Zm9_"}) {
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
  }
}
