#include "platform/richtext/RtfReader.h"

#include <gtest/gtest.h>

#include "tests/platform/richtext/DocumentText.h"

namespace {

std::string FirstLine(const std::string& rtf) {
  const auto lines = DocumentLines(richtext::ReadRtf(rtf));
  return lines.empty() ? std::string() : lines.front();
}

// Characters beyond the BMP come as two \u halves; a word processor may put control words between them.
TEST(RtfReader, SurrogateHalvesPairAcrossWordsThatChangeNoText) {
  const struct {
    const char* name;
    const char* rtf;
    const char* text;
  } cases[] = {
      {"halves side by side", R"({\rtf1\uc1 a\u55357?\u56832?b\par})", "a\U0001F600b"},
      {"negative values are signed 16-bit", R"({\rtf1\uc1 \u-10179?\u-8704?\par})", "\U0001F600"},
      {"\\uc0 then \\uc1 between the halves", R"({\rtf1 \uc0 \u55357\uc1 \u56832\'3f\par})", "\U0001F600"},
      {"\\uc2 skips two fallback bytes", R"({\rtf1\uc2 \u55357\'3f\'3f\u56832\'3f\'3fz\par})", "\U0001F600z"},
      {"bold between the halves", R"({\rtf1\uc1 \u55357?\b\u56832?\b0 x\par})", "\U0001F600x"},
      {"a lone high half before text", R"({\rtf1\uc1 \u55357?x\par})", "\xEF\xBF\xBDx"},
      {"a lone high half before a paragraph end", R"({\rtf1\uc1 x\u55357?\par})", "x\xEF\xBF\xBD"},
      {"a lone high half before a tab", R"({\rtf1\uc1 \u55357?\tab x\par})", "\xEF\xBF\xBD\tx"},
      {"a high half then another character", R"({\rtf1\uc1 \u55357?\u1071?\par})", "\xEF\xBF\xBD\xD0\xAF"},
      {"two high halves then a low one", R"({\rtf1\uc1 \u55357?\u55357?\u56832?\par})", "\xEF\xBF\xBD\U0001F600"},
      {"a lone low half", R"({\rtf1\uc1 a\u56832?b\par})", "a\xEF\xBF\xBD" "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstLine(c.rtf), c.text);
  }
}

}  // namespace
