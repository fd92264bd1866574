/*
 * These tests cover conversions that write their result beside the input file. RtfFileToHtml
 * renders an RTF file to name.html with a default style, and DiagramFileToBmp draws a diagram file
 * to name.bmp. Each test works in its own TempFolder and reads diagram input from the source
 * tree's fixture. Missing input gives an empty path, and unparsable content throws an error that
 * names the file.
 */
#include "core/cards/Conversions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/diagram/ObjectStream.h"
#include "platform/richtext/RichText.h"
#include "tests/support/TempFolder.h"

namespace {
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string DiagramFixture() {
  // Without KR_SOURCE_DIR the fixture path is relative to the working directory.
  const char* root = std::getenv("KR_SOURCE_DIR");
  return ReadAll(fs::path(root ? root : ".") / "tests/platform/diagram/process.dgr");
}

size_t FileCount(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Returns the message of an Error thrown by f, or a marker when f returns normally; other
// exception types pass through.
template <class Error>
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(RTFtoHTML, ConvertsBesideTheFileAndReplacesAnEarlierResult) {
  TempFolder dir;
  const TRVStyle style = DefaultRVStyle();
  const std::string rtf = (dir.path() / "a.rtf").string();
  Write(rtf, "{\\rtf1\\ansi first\\par}");
  // The first run checks the file name as title and the default Arial 10pt style. The second run
  // must replace the earlier result, not add to it.
  EXPECT_EQ(RtfFileToHtml(rtf, style), rtf + ".html");
  const std::string html = ReadAll(rtf + ".html");
  EXPECT_NE(html.find("<title>a.rtf</title>"), std::string::npos);
  EXPECT_NE(html.find("font-family:'Arial';font-size:10pt"), std::string::npos);
  Write(rtf, "{\\rtf1\\ansi second\\par}");
  EXPECT_EQ(RtfFileToHtml(rtf, style), rtf + ".html");
  EXPECT_EQ(ReadAll(rtf + ".html").find("first"), std::string::npos);
  EXPECT_NE(ReadAll(rtf + ".html").find("second"), std::string::npos);

  // An empty description is an empty body, not an error.
  Write(rtf, "");
  EXPECT_EQ(RtfFileToHtml(rtf, style), rtf + ".html");
  EXPECT_NE(ReadAll(rtf + ".html").find("10pt\">\n</body>"), std::string::npos);
}

TEST(RTFtoHTML, MissingFilesGiveNothingAndFailuresNameTheFile) {
  TempFolder dir;
  const TRVStyle style = DefaultRVStyle();
  EXPECT_EQ(RtfFileToHtml("", style), "");
  EXPECT_EQ(RtfFileToHtml((dir.path() / "missing.rtf").string(), style), "");
  // A missing input must leave no html file behind.
  EXPECT_EQ(FileCount(dir.path()), 0u);

  const std::string bad = (dir.path() / "bad.rtf").string();
  Write(bad, "MZ\x90");
  EXPECT_NE(ErrorOf<richtext::RtfError>([&] { RtfFileToHtml(bad, style); }).find(bad), std::string::npos);
  // The old target cannot be deleted: a folder with a file in it.
  const std::string held = (dir.path() / "held.rtf").string();
  Write(held, "{\\rtf1 x}");
  // A non-empty folder under the target name cannot be removed, so replacing the old result fails
  // and the filesystem error reaches the caller.
  fs::create_directory(held + ".html");
  Write(held + ".html/inside", "x");
  EXPECT_THROW(RtfFileToHtml(held, style), fs::filesystem_error);
}

TEST(ProcesstoBMP, DrawsTheDiagramBesideItsFile) {
  TempFolder dir;
  const std::string dgr = (dir.path() / "process-7").string();
  Write(dgr, DiagramFixture());
  Write(dgr + ".bmp", "an old bitmap");
  // The stale bitmap is replaced, and the returned path is the input path with .bmp appended.
  EXPECT_EQ(DiagramFileToBmp(dgr), dgr + ".bmp");
  const std::string bmp = ReadAll(dir.path() / "process-7.bmp");
  ASSERT_GE(bmp.size(), 54u);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  const auto le32 = [&](size_t at) {
    return static_cast<int>(static_cast<unsigned char>(bmp[at]) | static_cast<unsigned char>(bmp[at + 1]) << 8);
  };
  EXPECT_EQ(le32(18), 400);  // the blocks' 360 pixels and two margins
  // Offsets 18 and 22 of the BMP header hold the width and height.
  EXPECT_EQ(le32(22), 320);
}

TEST(ProcesstoBMP, GivesNothingWhenThereIsNothingToDrawOrTheTargetStays) {
  TempFolder dir;
  EXPECT_EQ(DiagramFileToBmp(""), "");
  EXPECT_EQ(DiagramFileToBmp((dir.path() / "missing").string()), "");
  const std::string empty = (dir.path() / "category-1").string();
  Write(empty, "");
  EXPECT_EQ(DiagramFileToBmp(empty), "");
  // Only the empty input file remains, since an empty diagram produces no bitmap.
  EXPECT_EQ(FileCount(dir.path()), 1u);

  // Linux removes an open file, so the bitmap that cannot be removed is a folder with a file in it.
  const std::string held = (dir.path() / "process-8").string();
  Write(held, DiagramFixture());
  fs::create_directory(held + ".bmp");
  Write(held + ".bmp/inside", "x");
  // Unlike RtfFileToHtml, a bitmap that cannot be replaced gives an empty path instead of an
  // error, and the folder stays.
  EXPECT_EQ(DiagramFileToBmp(held), "");
  EXPECT_TRUE(fs::is_directory(held + ".bmp"));

  const std::string cut = (dir.path() / "process-9").string();
  // The hint's quoted string never closes, so parsing fails on the diagram's third line and the
  // error names both the file and that line.
  Write(cut, "object atDiagram1: TatDiagram\n  object B: TFlowActionBlock\n    Hint = 'cut");
  const std::string error = ErrorOf<diagram::DiagramError>([&] { DiagramFileToBmp(cut); });
  EXPECT_NE(error.find(cut), std::string::npos) << error;
  EXPECT_NE(error.find("line 3: a string cut"), std::string::npos) << error;
  // A failed parse leaves no bitmap behind.
  EXPECT_FALSE(fs::exists(cut + ".bmp"));
}

}  // namespace
