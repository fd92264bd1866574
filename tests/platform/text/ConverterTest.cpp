// Text in named charsets read into UTF-8 and written from it, with the rules for what a charset cannot read or
// hold.
#include "platform/text/Converter.h"

#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace {

using text::Converter;

TEST(Converter, DecodesToUtf8) {
  const struct {
    const char* charset;
    std::string bytes, utf8;
  } cases[] = {
      {"windows-1251", "\xC4\xE0 \x88", "Да €"},
      {"UTF-16LE", std::string("\x14\x04\x30\x04\x3D\xD8\x00\xDE", 8), "Да😀"},
      {"UTF-16BE", std::string("\x04\x14\x04\x30\xD8\x3D\xDE\x00", 8), "Да😀"},
      {"windows-31j", "\x82\xA0", "あ"},
      {"windows-1251", "", ""},
      // What the charset cannot read is U+FFFD, also where ICU's own substitute is U+001A (Shift-JIS).
      {"windows-31j", "a\x80z", "a\uFFFDz"},
      {"windows-31j", "\x82", "\uFFFD"},
      {"UTF-16LE", std::string("\x00\xD8x\x00", 4), "\uFFFDx"},  // a lone surrogate
      {"UTF-16LE", std::string("x\x00y", 3), "x\uFFFD"},         // an odd byte at the end
      {"UTF-8", "a\xE2\x82z\xC0", "a\uFFFDz\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + ": " + c.utf8);
    Converter converter(c.charset);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter.Decode(c.bytes), c.utf8);
    EXPECT_EQ(converter.Error(), "");
  }
}

TEST(Converter, EncodesWithASubstituteOrFails) {
  const std::optional<std::string_view> fail;
  const struct {
    const char* charset;
    std::string utf8;
    std::optional<std::string_view> substitute;
    std::optional<std::string> bytes;
  } cases[] = {
      {"windows-1251", "Да €", fail, "\xC4\xE0 \x88"},
      {"windows-1251", "Да ☺", "?", "\xC4\xE0 ?"},  // "?" in place of ICU's 0x1A
      {"windows-1251", "Да ☺", fail, std::nullopt},
      {"windows-1251", "a\xE2\x82z", "?", "a?z"},  // ill-formed UTF-8 is U+FFFD, which the set cannot hold
      {"windows-1251", "a\xE2\x82z", fail, std::nullopt},
      // Longer than the room a character usually takes: the output grows.
      {"windows-1251", "☺☺", "<no character>", "<no character><no character>"},
      {"windows-1251", "☺", "☻", std::nullopt},  // a substitute the set cannot hold
      {"ISO-8859-1", "é€", fail, std::nullopt},
      {"UTF-16LE", "Да😀", fail, std::string("\x14\x04\x30\x04\x3D\xD8\x00\xDE", 8)},
      {"UTF-16BE", "Да😀", fail, std::string("\x04\x14\x04\x30\xD8\x3D\xDE\x00", 8)},
      {"UTF-16LE", "\xFF", fail, std::string("\xFD\xFF", 2)},
      {"windows-1251", "", fail, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.charset) + ": " + c.utf8 + " / " + std::string(c.substitute.value_or("(fail)")));
    Converter converter(c.charset);
    ASSERT_TRUE(converter);
    EXPECT_EQ(converter.Encode(c.utf8, {.substitute = c.substitute}), c.bytes);
    EXPECT_EQ(converter.Error().empty(), c.bytes.has_value());
  }
}

TEST(Converter, OptionsHoldForOneCallOnly) {
  Converter converter("windows-1251");
  EXPECT_EQ(converter.Encode("☺", {.substitute = "?"}), "?");
  EXPECT_EQ(converter.Encode("☺"), std::nullopt);
  EXPECT_EQ(converter.Error(), "U_INVALID_CHAR_FOUND");
  EXPECT_EQ(converter.Encode("☺", {.substitute = "*"}), "*");
  EXPECT_EQ(converter.Error(), "");
  // A lead byte left over by one call does not pair with the next call's byte.
  Converter sjis("windows-31j");
  EXPECT_EQ(sjis.Decode("\x82"), "\uFFFD");
  EXPECT_EQ(sjis.Decode("\xA0"), "\uFFFD");
}

TEST(Converter, UnknownCharsetConvertsNothing) {
  Converter converter("no-such-charset");
  EXPECT_FALSE(converter);
  EXPECT_NE(converter.Error(), "");
  EXPECT_EQ(converter.Decode("abc"), std::nullopt);
  EXPECT_EQ(converter.Decode(""), std::nullopt);
  EXPECT_EQ(converter.Encode("abc", {.substitute = "?"}), std::nullopt);
}

// Encode reads ill-formed UTF-8 as ReplaceInvalidUtf8 does, the way ICU's UTF-8 converter reads it.
TEST(Converter, ReadsIllFormedUtf8AsIcuDoes) {
  Converter utf8("UTF-8");
  Converter utf16("UTF-16LE");
  for (std::string bytes :
       {"\xE2\x82" "A", "\xF0\x9F\x98", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF\x80"}) {
    SCOPED_TRACE(bytes);
    const std::string replaced = text::ReplaceInvalidUtf8(bytes);
    EXPECT_EQ(utf8.Decode(bytes), replaced);
    EXPECT_EQ(utf16.Decode(*utf16.Encode(bytes)), replaced);
  }
}

}  // namespace
