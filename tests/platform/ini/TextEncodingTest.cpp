/*
 * Checks the INI text codec. DecodeText reports an encoding and yields UTF-8. A byte-order mark is
 * recognised, as is unmarked valid UTF-8, and in the case shown bytes that are not UTF-8 are read
 * as Cp1251. EncodeText writes the UTF-8 back in the reported encoding. IsValidUtf8 draws the
 * UTF-8 line, and characters a target encoding cannot hold become replacements.
 */
#include <gtest/gtest.h>

#include "platform/ini/TextEncoding.h"

using namespace ini;

TEST(TextEncoding, DetectsAndRoundTrips) {
  const std::string da = "Да";
  // Each case gives the file bytes, the encoding DecodeText must report and the UTF-8 it must
  // yield. The UTF-16 strings take an explicit length of 10 because they contain zero bytes, which
  // would end a C string.
  const struct {
    std::string bytes;
    TextEncoding encoding;
    std::string utf8;
  } cases[] = {
      {"\xEF\xBB\xBFk=\xD0\x94\xD0\xB0", TextEncoding::Utf8Bom, "k=" + da},
      {std::string("\xFF\xFEk\0=\0\x14\x04\x30\x04", 10), TextEncoding::Utf16LE, "k=" + da},
      {std::string("\xFE\xFF\0k\0=\x04\x14\x04\x30", 10), TextEncoding::Utf16BE, "k=" + da},
      {"k=\xD0\x94\xD0\xB0", TextEncoding::Utf8, "k=" + da},  // valid UTF-8 without a mark
      {"k=\xC4\xE0", TextEncoding::Cp1251, "k=" + da},        // not UTF-8: the Cyrillic code page
      {"", TextEncoding::Utf8, ""},
      {"\xEF\xBB\xBF", TextEncoding::Utf8Bom, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    const DecodedText d = DecodeText(c.bytes);
    EXPECT_EQ(d.Encoding, c.encoding);
    EXPECT_EQ(d.Utf8, c.utf8);
    // Re-encoding must rebuild the input byte for byte, so a mark survives the round trip. A lone
    // mark decodes to empty text that keeps Utf8Bom.
    EXPECT_EQ(EncodeText(d.Utf8, d.Encoding), c.bytes);  // written back as it was read
  }
}

TEST(TextEncoding, Utf8Validity) {
  EXPECT_TRUE(IsValidUtf8("plain ascii"));
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));   // an emoji
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong "/"
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xD0"));              // cut short
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
}

TEST(TextEncoding, CodePageReplacesWhatItCannotHold) {
  // Characters the code page holds become single bytes, and the one it lacks becomes '?'.
  EXPECT_EQ(EncodeText("Да €1 ☺", TextEncoding::Cp1251), "\xC4\xE0 \x88\x31 ?");
  // A UTF-16LE mark followed by a high surrogate with no partner decodes to a replacement
  // character instead of failing.
  EXPECT_EQ(DecodeText(std::string("\xFF\xFE\x00\xD8", 4)).Utf8, "\xEF\xBF\xBD");  // a lone surrogate
}
