// 8-bit text of RTF fonts read by code page.
#include "platform/richtext/CodePages.h"

#include <gtest/gtest.h>

#include "platform/richtext/RtfReader.h"
#include "tests/platform/richtext/DocumentText.h"

namespace {

std::string Decoded(richtext::CodePageDecoder& decoder, int codePage, std::string_view bytes) {
  std::string out;
  decoder.AppendUtf8(codePage, bytes, out);
  return out;
}

TEST(CodePageDecoder, ReadsBytesByCodePage) {
  const struct {
    int codePage;
    std::string bytes, utf8;
  } cases[] = {
      {1251, "\xC4\xE0", "Да"},
      {1252, "\x80 \xE9", "€ é"},
      {932, "\x82\xA0", "あ"},
      {10007, "\x80\xDF", "Ая"},  // Mac Cyrillic
      {99999, "\x80", "€"},       // a code page ICU does not know reads as Windows-1252
      {1251, "", ""},
      // Unmapped bytes are U+FFFD, also in code pages whose ICU substitute byte is 0x1A (Shift-JIS).
      {932, "a\x80z", "a\uFFFDz"},
      {932, "\xFD", "\uFFFD"},
      {932, "\x82 ", "\uFFFD "},  // a lead byte without its trail byte
      {932, "\x82", "\uFFFD"},    // cut short at the end
      {936, "\x81", "\uFFFD"},
      {1253, "\xD2", "\uFFFD"},
  };
  richtext::CodePageDecoder decoder;  // one for all rows: its converters are kept and reused
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + ": " + c.utf8);
    EXPECT_EQ(Decoded(decoder, c.codePage, c.bytes), c.utf8);
  }
}

TEST(CodePageDecoder, EachCallStandsAlone) {
  richtext::CodePageDecoder decoder;
  // A lead byte left at the end of one call must not pair with the next call's byte.
  EXPECT_EQ(Decoded(decoder, 932, "\x82") + Decoded(decoder, 932, "\xA0"), "\uFFFD\uFFFD");
  EXPECT_EQ(Decoded(decoder, 932, "\x82\xA0"), "あ");
}

TEST(CodePageDecoder, DocumentsShowUnmappedBytesAsReplacementCharacters) {
  const struct {
    const char* name;
    const char* rtf;
  } cases[] = {
      {"\\ansicpg932", R"({\rtf1\ansi\ansicpg932 a\'80b\par})"},
      {"a font of charset 128", R"({\rtf1{\fonttbl{\f1\fnil\fcharset128 MS Gothic;}}\f1 a\'80b\par})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = DocumentLines(richtext::ReadRtf(c.rtf));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "a\uFFFDb");
  }
}

}  // namespace
