// The bitmap reader: every pixel kind it reads, and headers that lie about the file.

#include <gtest/gtest.h>

#include "TestPictures.h"
#include "platform/imaging/Decode.h"

namespace imaging {
namespace {

using namespace imaging::test;

// Builds a BMP file in memory from fields, so each case sets only what it tests. File writes the
// 14-byte file header, then either the 12-byte old header with 16-bit sizes or a 40-byte one plus
// masks, zero-padded to infoSize, then the palette and the pixels.
struct Bmp {
  unsigned infoSize = 40;
  int width = 0, height = 0;
  unsigned bits = 24, compression = 0, coloursUsed = 0;
  // Written straight after the 40 standard bytes, so inside a 124-byte header they fill its mask
  // fields.
  std::vector<unsigned> masks;        // after a 40-byte header, or inside a larger one
  std::vector<Rgba> palette;
  std::string pixels;
  // Any value of 0 or more is written as the offset unchanged, even when it points outside the
  // file.
  long pixelOffset = -1;              // -1: right after the palette

  Bmp& Size(int w, int h) { width = w, height = h; return *this; }
  Bmp& Bits(unsigned b, unsigned c = 0) { bits = b, compression = c; return *this; }
  Bmp& Header(unsigned size) { infoSize = size; return *this; }
  Bmp& Used(unsigned n) { coloursUsed = n; return *this; }
  Bmp& Masks(std::vector<unsigned> m) { masks = std::move(m); return *this; }
  Bmp& Palette(std::vector<Rgba> p) { palette = std::move(p); return *this; }
  Bmp& Pixels(std::string p) { pixels = std::move(p); return *this; }

  std::string File() const {
    std::string info;
    if (infoSize == 12) {
      Put32(info, 12), Put16(info, width), Put16(info, height), Put16(info, 1), Put16(info, bits);
    } else {
      Put32(info, infoSize), Put32(info, width), Put32(info, height), Put16(info, 1), Put16(info, bits);
      Put32(info, compression), Put32(info, static_cast<unsigned>(pixels.size())), Put32(info, 2835),
          Put32(info, 2835), Put32(info, coloursUsed), Put32(info, 0);
      for (unsigned m : masks) Put32(info, m);
      // Pads only upward: a claimed size under 40, such as 20, still writes all 40 bytes while
      // announcing 20.
      info.resize(std::max<std::size_t>(info.size(), infoSize), '\0');
    }
    for (Rgba c : palette) {
      info += static_cast<char>(c.B), info += static_cast<char>(c.G), info += static_cast<char>(c.R);
      // Palette entries are stored blue, green, red plus a reserved byte, three bytes only after
      // the 12-byte header.
      if (infoSize != 12) info += '\0';
    }
    // Default: 14 + header + palette; for a 24-bit picture with a 40-byte header that is 54.
    const unsigned offset = pixelOffset >= 0 ? static_cast<unsigned>(pixelOffset) : 14 + static_cast<unsigned>(info.size());
    std::string file = "BM";
    Put32(file, 14 + static_cast<unsigned>(info.size() + pixels.size())), Put32(file, 0), Put32(file, offset);
    return file + info + pixels;
  }
};

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

// RLE cells that a jump skips or the data never reaches must read back as this all-zero colour.
const Rgba T{0, 0, 0, 0};  // never written

TEST(BmpDecode, PixelKinds) {
  // Four entries, so 2-bit indices 0 to 3 in the RLE cases map to red, green, blue and white.
  const std::vector<Rgba> pal = {kRed, kGreen, kBlue, kWhite};
  // want lists pixels from the top row down, left to right, whatever order the file stores rows
  // in. The 1-bit case: 0xA0 is 10100000, giving white, black, white and five blacks, then 0x40
  // gives black, white. In the 16-bit 5-5-5 case the little-endian word 0x7C00 sets all five red
  // bits, giving red.
  const struct { const char* name; Bmp bmp; std::vector<Rgba> want; } cases[] = {
      // Rows bottom-up, each padded to 4 bytes.
      {"24-bit", Bmp().Size(3, 2).Bits(24).Pixels(Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0,  255, 255, 255, 0, 0, 0, 1, 2, 3, 0, 0, 0})),
       {kWhite, kBlack, {3, 2, 1, 255}, kRed, kGreen, kBlue}},
      {"24-bit top-down", Bmp().Size(1, -2).Bits(24).Pixels(Bytes({0, 0, 255, 0, 255, 0, 0, 0})),
       {kRed, kBlue}},
      {"8-bit, 3 colours used, index past them", Bmp().Size(3, 1).Bits(8).Used(3).Palette({kRed, kGreen, kBlue}).Pixels(Bytes({2, 0, 200, 0})),
       {kBlue, kRed, kBlack}},
      {"4-bit", Bmp().Size(3, 1).Bits(4).Palette(std::vector<Rgba>(pal.begin(), pal.end())).Pixels(Bytes({0x12, 0x30, 0, 0})),
       {kGreen, kBlue, kWhite}},
      {"1-bit", Bmp().Size(10, 1).Bits(1).Palette({kBlack, kWhite}).Pixels(Bytes({0xA0, 0x40, 0, 0})),
       {kWhite, kBlack, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
      {"16-bit 5-5-5", Bmp().Size(2, 1).Bits(16).Pixels(Bytes({0x00, 0x7C, 0x1F, 0x00})),
       {kRed, kBlue}},
      {"16-bit 5-6-5 bit fields", Bmp().Size(2, 1).Bits(16, 3).Masks({0xF800, 0x07E0, 0x001F}).Pixels(Bytes({0xE0, 0x07, 0x00, 0xF8})),
       {kGreen, kRed}},
      {"32-bit, fourth byte all zero: opaque", Bmp().Size(2, 1).Bits(32).Pixels(Bytes({1, 2, 3, 0, 4, 5, 6, 0})),
       {{3, 2, 1, 255}, {6, 5, 4, 255}}},
      {"32-bit with alpha", Bmp().Size(2, 1).Bits(32).Pixels(Bytes({1, 2, 3, 0, 4, 5, 6, 128})),
       {{3, 2, 1, 0}, {6, 5, 4, 128}}},
      {"V5 header, alpha bit field", Bmp().Header(124).Size(1, 1).Bits(32, 3).Masks({0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}).Pixels(Bytes({64, 30, 20, 10})),
       {{30, 20, 10, 64}}},
      {"old 12-byte header", Bmp().Header(12).Size(2, 1).Bits(8).Palette({kRed, kBlue}).Pixels(Bytes({1, 0, 0, 0})),
       {kBlue, kRed}},
      // Run, end of line; jump (1 right, 1 up); literal of 3 (padded); end of picture. Stored rows go up.
      {"RLE8", Bmp().Size(4, 3).Bits(8, 1).Palette(pal).Pixels(Bytes({3, 1, 0, 0,  0, 2, 1, 1,  0, 3, 2, 3, 0, 0,  0, 1})),
       {T, kBlue, kWhite, kRed,  T, T, T, T,  kGreen, kGreen, kGreen, T}},
      {"RLE4", Bmp().Size(5, 1).Bits(4, 2).Palette(pal).Pixels(Bytes({3, 0x12, 0, 3, 0x30, 0x10, 0, 1})),
       {kGreen, kBlue, kGreen, kWhite, kRed}},
      // Runs past the row end, jumps out of the picture, data without an end: clipped, never written outside.
      {"RLE8 that overruns", Bmp().Size(2, 2).Bits(8, 1).Palette(pal).Pixels(Bytes({200, 1, 0, 0, 0, 2, 255, 255, 9, 2})),
       {T, T, kGreen, kGreen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = DecodePicture(c.bmp.File());
    // A negative height marks rows stored top-down; the picture has its absolute value of rows.
    const int h = std::abs(c.bmp.height);
    ASSERT_EQ(p.Width(), c.bmp.width);
    ASSERT_EQ(p.Height(), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < c.bmp.width; ++x)
        EXPECT_EQ(Str(p.At(x, y)), Str(c.want.at(static_cast<std::size_t>(y * c.bmp.width + x)))) << x << "," << y;
  }
}

TEST(BmpDecode, HeadersThatLie) {
  // A valid 3 x 2 24-bit file: 9 bytes a row padded to 12, so 24 bytes of pixels.
  const Bmp good = Bmp().Size(3, 2).Bits(24).Pixels(std::string(24, '\0'));
  // Copies the good file, applies one change and returns the bytes, so each case breaks a single
  // thing.
  auto with = [&](auto change) {
    Bmp b = good;
    change(b);
    return b.File();
  };
  // Offset 20 falls inside the 54 bytes of headers; the mask 0xF0F0 has gaps between its bits; 30
  // bytes end before the 40-byte header does.
  const struct { const char* name; std::string file; const char* message; } cases[] = {
      {"pixels cut short", with([](Bmp& b) { b.pixels.resize(12); }), "BMP: the pixel data is truncated"},
      {"pixel offset past the end", with([](Bmp& b) { b.pixelOffset = 1000; }), "BMP: the pixel data offset 1000"},
      {"pixel offset inside the header", with([](Bmp& b) { b.pixelOffset = 20; }), "BMP: the pixel data offset 20"},
      {"unknown header size", with([](Bmp& b) { b.infoSize = 20; }), "BMP: unsupported header of 20 bytes"},
      {"7 bits per pixel", with([](Bmp& b) { b.bits = 7; }), "BMP: 7 bits per pixel with compression 0"},
      {"embedded JPEG", with([](Bmp& b) { b.compression = 4; }), "BMP: unsupported compression 4"},
      {"RLE8 of 24-bit pixels", with([](Bmp& b) { b.compression = 1; }), "BMP: 24 bits per pixel with compression 1"},
      {"compressed top-down", with([](Bmp& b) { b.bits = 8, b.compression = 1, b.height = -2; }),
       "BMP: compressed rows must be stored bottom-up"},
      {"scattered mask bits", with([](Bmp& b) { b.bits = 32, b.compression = 3, b.masks = {0xF0F0, 0xF00, 0xF}; b.pixels.resize(24); }),
       "BMP: a colour mask is not one run of bits"},
      {"zero width", with([](Bmp& b) { b.width = 0; }), "BMP: the picture has no pixels (0 x 2)"},
      {"headers cut short", with([](Bmp& b) { b.pixels.clear(); }).substr(0, 30), "BMP: the file is truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodePicture(c.file);
      ADD_FAILURE() << "decoded";
    } catch (const ImageError& e) {
      // Only the start is compared, since the message goes on with details.
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

}  // namespace
}  // namespace imaging
