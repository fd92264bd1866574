/*
 * Builds 32-bit BMP files in memory from Pictures. Bmp32Header writes the two headers, EncodeBmp32
 * appends the rows bottom-up with each pixel's bytes reordered, SquareThumbnailBmp stretches
 * first, and SaveBmp32 writes the encoding to a file.
 */
#include "platform/imaging/Bmp.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/imaging/Stretch.h"

namespace imaging {
namespace {

// Both writers append least significant byte first, as BMP stores integers little-endian.
void Put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}
void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string Bmp32Header(int width, int height) {
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const std::uint32_t imageSize = 4 * w * h;  // at most 4 x 8000 x 8000: fits
  std::string out;
  out += "BM";
  // 54 is the 14-byte file header plus the 40-byte information header, the offset of the first
  // row.
  Put32(out, 54 + imageSize);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 54);

  Put32(out, 40);
  Put32(out, w);
  Put32(out, h);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // no compression
  Put32(out, imageSize);
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolutions, colours used, colours important
  return out;
}

std::string EncodeBmp32(const Picture& picture) {
  if (picture.Empty()) throw ImageError("cannot write an empty picture as a bitmap");
  const auto width = static_cast<std::uint32_t>(picture.Width());
  std::string out = Bmp32Header(picture.Width(), picture.Height());
  out.reserve(54 + 4 * static_cast<std::size_t>(width) * picture.Height());
  // The picture's last row is written first because the positive height in the header means
  // bottom-up.
  for (int y = picture.Height() - 1; y >= 0; --y) {
    const std::uint8_t* p = picture.Row(y);
    for (std::uint32_t x = 0; x < width; ++x, p += 4) {
      // The picture holds red, green, blue, alpha; the file wants blue, green, red, alpha.
      out += static_cast<char>(p[2]);
      out += static_cast<char>(p[1]);
      out += static_cast<char>(p[0]);
      out += static_cast<char>(p[3]);
    }
  }
  return out;
}

std::string SquareThumbnailBmp(const Picture& picture, int side) {
  return EncodeBmp32(StretchNearest(picture, side, side));
}

void SaveBmp32(const Picture& picture, const std::filesystem::path& file) {
  const std::string bytes = EncodeBmp32(picture);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // Each step runs only if the one before succeeded, so a failed open, write or close all reach
  // the throw below.
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (!out) throw ImageError("cannot write the bitmap " + file.string() + ": " + std::strerror(errno));
}

}  // namespace imaging
