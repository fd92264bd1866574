#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace {

std::u32string CodePoints(std::string_view s) {
  std::u32string out;
  for (std::size_t at = 0; at < s.size();) out += text::NextCodePoint(s, at);
  return out;
}

}  // namespace

TEST(Utf8, ReadsOneReplacementPerBadByte) {
  const struct {
    std::string bytes;
    std::u32string codePoints;
  } cases[] = {
      {"a\xD0\x94\xF0\x9F\x98\x80", U"a\u0414\U0001F600"},
      {"\xE2\x82" "A", U"\uFFFD\uFFFDA"},          // a cut sequence: each of its bytes
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xFF\x80", U"\uFFFD\uFFFD"},
      {"\xF0\x9F\x98", U"\uFFFD\uFFFD\uFFFD"},      // cut at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(CodePoints(c.bytes), c.codePoints);
    EXPECT_EQ(text::IsValidUtf8(c.bytes), c.codePoints.find(U'\uFFFD') == std::u32string::npos);
  }
}

TEST(Utf8, WritesReplacementForWhatIsNoCharacter) {
  std::string out;
  for (char32_t cp : {char32_t{'A'}, char32_t{0x414}, char32_t{0x20AC}, char32_t{0x1F600}, char32_t{0xD800},
                      char32_t{0x110000}})
    text::AppendUtf8(out, cp);
  EXPECT_EQ(out, "A\xD0\x94\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf8, TurnsToUtf16AndBack) {
  std::u16string units;
  ASSERT_TRUE(text::Utf8ToUtf16("a\xD0\x94\xF0\x9F\x98\x80", units));
  EXPECT_EQ(units, u"a\u0414\U0001F600");
  EXPECT_EQ(text::Utf16ToUtf8(units), "a\xD0\x94\xF0\x9F\x98\x80");
  EXPECT_FALSE(text::Utf8ToUtf16("ok\xED\xA0\x80", units));
  EXPECT_EQ(units, u"ok");
  // Unpaired surrogates, high and low, each become U+FFFD.
  EXPECT_EQ(text::Utf16ToUtf8(std::u16string{u'x', char16_t(0xD800), u'y', char16_t(0xDC00)}),
            "x\xEF\xBF\xBDy\xEF\xBF\xBD");
}

TEST(Utf8, ReplacesEachIllFormedSequenceOnce) {
  const struct {
    std::string bytes, utf8;
  } cases[] = {
      {"a\xD0\x94\xF0\x9F\x98\x80", "a\xD0\x94\xF0\x9F\x98\x80"},
      {"\xE2\x82" "A", "\uFFFDA"},                              // a cut sequence: one for all of it
      {"\xF0\x9F\x98", "\uFFFD"},                                // cut at the end
      {"\xC0\xAF", "\uFFFD\uFFFD"},                              // overlong: no byte starts a sequence
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                    // an encoded surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},          // past U+10FFFF
      {"\xFF\x80x", "\uFFFD\uFFFDx"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(text::ReplaceInvalidUtf8(c.bytes), c.utf8);
  }
}
