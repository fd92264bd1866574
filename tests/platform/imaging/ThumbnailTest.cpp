// Worker photo thumbnails: an uploaded picture in each format becomes 64, 96 and 128 pixel square
// 32-bit bitmaps of the whole picture.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include <unistd.h>

#include "TestPictures.h"
#include "platform/imaging/Bmp.h"
#include "platform/imaging/Decode.h"
#include "tests/support/TempFolder.h"

namespace imaging {
namespace {

using namespace imaging::test;

TEST(Thumbnail, BmpHeaderFieldsAndSizes) {
  const Picture blocks = Blocks();
  const struct { int side; std::size_t size; } cases[] = {{64, 16438}, {96, 36918}, {128, 65590}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    const std::string b = SquareThumbnailBmp(blocks, c.side);
    const unsigned s = static_cast<unsigned>(c.side);
    ASSERT_EQ(b.size(), c.size);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(U32(b, 2), 54 + 4 * s * s);  // file size
    EXPECT_EQ(U32(b, 6), 0u);              // two reserved fields
    EXPECT_EQ(U32(b, 10), 54u);            // pixel offset
    EXPECT_EQ(U32(b, 14), 40u);            // information header size
    EXPECT_EQ(U32(b, 18), s);              // width
    EXPECT_EQ(U32(b, 22), s);              // height, positive: bottom-up
    EXPECT_EQ(U16(b, 26), 1u);             // planes
    EXPECT_EQ(U16(b, 28), 32u);            // bits per pixel
    EXPECT_EQ(U32(b, 30), 0u);             // no compression
    EXPECT_EQ(U32(b, 34), 4 * s * s);      // image size
    for (std::size_t at = 38; at < 54; at += 4) EXPECT_EQ(U32(b, at), 0u) << "field at " << at;
  }
}

// The pixel at (x, y), y counted from the top, read straight from the file's bottom-up rows.
Rgba BmpPixel(const std::string& b, int side, int x, int y) {
  const std::size_t at = 54 + (static_cast<std::size_t>(side - 1 - y) * side + x) * 4;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(b.at(at + i)); };
  return {byte(2), byte(1), byte(0), byte(3)};
}

// The block colour that the whole footprint of target pixel i (of n) lies in, along a source
// length of `size` with the given edges; nullopt when the footprint touches an edge.
std::optional<int> Block(int i, int n, int size, std::initializer_list<int> edges) {
  const double lo = static_cast<double>(i) * size / n, hi = static_cast<double>(i + 1) * size / n;
  int block = 0;
  for (int e : edges) {
    if (lo < e + 1 && hi > e - 1) return std::nullopt;
    if (lo >= e) ++block;
  }
  return block;
}

TEST(Thumbnail, StretchedBlocksFromEveryFormat) {
  const Picture blocks = Blocks();
  const struct {
    const char* name;
    std::function<std::string()> file;
    int tolerance;  // JPEG is lossy; the others must give the colours exactly
  } formats[] = {
      {"PNG", [&] { return WritePng(blocks); }, 0},
      {"JPEG", [&] { return WriteJpeg(blocks); }, 8},
      {"progressive JPEG", [&] { return WriteJpeg(blocks, JpegKind::Progressive); }, 8},
      {"CMYK JPEG by Adobe", [&] { return WriteJpeg(blocks, JpegKind::CmykAdobe); }, 8},
      {"CMYK JPEG, plain inks", [&] { return WriteJpeg(blocks, JpegKind::CmykPlain); }, 8},
      {"GIF", [&] { return WriteGif(blocks); }, 0},
      {"interlaced GIF", [&] { return WriteGif(blocks, true); }, 0},
      {"BMP of our own", [&] { return EncodeBmp32(blocks); }, 0},
  };
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    const Picture decoded = DecodePicture(f.file());
    ASSERT_EQ(decoded.Width(), kBlocksWidth);
    ASSERT_EQ(decoded.Height(), kBlocksHeight);
    for (int side : {64, 96, 128}) {
      SCOPED_TRACE(side);
      const std::string bmp = SquareThumbnailBmp(decoded, side);
      int checked = 0;
      for (int y = 0; y < side; ++y) {
        const auto row = Block(y, side, kBlocksHeight, {kRowEdge});
        for (int x = 0; x < side; ++x) {
          const auto column = Block(x, side, kBlocksWidth, {kColumnEdges[0], kColumnEdges[1]});
          if (!row || !column) continue;
          const Rgba want = BlockColour(*column == 0 ? 0 : *column == 1 ? kColumnEdges[0] : kColumnEdges[1],
                                        *row == 0 ? 0 : kRowEdge);
          const Rgba got = BmpPixel(bmp, side, x, y);
          ASSERT_TRUE(Near(got, want, f.tolerance)) << "at " << x << "," << y << ": " << Str(got) << " not " << Str(want);
          ++checked;
        }
      }
      // Only pixels next to an edge are skipped.
      EXPECT_GT(checked, side * side * 3 / 4);
    }
  }
}

TEST(Thumbnail, OwnBitmapReadsBackAndSaves) {
  const Picture p = Make(3, 2, {kRed, {1, 2, 3, 128}, kBlue, kWhite, kBlack, {10, 20, 30, 0}});
  const std::string bytes = EncodeBmp32(p);
  const Picture back = DecodeBmp(bytes);
  ASSERT_EQ(back.Width(), 3);
  ASSERT_EQ(back.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Str(back.At(x, y)), Str(p.At(x, y))) << x << "," << y;

  const TempFolder temp("kr-imaging");
  const auto& dir = temp.path();
  SaveBmp32(p, dir / "Photo-64.bmp");
  std::ifstream in(dir / "Photo-64.bmp", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  EXPECT_THROW(SaveBmp32(p, dir / "missing" / "Photo-64.bmp"), ImageError);
}

}  // namespace
}  // namespace imaging
