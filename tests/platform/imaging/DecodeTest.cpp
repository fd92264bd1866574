// Reading uploads: files that are not pictures, pictures too large to decode, and what each
// decoder keeps (transparency, grey, the first GIF frame).

#include <gtest/gtest.h>

#include <zlib.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "TestPictures.h"
#include "platform/imaging/Bmp.h"
#include "platform/imaging/Decode.h"

namespace imaging {
namespace {

using namespace imaging::test;

std::string ErrorOf(const std::string& bytes) {
  try {
    DecodePicture(bytes);
  } catch (const ImageError& e) {
    return e.what();
  }
  return "(decoded)";
}

// A PNG of the header chunk, one chunk of image data and the end chunk.
std::string PngOf(unsigned width, unsigned height, const std::string& depthAndColour, const std::string& idat) {
  auto chunk = [](const std::string& type, const std::string& data) {
    std::string c;
    for (int i = 3; i >= 0; --i) c += static_cast<char>((data.size() >> (8 * i)) & 0xFF);
    const std::string body = type + data;
    c += body;
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    for (int i = 3; i >= 0; --i) c += static_cast<char>((crc >> (8 * i)) & 0xFF);
    return c;
  };
  std::string ihdr;
  for (unsigned v : {width, height})
    for (int i = 3; i >= 0; --i) ihdr += static_cast<char>((v >> (8 * i)) & 0xFF);
  ihdr += depthAndColour + std::string("\x00\x00\x00", 3);  // no interlacing
  return "\x89PNG\r\n\x1A\n" + chunk("IHDR", ihdr) + chunk("IDAT", idat) + chunk("IEND", "");
}

// An 8-bit RGBA header with the given size over an empty stream of image data.
std::string PngClaiming(unsigned width, unsigned height) {
  return PngOf(width, height, "\x08\x06", std::string("\x78\x9C\x03\x00\x00\x00\x00\x01", 8));
}

// A real white-on-nothing picture of one bit per pixel: a few kilobytes for millions of pixels.
std::string BlankPng(unsigned width, unsigned height) {
  const std::string rows(static_cast<std::size_t>(height) * ((width + 7) / 8 + 1), '\0');
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
            static_cast<uLong>(rows.size()), 9);
  packed.resize(size);
  return PngOf(width, height, std::string("\x01\x00", 2), packed);
}

// A real small file of the format with the size fields of its header overwritten.
std::string JpegClaiming(unsigned width, unsigned height) {
  std::string j = WriteJpeg(Make(8, 8, std::vector<Rgba>(64, kRed)));
  const std::size_t sof = j.find("\xFF\xC0");
  j[sof + 5] = static_cast<char>(height >> 8), j[sof + 6] = static_cast<char>(height & 0xFF);
  j[sof + 7] = static_cast<char>(width >> 8), j[sof + 8] = static_cast<char>(width & 0xFF);
  return j;
}

std::string GifClaiming(unsigned width, unsigned height) {
  std::string g = WriteGif(Make(2, 2, std::vector<Rgba>(4, kRed)));
  for (std::size_t at : {std::size_t{6}, g.find(',', 13 + 768) + 5}) {  // the logical screen, then the frame
    g[at] = static_cast<char>(width & 0xFF), g[at + 1] = static_cast<char>(width >> 8);
    g[at + 2] = static_cast<char>(height & 0xFF), g[at + 3] = static_cast<char>(height >> 8);
  }
  return g;
}

std::string BmpClaiming(unsigned width, unsigned height) {
  std::string b = EncodeBmp32(Make(1, 1, {kRed}));
  b.replace(18, 8, "");
  std::string size;
  Put32(size, width);
  Put32(size, height);
  return b.insert(18, size);
}

long StatusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return 0;
}

// The kernel's high-water mark of resident memory while `run` runs, above where it started.
long PeakGrowthKiB(const std::function<void()>& run) {
  std::ofstream("/proc/self/clear_refs") << "5";
  const long start = StatusKiB("VmRSS:");
  run();
  return StatusKiB("VmHWM:") - start;
}

TEST(Decode, FilesItCannotReadGiveTheDecodersMessage) {
  const std::string png = WritePng(Blocks()), gif = WriteGif(Blocks()), jpeg = WriteJpeg(Blocks());
  std::string badCrc = png;
  badCrc[20] ^= 0x55;  // inside IHDR
  const struct { const char* name; std::string bytes; const char* message; } cases[] = {
      {"empty", "", "the picture file is empty"},
      {"text", "just some text", "the file is not a BMP, JPEG, PNG or GIF picture"},
      {"PNG signature only", png.substr(0, 8), "PNG: "},
      {"PNG cut in its data", png.substr(0, png.size() / 2), "PNG: "},
      {"PNG with a damaged header", badCrc, "PNG: "},
      {"JPEG markers only", std::string("\xFF\xD8\xFF\xD9", 4), "JPEG: "},
      {"JPEG cut in its header", jpeg.substr(0, 100), "JPEG: "},
      {"GIF header only", gif.substr(0, 13), "GIF: "},
      {"GIF without a frame", gif.substr(0, 13 + 768) + ";", "GIF: "},
      {"GIF cut in its pixels", gif.substr(0, gif.size() / 2), "GIF: "},
      {"BMP file header only", "BM" + std::string(12, '\0'), "BMP: the file is truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string message = ErrorOf(c.bytes);
    const std::string want = c.message;
    if (want.ends_with(": ")) {  // the decoder's own words follow
      EXPECT_TRUE(message.starts_with(want)) << message;
      EXPECT_GT(message.size(), want.size() + 3) << message;
    } else {
      EXPECT_EQ(message, want);
    }
  }
}

TEST(Decode, RefusesOversizedPicturesFromTheHeaderAlone) {
  // Each file is a few hundred bytes; decoding any of the big ones would need gigabytes.
  const struct { const char* name; std::string bytes; const char* message; } cases[] = {
      {"PNG 100000 x 100000", PngClaiming(100000, 100000), "PNG: a picture of 100000 x 100000 pixels is larger than 8000 x 8000"},
      {"PNG 8001 wide", PngClaiming(8001, 1), "PNG: a picture of 8001 x 1 pixels"},
      {"PNG 8001 high", PngClaiming(1, 8001), "PNG: a picture of 1 x 8001 pixels"},
      {"JPEG 60000 x 60000", JpegClaiming(60000, 60000), "JPEG: a picture of 60000 x 60000 pixels"},
      {"GIF 60000 x 60000", GifClaiming(60000, 60000), "GIF: a picture of 60000 x 60000 pixels"},
      {"BMP 100000 x 100000", BmpClaiming(100000, 100000), "BMP: a picture of 100000 x 100000 pixels"},
      {"BMP 100000 x -100000", BmpClaiming(100000, static_cast<unsigned>(-100000)), "BMP: a picture of 100000 x 100000 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.bytes.size(), 1000u);
    EXPECT_TRUE(ErrorOf(c.bytes).starts_with(c.message)) << ErrorOf(c.bytes);
  }
  // The limit itself is allowed.
  const Picture wide = DecodePicture(WritePng(Picture(8000, 1)));
  EXPECT_EQ(wide.Width(), 8000);
  const Picture high = DecodePicture(WritePng(Picture(1, 8000)));
  EXPECT_EQ(high.Height(), 8000);
}

TEST(Decode, RefusesPictureBombsBeforeAllocatingTheirPixels) {
  // Tiny files that claim the largest size allowed, with data for a few pixels only.
  const struct { const char* name; std::string bytes; const char* message; } cases[] = {
      {"uncompressed BMP", BmpClaiming(8000, 8000), "BMP: the pixel data is truncated"},
      {"GIF frame", GifClaiming(8000, 8000), "GIF: the frame's data is too short for 8000 x 8000 pixels"},
      {"PNG", PngClaiming(8000, 8000), "PNG: the image data is too short for 8000 x 8000 pixels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(c.bytes.size(), 1000u);
    std::string error;
    const long growth = PeakGrowthKiB([&] { error = ErrorOf(c.bytes); });
    EXPECT_EQ(error, c.message);
    EXPECT_LT(growth, 16 * 1024) << "KiB";
  }
}

TEST(Decode, PngDataCheckCountsEveryRowOfEveryKind) {
  // The check of the image data's length must let every honest file through, interlaced or not.
  for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {5, 1}, {9, 17}, {300, 100}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    std::vector<Rgba> pixels(static_cast<std::size_t>(w * h));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = {static_cast<std::uint8_t>(i * 37), 9, 200, 255};
    const Picture p = Make(w, h, pixels);
    for (const std::string& file : {WritePng(p), WriteInterlacedPng(p)}) {
      const Picture back = DecodePicture(file);
      EXPECT_EQ(back.At(w - 1, h - 1), p.At(w - 1, h - 1));
    }
  }
  EXPECT_EQ(DecodePicture(BlankPng(13, 5)).Width(), 13);
}

TEST(Decode, LargeDecodesAtOnceWaitForRoom) {
  // A real 8000 x 8000 picture in a few kilobytes takes 256 MB to decode; a dozen at once stay within the budget.
  const std::string blank = BlankPng(8000, 8000);
  EXPECT_LT(blank.size(), 16u * 1024);
  std::atomic<int> decoded{0};
  const long growth = PeakGrowthKiB([&] {
    std::vector<std::thread> uploads;
    for (int i = 0; i < 12; ++i)
      uploads.emplace_back([&] {
        if (DecodePicture(blank).At(7999, 7999) == Rgba{0, 0, 0, 255}) ++decoded;
      });
    for (auto& t : uploads) t.join();
  });
  EXPECT_EQ(decoded, 12);
#if !defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer freed blocks stay resident in its quarantine, so resident memory says nothing there.
  EXPECT_LT(growth, static_cast<long>((kPixelBudgetBytes + (128u << 20)) / 1024)) << "KiB";
#else
  (void)growth;
#endif
}

TEST(Decode, RefusesJpegWithEndlessScans) {
  // Real encoders write about ten scans; hundreds of tiny ones keep a thread busy for nothing.
  EXPECT_EQ(DecodePicture(WriteJpegWithScans(400)).At(3, 3).A, 255);
  EXPECT_EQ(ErrorOf(WriteJpegWithScans(600)), "JPEG: more than 500 scans");
}

TEST(Decode, KeepsTransparencyAndGrey) {
  const Picture p = Make(2, 1, {{255, 0, 0, 128}, {0, 0, 0, 0}});
  const Picture png = DecodePicture(WritePng(p));
  EXPECT_EQ(Str(png.At(0, 0)), Str({255, 0, 0, 128}));
  EXPECT_EQ(png.At(1, 0).A, 0);

  const Picture gif = DecodePicture(WriteGif(Make(2, 1, {kBlue, {0, 0, 0, 0}})));
  EXPECT_EQ(Str(gif.At(0, 0)), Str(kBlue));
  EXPECT_EQ(gif.At(1, 0).A, 0);  // the transparent index

  const Picture grey = DecodePicture(WriteJpeg(Make(16, 16, std::vector<Rgba>(256, {90, 90, 90, 255})), JpegKind::Grey));
  EXPECT_TRUE(Near(grey.At(5, 5), {90, 90, 90, 255}, 2)) << Str(grey.At(5, 5));
}

TEST(Decode, GifGivesItsFirstFrameOnTheLogicalScreen) {
  // A 4 x 3 screen, the first frame 2 x 1 at (1, 1), a second frame covering everything.
  const std::string gif = WriteGif(4, 3, {GifFrame{Make(2, 1, {kRed, kGreen}), 1, 1},
                                          GifFrame{Make(4, 3, std::vector<Rgba>(12, kBlue)), 0, 0}});
  const Picture p = DecodePicture(gif);
  ASSERT_EQ(p.Width(), 4);
  ASSERT_EQ(p.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const Rgba want = y == 1 && x == 1 ? kRed : y == 1 && x == 2 ? kGreen : Rgba{0, 0, 0, 0};
      EXPECT_EQ(Str(p.At(x, y)), Str(want)) << x << "," << y;
    }
  // A frame larger than the screen it claims widens the picture.
  const Picture wider = DecodePicture(WriteGif(1, 1, {GifFrame{Make(3, 1, {kRed, kRed, kRed}), 0, 0}}));
  EXPECT_EQ(wider.Width(), 3);
}

}  // namespace
}  // namespace imaging
