/*
 * Checks the path from RTF to HTML: ReadRtf parses a string and WriteHtml renders it. Each table
 * case requires some fragments in the body and forbids others. Further tests cover the page head,
 * input that is refused, and ConvertRtfFile. ConvertRtfFile writes the HTML with its pictures
 * beside it and raises errors that name the source file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/richtext/RtfFile.h"
#include "platform/richtext/RtfReader.h"
#include "tests/support/TempFolder.h"

namespace {
namespace fs = std::filesystem;

// Renders in one step, with the title "t" and the last two arguments left empty.
std::string Html(const std::string& rtf) { return richtext::WriteHtml(richtext::ReadRtf(rtf), "t", {}, {}); }

// The body between <body ...> and </body>.
std::string Body(const std::string& html) {
  // Starts after the body tag's '>', so the tag's attributes are not part of the result.
  const size_t start = html.find('>', html.find("<body")) + 1;
  return html.substr(start, html.find("</body>") - start);
}

TEST(RtfToHtml, CasesGiveTheirFragments) {
  // Units in the cases: \li350 twips is 350 / 20 = 17.5pt, \fs28 half-points is 14pt, and
  // \picwgoal1500 twips is 1500 / 15 = 100px.
  const struct {
    const char* name;
    std::string rtf;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  } cases[] = {
      {"cp1251 bytes by the font's charset",
       R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset204 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2\par})",
       {"Привет</span></p>"}, {}},
      {"cp1251 bytes by \\ansicpg", R"({\rtf1\ansi\ansicpg1251 \'cc\'e8\'f0\par})", {">Мир</p>"}, {}},
      {"\\u Cyrillic with its fallback skipped", R"({\rtf1\ansi\uc1 \u1055?\u1088?\u1080?\par})", {">При</p>"},
       {"?"}},
      {"\\uc2 skips two bytes", R"({\rtf1\ansi\uc2\u1071\'3f\'3fx\par})", {">Яx</p>"}, {"?"}},
      {"bold and italic", R"({\rtf1 a{\b bold}{\i italic}\par})",
       {"<span style=\"font-weight:bold\">bold</span>", "<span style=\"font-style:italic\">italic</span>"}, {}},
      {"colour and highlight", R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1\highlight2 red\par})",
       {"color:#ff0000;background-color:#0000ff\">red"}, {}},
      {"size, font and alignment", R"({\rtf1{\fonttbl{\f1\froman Times New Roman;}}\pard\qc\li350\f1\fs28 x\par})",
       {"text-align:center;margin-left:17.5pt", "font-family:'Times New Roman',serif;font-size:14pt"}, {}},
      {"a table", R"({\rtf1\trowd\cellx1000\cellx2000\intbl a\cell b\cell\row\pard after\par})",
       {"<table", "<tr><td style=\"border:1px solid #808080;padding:2px 4px;vertical-align:top\">"
                  "<p style=\"margin:0;white-space:pre-wrap\">a</p>\n</td><td",
        ">b</p>\n</td></tr>\n</table>\n<p style=\"margin:0;white-space:pre-wrap\">after</p>"},
       {}},
      {"an empty cell beyond the row's cells is dropped", R"({\rtf1\trowd\cellx1000\intbl a\cell\cell\row})",
       {"a</p>\n</td></tr>"}, {}},
      {"an https link", R"({\rtf1{\field{\*\fldinst{HYPERLINK "https://example.org/?a=1&b=2"}}{\fldrslt here}}\par})",
       {"<a href=\"https://example.org/?a=1&amp;b=2\">here</a>"}, {"HYPERLINK"}},
      {"a javascript: link stays plain",
       R"r({\rtf1{\field{\*\fldinst{HYPERLINK "javascript:alert(1)"}}{\fldrslt click}}\par})r", {">click</p>"},
       {"<a", "javascript"}},
      {"text is escaped", R"({\rtf1 <script>alert('x')</script> & "q"\par})",
       {"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"}, {"<script"}},
      {"htmltag and objects are dropped",
       R"({\rtf1 a{\*\htmltag64 <script>}{\object\objemb{\*\objdata 0102}{\result{\b shown}}}b\par})",
       {">ab</p>"}, {"script", "shown"}},
      {"line break, tab and empty paragraph", R"({\rtf1 a\line b\tab c\par\par})",
       {">a<br>b\tc</p>\n<p style=\"margin:0;white-space:pre-wrap\"><br></p>"}, {}},
      {"hidden text and footnotes", R"({\rtf1 a{\v hidden}{\footnote note}b\par})", {">ab</p>"},
       {"hidden", "note"}},
      {"a metafile is a box of its size", R"({\rtf1{\pict\wmetafile8\picwgoal1500\pichgoal750 0102}\par})",
       {"<span style=\"display:inline-block;vertical-align:bottom;border:1px solid #a0a0a0;width:100px;height:50px\">"},
       {"<img"}},
      {"a PNG blip that is not a PNG is a box", R"({\rtf1{\pict\pngblip\picw10\pich10 3c68746d6c3e}\par})",
       {"display:inline-block"}, {"<img"}},
      {"empty input", "", {}, {"<p"}},
      {"blanks and NUL only", std::string(" \r\n\0", 4), {}, {"<p"}},
  };
  // Every present fragment must occur and no absent one may occur; each failure prints the
  // fragment and the whole body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string body = Body(Html(c.rtf));
    for (const auto& s : c.present) EXPECT_NE(body.find(s), std::string::npos) << s << "\nin\n" << body;
    for (const auto& s : c.absent) EXPECT_EQ(body.find(s), std::string::npos) << s << "\nin\n" << body;
  }
}

TEST(RtfToHtml, UnformattedTextGetsTheBaseStyle) {
  // The file name is escaped into the title, and the base font and size go on the body tag as its
  // style.
  const std::string html = richtext::WriteHtml(richtext::ReadRtf(R"({\rtf1 x\par})"), "a<b>.rtf", {"Arial", 10}, {});
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<title>a&lt;b&gt;.rtf</title>"), std::string::npos);
  EXPECT_NE(html.find("<body style=\"font-family:'Arial';font-size:10pt\">"), std::string::npos);
}

TEST(RtfToHtml, RefusesWhatIsNotRtfOrNestsTooDeep) {
  EXPECT_THROW(richtext::ReadRtf("plain text"), richtext::RtfError);
  // One opening brace beyond kMaxGroupDepth is refused, and so is table nesting of \itap100.
  EXPECT_THROW(richtext::ReadRtf("{\\rtf1" + std::string(richtext::kMaxGroupDepth + 1, '{')), richtext::RtfError);
  EXPECT_THROW(richtext::ReadRtf("{\\rtf1\\intbl\\itap100 x\\nestcell}"), richtext::RtfError);
  // Bytes after the document's closing brace and a document cut short are read as far as they go.
  EXPECT_EQ(Body(Html(std::string("{\\rtf1 a\\par}\r\n\0junk", 17))).find("junk"), std::string::npos);
  EXPECT_NE(Body(Html("{\\rtf1{\\b cut")).find("cut"), std::string::npos);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A 1x1 PNG in hex.
constexpr const char* kPngHex =
    "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cfc0f01f0005"
    "0001ffa65f5b8d0000000049454e44ae426082";

// Pictures are written beside the HTML, named from the target's name and their 1-based order in
// the document.
TEST(RtfFile, PicturesAreWrittenBesideTheHtmlByTheTargetsName) {
  TempFolder dir;
  const fs::path rtf = dir.path() / "a.rtf";
  const std::string pict = std::string("{\\pict\\pngblip\\picw1\\pich1 ") + kPngHex + "}";
  Write(rtf, "{\\rtf1 one " + pict + " two " + pict + "\\par}");
  richtext::ConvertRtfFile(rtf, dir.path() / "a.rtf.html");
  const std::string html = ReadAll(dir.path() / "a.rtf.html");
  EXPECT_NE(html.find("<img src=\"img-a.rtf-1.png\""), std::string::npos);
  EXPECT_NE(html.find("<img src=\"img-a.rtf-2.png\""), std::string::npos);
  EXPECT_EQ(ReadAll(dir.path() / "img-a.rtf-1.png").substr(0, 4), "\x89PNG");
  EXPECT_TRUE(fs::exists(dir.path() / "img-a.rtf-2.png"));

  // Converting again replaces the HTML and removes this target's pictures that are no longer there, and only
  // those.
  Write(dir.path() / "img-b.rtf-1.png", "another conversion's");
  // The new document has a single picture, so only this target's picture 2 is stale.
  Write(rtf, "{\\rtf1 again " + pict + "\\par}");
  richtext::ConvertRtfFile(rtf, dir.path() / "a.rtf.html");
  EXPECT_NE(ReadAll(dir.path() / "a.rtf.html").find("again"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "img-a.rtf-1.png"));
  EXPECT_FALSE(fs::exists(dir.path() / "img-a.rtf-2.png"));
  EXPECT_TRUE(fs::exists(dir.path() / "img-b.rtf-1.png"));
}

TEST(RtfFile, ErrorsNameTheFile) {
  TempFolder dir;
  const fs::path rtf = dir.path() / "notes.rtf";
  Write(rtf, "not rtf at all");
  try {
    richtext::ConvertRtfFile(rtf, dir.path() / "notes.rtf.html");
    // Reaching this line means the conversion raised no error.
    FAIL();
  } catch (const richtext::RtfError& e) {
    EXPECT_NE(std::string(e.what()).find(rtf.string()), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("not an RTF document"), std::string::npos) << e.what();
  }
  // A failed conversion leaves no HTML file behind.
  EXPECT_FALSE(fs::exists(dir.path() / "notes.rtf.html"));
}

}  // namespace
