#include "platform/richtext/RtfReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/richtext/HtmlWriter.h"
#include "tests/platform/richtext/DocumentText.h"
#include "tests/support/SharedFixtures.h"

namespace {

// The document's first line of text, or an empty string when the document has no lines.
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

// The paragraphs of the HTML as their visible text, one a line.
std::string HtmlText(const richtext::Document& doc) {
  // Keeps every character outside a tag from "<body" up to "</body>". Entities stay encoded and
  // line breaks between tags are kept, which is why the expected texts start with a line break.
  const std::string html = richtext::WriteHtml(doc, "t", {}, {});
  std::string text;
  bool inTag = false;
  for (size_t i = html.find("<body"); i < html.find("</body>"); ++i) {
    if (html[i] == '<') inTag = true;
    else if (html[i] == '>') inTag = false;
    else if (!inTag) text += html[i];
  }
  return text;
}

// A list item shows its number or bullet as the writer stored it in \listtext (\pntext for WordPad).
TEST(RtfReader, ListItemsShowTheirMarkers) {
  const struct {
    const char* name;
    const char* rtf;
    const char* text;
  } cases[] = {
      {"numbers, the tab after them a blank",
       R"({\rtf1{\listtext\pard\plain 1.\tab}\pard\fi-360\li720\ls1 one\par{\listtext\pard\plain 2.\tab}two\par})",
       "\n1. one\n2. two\n"},
      {"a paragraph without \\listtext has no marker", R"({\rtf1{\listtext 1)\tab}a\par b\par})", "\n1) a\nb\n"},
      {"the Symbol font's bullet",
       R"({\rtf1{\fonttbl{\f0 Arial;}{\f3\froman\fcharset2 Symbol;}}\f0{\listtext\pard\plain\f3 \'b7\tab}first\par})",
       "\n\u2022 first\n"},
      {"its private-use code", R"({\rtf1\uc1{\listtext \u-3913 ?\tab}first\par})", "\n\u2022 first\n"},
      {"a Wingdings square",
       R"({\rtf1{\fonttbl{\f10\fnil\fcharset2 Wingdings;}}{\listtext\f10 \'a7\tab}first\par})", "\n\u25AA first\n"},
      {"Courier's o", R"({\rtf1{\fonttbl{\f2\fmodern Courier New;}}{\listtext\f2 o\tab}inner\par})", "\no inner\n"},
      {"a bullet byte in a font of a double-byte charset",
       R"({\rtf1{\fonttbl{\f3\fnil\fcharset128 OpenSymbol;}}{\listtext\f3 \'96\tab}first\par})", "\n\u2013 first\n"},
      {"WordPad's \\pntext", R"({\rtf1{\pntext\f0 1.\tab}{\*\pn\pnlvlbody\pndec{\pntxta.}}one\par})", "\n1. one\n"},
      {"a heading's empty outline number", R"({\rtf1{\listtext\pard\plain \tab}Heading\par{\listtext}Next\par})",
       "\nHeading\nNext\n"},
      {"text is escaped", R"({\rtf1{\listtext <b>\tab}x\par})", "\n&lt;b&gt; x\n"},
  };
  // Each case is read and rendered on its own; SCOPED_TRACE names the case that fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HtmlText(richtext::ReadRtf(c.rtf)), c.text);
  }
}

// A Word fixture's bullet list and numbered list are checked as one unbroken run of lines.
TEST(RtfReader, WordListsOfTheFixturesShowTheirMarkers) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(folder, "rtf");
  std::ifstream in(folder / "tika_word_various_lists_table_hyperlink_footnote.rtf", std::ios::binary);
  const std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string text = HtmlText(richtext::ReadRtf(rtf));
  // The whole visible text is printed on failure, so a missing or changed marker can be spotted.
  EXPECT_NE(text.find("\nHere is a list:\n\u2022 Bullet 1\n\u2022 Bullet 2\n\u2022 Bullet 3\nHere is a numbered list:\n"
                      "1) Number bullet 1\n2) Number bullet 2\n3) Number bullet 3\n"),
            std::string::npos)
      << text;
}

}  // namespace
