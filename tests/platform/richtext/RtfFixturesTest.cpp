// Every real RTF file of the shared fixtures, read where it lies, against the first lines that the fixtures'
// README gives for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/ini/TextEncoding.h"
#include "platform/richtext/RtfFile.h"
#include "platform/richtext/RtfReader.h"
#include "tests/platform/richtext/DocumentText.h"
#include "tests/support/SharedFixtures.h"
#include "tests/support/TempFolder.h"

namespace {
namespace fs = std::filesystem;

// Reads in binary so the bytes reach the reader unchanged; a file that cannot be opened throws
// instead of reading as empty.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // Advancing by to.size() skips the inserted text, so a replacement is never rescanned, even when
  // it contains the searched text.
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

// File name -> the lines of the code block after "First lines" in its section. The README writes an empty
// paragraph as "(empty)", a tab as "→" and a picture as "(picture)" or "(picture N)".
std::map<std::string, std::vector<std::string>> ReadmeFirstLines(const fs::path& rtf) {
  // A small state machine over README lines. A "### " heading names the file and resets both
  // flags. A later line that mentions "First lines" arms the next code fence.
  std::map<std::string, std::vector<std::string>> out;
  std::istringstream in(ReadAll(rtf / "README.md"));
  std::string line, file;
  bool afterFirstLines = false, inBlock = false;
  while (std::getline(in, line)) {
    if (line.rfind("### ", 0) == 0) {
      file = line.substr(4);
      afterFirstLines = inBlock = false;
    } else if (!file.empty() && line.find("First lines") != std::string::npos) {
      afterFirstLines = true;
    } else if (afterFirstLines && line.rfind("```", 0) == 0) {
      if (inBlock) afterFirstLines = false;
      inBlock = !inBlock;
    } else if (inBlock) {
      if (line == "(empty)") line.clear();
      ReplaceAll(line, "→", "\t");
      // Only picture numbers 1 to 3 are folded to "(picture)", matching the reader's unnumbered
      // text.
      for (int n = 1; n <= 3; ++n) ReplaceAll(line, "(picture " + std::to_string(n) + ")", "(picture)");
      out[file].push_back(line);
    }
  }
  return out;
}

TEST(RtfFixtures, EveryFileShowsTheFirstLinesOfTheReadme) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(rtf, "rtf");
  const auto expected = ReadmeFirstLines(rtf);
  size_t files = 0;
  // Directory order is unspecified, so each file is matched to its expectation by name, not by
  // position.
  for (const auto& entry : fs::directory_iterator(rtf)) {
    if (entry.path().extension() != ".rtf") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++files;
    const auto it = expected.find(name);
    ASSERT_NE(it, expected.end()) << "no first lines in the README";
    const auto lines = DocumentLines(richtext::ReadRtf(ReadAll(entry.path())));
    // The document may have more lines than the README lists; only the listed first lines are
    // compared.
    ASSERT_GE(lines.size(), it->second.size());
    for (size_t i = 0; i < it->second.size(); ++i) {
      const std::string& want = it->second[i];
      // A shortened line ("Some more text. ... ") is compared up to the ellipsis.
      const size_t cut = want.find(" ... ");
      if (cut != std::string::npos) {
        // For want "Some more text. ... tail", cut is 15, so only "Some more text." is compared.
        EXPECT_EQ(lines[i].substr(0, cut), want.substr(0, cut)) << "line " << i + 1;
      } else {
        EXPECT_EQ(lines[i], want) << "line " << i + 1;
      }
    }
  }
  // A fixed count makes an added or missing fixture file fail the test.
  EXPECT_EQ(files, 20u);
}

TEST(RtfFixtures, EveryFileConvertsToUtf8Html) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(rtf, "rtf");
  TempFolder dir;
  for (const auto& entry : fs::directory_iterator(rtf)) {
    if (entry.path().extension() != ".rtf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path html = dir.path() / (entry.path().filename().string() + ".html");
    // Each file is converted into the temporary folder, and the HTML must be valid UTF-8 with the
    // file name as its title.
    richtext::ConvertRtfFile(entry.path(), html);
    const std::string text = ReadAll(html);
    EXPECT_TRUE(ini::IsValidUtf8(text));
    EXPECT_NE(text.find("<title>" + entry.path().filename().string() + "</title>"), std::string::npos);
  }
}

// The Cyrillic of the Russian Word file is only in its style sheet and \info.
TEST(RtfFixtures, TablesAndInfoAreNeverShown) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(rtf, "rtf");
  const auto doc = richtext::ReadRtf(ReadAll(rtf / "tika_word2002_cp1251_russian_styles_escaped_braces.rtf"));
  for (const auto& line : DocumentLines(doc)) {
    // 0xD0 and 0xD1 are the UTF-8 lead bytes of the basic Cyrillic letters, so their absence shows
    // that no Cyrillic text reached the visible lines.
    EXPECT_EQ(line.find("\xD0"), std::string::npos) << line;
    EXPECT_EQ(line.find("\xD1"), std::string::npos) << line;
  }
}

TEST(RtfFixtures, PicturesOfWordKeepTheirBytesAndSize) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(rtf, "rtf");
  const auto doc = richtext::ReadRtf(ReadAll(rtf / "striprtf_word_png_shppict_hyperlinks.rtf"));
  ASSERT_EQ(doc.Pictures.size(), 2u);  // one per block; the \nonshppict copies are dropped
  EXPECT_EQ(doc.Pictures[0].Type, richtext::Picture::Kind::Png);
  EXPECT_EQ(doc.Pictures[0].Bytes.size(), 1216u);
  // The expected width is a twip value divided by 15, the number of twips in a pixel at 96 dpi.
  EXPECT_NEAR(doc.Pictures[0].WidthPx, 806 / 15.0, 0.01);
  const auto jpeg = richtext::ReadRtf(ReadAll(rtf / "tika_word_jpeg_shppict_wmf_fallback.rtf"));
  ASSERT_EQ(jpeg.Pictures.size(), 2u);
  EXPECT_EQ(jpeg.Pictures[0].Type, richtext::Picture::Kind::Jpeg);
  EXPECT_EQ(jpeg.Pictures[0].Bytes.size(), 16357u);
  EXPECT_EQ(jpeg.Pictures[1].Bytes.size(), 7686u);
  const auto wmf = richtext::ReadRtf(ReadAll(rtf / "rtfjs_wordpad_wmetafile_pictures.rtf"));
  ASSERT_EQ(wmf.Pictures.size(), 3u);
  EXPECT_EQ(wmf.Pictures[0].Type, richtext::Picture::Kind::Wmf);
  EXPECT_NEAR(wmf.Pictures[0].WidthPx, 2010 / 15.0, 0.01);
}

}  // namespace
