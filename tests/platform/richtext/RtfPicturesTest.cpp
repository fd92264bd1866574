// Pictures of old word processors (bare DIBs and metafiles holding one) written as bitmap files, checked by
// their pixels against the bitmap read here by hand; and damaged ones, which keep their box.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <vector>

#include "platform/imaging/Decode.h"
#include "platform/imaging/Dib.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfFile.h"
#include "tests/support/SharedFixtures.h"
#include "tests/support/TempFolder.h"

namespace {
namespace fs = std::filesystem;
using imaging::Rgba;

// Reads the file's bytes unchanged in binary mode.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian: the loop starts at the highest byte, so bytes 01 02 03 04 give 0x04030201.
// string::at throws std::out_of_range past the end.
std::uint32_t U32(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(b.at(at + i));
  return v;
}
std::uint16_t U16(const std::string& b, size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b.at(at)) | static_cast<std::uint8_t>(b.at(at + 1)) << 8);
}

// The pixel at x, y (top down) of an uncompressed bottom-up DIB of 4 or 24 bits with a 40-byte header.
Rgba DibPixel(const std::string& dib, int x, int y) {
  // Width, height and bit count sit at offsets 4, 8 and 14 of the header; the colours-used count
  // sits at 32.
  const int width = static_cast<int>(U32(dib, 4)), height = static_cast<int>(U32(dib, 8)), bits = U16(dib, 14);
  const std::uint32_t used = U32(dib, 32);
  // A 4-bit DIB has a colour table of colours-used entries, or 16 when that field is 0. A 24-bit
  // DIB has no table.
  const size_t colours = bits == 4 ? (used ? used : 16) : 0;
  // Rows are padded to whole 32-bit words. For width 134, 24 bits give (3216 + 31) / 32 * 4 = 404
  // bytes a row, and 4 bits give 68.
  const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  // Rows are stored bottom up, so the top row y = 0 lies height - 1 rows past the header and
  // table; for height 62 that is row 61.
  const size_t row = 40 + colours * 4 + static_cast<size_t>(height - 1 - y) * stride;
  auto byte = [&](size_t at) { return static_cast<std::uint8_t>(dib.at(at)); };
  // 24-bit pixels are stored blue, green, red, so the bytes are reordered into Rgba with full
  // alpha.
  if (bits == 24) return {byte(row + x * 3 + 2), byte(row + x * 3 + 1), byte(row + x * 3), 255};
  // Two 4-bit pixels share a byte, with the even x in the high nibble: x = 0 reads byte >> 4 and x
  // = 1 reads byte & 0x0F.
  const int index = x % 2 ? byte(row + x / 2) & 0x0F : byte(row + x / 2) >> 4;
  const size_t entry = 40 + static_cast<size_t>(index) * 4;
  return {byte(entry + 2), byte(entry + 1), byte(entry), 255};
}

// The DIB of the metafile's DIBStretchBlt record.
std::string MetafileDib(const std::string& wmf) {
  // Records start after the 18-byte header, the 9 words Metafile writes. Each record needs 6 bytes
  // for its size and function.
  for (size_t at = 18; at + 6 <= wmf.size();) {
    // Record sizes count 16-bit words, hence the doubling.
    const size_t bytes = U32(wmf, at) * 2;
    // The DIB follows the 6-byte record head and the 20 bytes StretchBlt writes first, so it
    // starts 26 bytes in and runs to the record's end.
    if (U16(wmf, at + 4) == 0x0B41) return wmf.substr(at + 26, bytes - 26);
    // A zero size would never advance the walk, so it stops there; finding no matching record
    // gives an empty string.
    if (bytes == 0) break;
    at += bytes;
  }
  return {};
}

// Pairs hex digits into bytes, high nibble first. Anything else, such as an RTF group's blanks and
// line breaks, is skipped, and a last unpaired digit is dropped.
std::string Unhex(const std::string& hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    if (high < 0) {
      high = v;
    } else {
      out += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) (out += digits[c >> 4]) += digits[c & 15];
  return out;
}

// Appends the low `bytes` bytes of v, least significant first.
void Put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 2 x 2 24-bit DIB: red, green on top, blue, white below.
std::string SmallDib(std::int32_t width = 2, std::int32_t height = 2, std::uint32_t header = 40,
                     std::uint32_t coloursUsed = 0) {
  std::string dib;
  Put(dib, header, 4);
  Put(dib, static_cast<std::uint32_t>(width), 4);
  Put(dib, static_cast<std::uint32_t>(height), 4);
  Put(dib, 1, 2);
  Put(dib, 24, 2);
  Put(dib, 0, 4);
  // Image size: two rows of 8 bytes, each holding 6 bytes of pixels padded to a 4-byte boundary.
  Put(dib, 16, 4);
  Put(dib, 0, 4);
  Put(dib, 0, 4);
  // The damage cases pass odd sizes, header lengths or colour counts here, while the 16 pixel
  // bytes stay the same.
  Put(dib, coloursUsed, 4);
  Put(dib, 0, 4);
  dib += std::string("\xFF\0\0\xFF\xFF\xFF\0\0", 8);  // bottom row: blue, white, padding
  dib += std::string("\0\0\xFF\0\xFF\0\0\0", 8);      // top row: red, green, padding
  return dib;
}

// A metafile of the given records (each: function and parameter bytes) and the end record.
std::string Metafile(const std::vector<std::pair<std::uint16_t, std::string>>& records) {
  std::string body;
  for (const auto& [function, params] : records) {
    // Size in words, rounded up: 20 parameter bytes give (6 + 20 + 1) / 2 = 13 words, and 3 bytes
    // give 5.
    Put(body, static_cast<std::uint32_t>((6 + params.size() + 1) / 2), 4);
    Put(body, function, 2);
    body += params;
    // A padding byte keeps the next record on a word boundary, matching the rounded-up size.
    if (params.size() % 2) body += '\0';
  }
  Put(body, 3, 4);
  Put(body, 0, 2);
  std::string wmf;
  // Header: type, a 9-word header size, version, the whole file size in words, then a zero object
  // count, largest record size and parameter count.
  Put(wmf, 1, 2);
  Put(wmf, 9, 2);
  Put(wmf, 0x300, 2);
  Put(wmf, static_cast<std::uint32_t>((18 + body.size()) / 2), 4);
  Put(wmf, 0, 2);
  Put(wmf, 0, 4);
  Put(wmf, 0, 2);
  return wmf + body;
}

// A DIBStretchBlt of the DIB: raster op, then source and destination rectangles.
std::pair<std::uint16_t, std::string> StretchBlt(const std::string& dib) {
  std::string params;
  // The raster op, then eight 16-bit values giving 2 x 2 sizes at origin 0, 0 for source and
  // destination: the 20 bytes MetafileDib skips.
  Put(params, 0x00CC0020, 4);
  for (int v : {2, 2, 0, 0, 2, 2, 0, 0}) Put(params, static_cast<std::uint32_t>(v), 2);
  return {0x0B41, params + dib};
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// An enhanced metafile: its header, the given records (type and the bytes after type and size), the end record.
std::string Enhanced(const std::vector<std::pair<std::uint32_t, std::string>>& records) {
  std::string emf;
  auto record = [&](std::uint32_t type, const std::string& params) {
    Put(emf, type, 4);
    // The size counts the 8 bytes of type and size; no padding is added.
    Put(emf, static_cast<std::uint32_t>(8 + params.size()), 4);
    emf += params;
  };
  // The header record is all zero except the signature at byte 32 of its parameters, which is
  // offset 40 of the record.
  std::string header(80, '\0');
  header.replace(32, 4, " EMF");
  record(1, header);
  for (const auto& [type, params] : records) record(type, params);
  record(14, std::string(12, '\0'));
  return emf;
}

// A StretchDIBits of the DIB (40-byte header, no colour table) with the given header and pixel offsets.
std::pair<std::uint32_t, std::string> StretchDiBits(const std::string& dib, std::uint32_t offBmi = 80,
                                                    std::uint32_t offBits = 120) {
  // Offsets count from the record's start. The 8 bytes of type and size, these 40 bytes and the
  // eight 4-byte fields below make 80, where the DIB header begins; its 40 bytes end at 120, where
  // the pixels begin.
  std::string params(16 + 24, '\0');  // bounds; destination and source
  Put(params, offBmi, 4);
  Put(params, 40, 4);
  Put(params, offBits, 4);
  Put(params, static_cast<std::uint32_t>(dib.size() - 40), 4);
  Put(params, 0, 4);
  Put(params, 0x00CC0020, 4);
  Put(params, 2, 4);
  Put(params, 2, 4);
  return {81, params + dib};
}

struct Converted {
  std::string html;
  std::vector<imaging::Picture> pictures;  // the img files in their order
};

Converted Convert(const fs::path& dir, const std::string& rtf) {
  Write(dir / "a.rtf", rtf);
  // The HTML is written beside the RTF, so the images' relative src names resolve inside dir.
  richtext::ConvertRtfFile(dir / "a.rtf", dir / "a.rtf.html");
  Converted out{ReadAll(dir / "a.rtf.html"), {}};
  // sregex_iterator yields the matches in document order, so pictures[i] is the i-th image.
  const std::regex img("<img src=\"([^\"]+)\"");
  for (std::sregex_iterator it(out.html.begin(), out.html.end(), img), end; it != end; ++it)
    out.pictures.push_back(imaging::DecodePicture(ReadAll(dir / (*it)[1].str())));
  return out;
}

TEST(RtfPictures, WordPadMetafilesBecomeTheBitmapsTheyHold) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(rtf, "rtf");
  const std::string source = ReadAll(rtf / "rtfjs_wordpad_wmetafile_pictures.rtf");
  std::vector<std::string> dibs;
  // The hex starts after the first blank following the control words and runs to the group's
  // closing brace.
  for (size_t at = 0; (at = source.find("{\\pict\\wmetafile8", at)) != std::string::npos; ++at) {
    const size_t hex = source.find(' ', at) + 1;
    dibs.push_back(MetafileDib(Unhex(source.substr(hex, source.find('}', hex) - hex))));
  }
  ASSERT_EQ(dibs.size(), 3u);
  // These asserts make the fixture cover both layouts DibPixel reads: 24-bit and 4-bit.
  EXPECT_EQ(U16(dibs[0], 14), 24);
  EXPECT_EQ(U16(dibs[2], 14), 4);

  TempFolder dir;
  const auto out = Convert(dir.path(), source);
  EXPECT_NE(out.html.find("<img src=\"img-a.rtf-3.bmp\" style=\"width:134px;height:62px\""), std::string::npos);
  ASSERT_EQ(out.pictures.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(out.pictures[i].Width(), 134);
    ASSERT_EQ(out.pictures[i].Height(), 62);
    int differing = 0;
    for (int y = 0; y < 62; ++y)
      for (int x = 0; x < 134; ++x) differing += out.pictures[i].At(x, y) != DibPixel(dibs[i], x, y);
    EXPECT_EQ(differing, 0) << "picture " << i + 1;
  }
}

TEST(RtfPictures, BareDibsAndMetafilesOfOneBitmapAreDrawn) {
  TempFolder dir;
  // The metafile holds a record before the bitmap, and the enhanced metafile a type-17 record, so
  // these extra records must not stop the drawing.
  const std::string wmf = Metafile({{0x0103, std::string("\x08\0", 2)}, StretchBlt(SmallDib())});
  const std::string emf = Enhanced({{17, std::string("\x08\0\0\0", 4)}, StretchDiBits(SmallDib())});
  const auto out = Convert(dir.path(), "{\\rtf1 {\\pict\\dibitmap0\\picw2\\pich2 " + Hex(SmallDib()) +
                                           "}{\\pict\\wmetafile8\\picw53\\pich53 " + Hex(wmf) +
                                           "}{\\pict\\emfblip\\picw53\\pich53 " + Hex(emf) + "}\\par}");
  ASSERT_EQ(out.pictures.size(), 3u);
  for (const auto& p : out.pictures) {
    ASSERT_EQ(p.Width(), 2);
    // Top row red and green, bottom row blue and white, matching what SmallDib stores bottom up.
    EXPECT_EQ(p.At(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(p.At(1, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(p.At(0, 1), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(p.At(1, 1), (Rgba{255, 255, 255, 255}));
  }
  EXPECT_NE(out.html.find("style=\"width:2px;height:2px\""), std::string::npos);
}

TEST(RtfPictures, WhatCannotBeDrawnKeepsItsBox) {
  const std::string dib = SmallDib();
  const std::string wmf = Metafile({StretchBlt(dib)});
  std::string lying = wmf;
  // The first record's size was 41 words. The 0xFF low byte makes it 255 words, which is 510 bytes
  // in a 106-byte file.
  lying[18] = '\xFF';  // the first record claims more words than the file has
  struct Case {
    const char* name;
    std::string pict;
  } cases[] = {
      {"empty metafile group", "\\wmetafile8 "},
      {"metafile cut short", "\\wmetafile8 " + Hex(wmf.substr(0, wmf.size() / 2))},
      {"record longer than the metafile", "\\wmetafile8 " + Hex(lying)},
      {"metafile without its end record", "\\wmetafile8 " + Hex(wmf.substr(0, wmf.size() - 6))},
      {"metafile that draws a line too", "\\wmetafile8 " + Hex(Metafile({StretchBlt(dib), {0x0213, "\1\0\1\0"}}))},
      {"metafile of two bitmaps", "\\wmetafile8 " + Hex(Metafile({StretchBlt(dib), StretchBlt(dib)}))},
      {"huge bitmap in a metafile", "\\wmetafile8 " + Hex(Metafile({StretchBlt(SmallDib(100000, 100000))}))},
      {"huge bare bitmap", "\\dibitmap0 " + Hex(SmallDib(8000, -8000))},
      {"bitmap header of 7 bytes", "\\dibitmap0 " + Hex(SmallDib(2, 2, 7))},
      {"bitmap header past its end", "\\dibitmap0 " + Hex(SmallDib(2, 2, 0xFFFFFFF0u))},
      {"colour table past its end", "\\dibitmap0 " + Hex(SmallDib(2, 2, 40, 0xFFFFFFFFu))},
      {"bitmap cut short", "\\dibitmap0 " + Hex(dib.substr(0, 50))},
      {"enhanced metafile header only", "\\emfblip 0100000084000000"},
      {"enhanced metafile that draws a line too",
       "\\emfblip " + Hex(Enhanced({StretchDiBits(dib), {54, std::string(8, '\1')}}))},
      {"enhanced metafile of two bitmaps", "\\emfblip " + Hex(Enhanced({StretchDiBits(dib), StretchDiBits(dib)}))},
      {"bitmap offsets past the record", "\\emfblip " + Hex(Enhanced({StretchDiBits(dib, 80, 0xFFFFFFF0u)}))},
      {"enhanced metafile cut short", "\\emfblip " + Hex(Enhanced({StretchDiBits(dib)}).substr(0, 150))},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const auto out = Convert(dir.path(), "{\\rtf1 {\\pict" + c.pict + "}\\par}");
    // Nothing can be drawn, so no image appears, but an inline-block box stands in its place.
    EXPECT_EQ(out.html.find("<img"), std::string::npos) << c.name;
    EXPECT_NE(out.html.find("<span style=\"display:inline-block"), std::string::npos) << c.name;
  }
}

// Run under the sanitizers: a mutated metafile or bitmap is drawn or refused, never read out of bounds.
TEST(RtfPictures, MutatedMetafilesAreDrawnOrRefused) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(rtf, "rtf");
  const auto doc = richtext::ReadRtf(ReadAll(rtf / "rtfjs_wordpad_wmetafile_pictures.rtf"));
  ASSERT_EQ(doc.Pictures.size(), 3u);
  // A fixed seed makes every run mutate the same way, so a failure can be repeated.
  std::mt19937 rng(20261217);
  // Boundary values, written little-endian over up to 4 bytes, push length and count fields to
  // their limits.
  const std::uint32_t extremes[] = {0, 1, 0x7FFF, 0xFFFF, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
  int drawn = 0, refused = 0;
  const std::string emf = Enhanced({StretchDiBits(*imaging::WmfOnlyDib(doc.Pictures[0].Bytes))});
  for (int i = 0; i < 4000; ++i) {
    // Each metafile of the fixture, its bitmap bare, and an enhanced metafile of that bitmap.
    const int kind = i % 3;
    // Every fourth case uses the enhanced metafile instead, whatever its kind.
    std::string data = i % 4 == 3 ? emf : doc.Pictures[static_cast<size_t>(i) % 3].Bytes;
    if (i % 4 != 3 && kind == 1) data = *imaging::WmfOnlyDib(data);
    // The headers more often than the pixels: that is where the lengths are.
    for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n) {
      // Half of the positions fall in the first 160 bytes, or in the whole data when it is
      // shorter.
      const size_t at = rng() % 2 ? rng() % std::min<size_t>(data.size(), 160) : rng() % data.size();
      if (rng() % 2) {
        data[at] = static_cast<char>(rng());
      } else {
        const std::uint32_t v = extremes[rng() % std::size(extremes)];
        for (size_t k = 0; k < 4 && at + k < data.size(); ++k) data[at + k] = static_cast<char>(v >> (8 * k));
      }
    }
    // One case in eight is also cut to a random shorter length, which may be zero.
    if (rng() % 8 == 0) data.resize(rng() % data.size());
    const std::optional<std::string> dib = i % 4 == 3 ? imaging::EmfOnlyDib(data)
                                           : kind == 1  ? std::optional<std::string>(data)
                                                        : imaging::WmfOnlyDib(data);
    try {
      // An extractor that finds no single bitmap counts as a refusal, the same as a decode error.
      if (!dib) throw imaging::ImageError("not one bitmap");
      // Any exception other than ImageError escapes the catch and fails the test.
      const imaging::Picture p = imaging::DecodeBmp(imaging::DibToBmpFile(*dib));
      ASSERT_FALSE(p.Empty());
      ++drawn;
    } catch (const imaging::ImageError&) {
      ++refused;
    }
  }
  // Over 300 of each shows the mutations neither leave every picture drawable nor break them all.
  EXPECT_GT(drawn, 300);
  EXPECT_GT(refused, 300);
}

}  // namespace
