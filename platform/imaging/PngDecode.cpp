// PNG through libpng's simplified reader, which handles every colour type, bit depth, palette,
// transparency chunk and interlacing, and reports errors as text instead of jumping.

#include <png.h>
#include <zlib.h>

#include "platform/imaging/Decode.h"

namespace imaging {
namespace {

struct Reader {
  png_image image{};
  Reader() { image.version = PNG_IMAGE_VERSION; }
  ~Reader() { png_image_free(&image); }
  [[noreturn]] void Fail() const {
    throw ImageError(std::string("PNG: ") + (image.message[0] ? image.message : "cannot read the file"));
  }
};

std::uint32_t Be32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3]));
}

// The bytes of filtered rows that the header's size, colour type, depth and interlacing call for.
std::uint64_t RowBytesNeeded(std::uint32_t width, std::uint32_t height, int bitsPerPixel, bool interlaced) {
  auto rows = [&](std::uint64_t w, std::uint64_t h) {
    return w == 0 || h == 0 ? 0 : h * ((w * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8 + 1);
  };
  if (!interlaced) return rows(width, height);
  static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};  // x, y, step x, step y
  std::uint64_t total = 0;
  for (const auto& p : kPass) {
    const std::uint64_t w = width > static_cast<std::uint32_t>(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
    const std::uint64_t h = height > static_cast<std::uint32_t>(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
    total += rows(w, h);
  }
  return total;
}

// Inflates the image data without keeping it: a file whose data gives fewer bytes than its rows need is
// refused before the picture is allocated. Anything unusual is left to libpng's own checks.
void CheckImageDataLength(std::string_view b) {
  if (b.size() < 33 || b.substr(12, 4) != "IHDR") return;
  const std::uint32_t width = Be32(b, 16), height = Be32(b, 20);
  const int depth = static_cast<std::uint8_t>(b[24]), colourType = static_cast<std::uint8_t>(b[25]);
  const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
  const std::uint64_t need = RowBytesNeeded(width, height, depth * channels, b[28] != 0);

  z_stream z{};
  if (inflateInit(&z) != Z_OK) return;
  struct End { z_stream& z; ~End() { inflateEnd(&z); } } end{z};
  std::uint64_t got = 0;
  unsigned char scratch[65536];
  int status = Z_OK;
  for (std::size_t at = 8; at + 12 <= b.size() && got < need && status == Z_OK;) {
    const std::uint32_t length = Be32(b, at);
    if (length > b.size() - at - 12) break;
    if (b.substr(at + 4, 4) == "IDAT") {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(b.data() + at + 8));
      z.avail_in = length;
      while (z.avail_in > 0 && got < need && status == Z_OK) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        status = inflate(&z, Z_NO_FLUSH);
        got += sizeof scratch - z.avail_out;
        if (status == Z_BUF_ERROR) status = Z_OK;  // no progress for want of input: the next chunk
        if (z.avail_out == sizeof scratch && z.avail_in > 0 && status == Z_OK) break;
      }
    }
    at += 12 + length;
  }
  if (got < need) throw ImageError("PNG: the image data is too short for " + std::to_string(width) + " x " +
                                   std::to_string(height) + " pixels");
}

}  // namespace

Picture DecodePng(std::string_view bytes) {
  Reader r;
  // Reads the chunks up to the first image data only: the size is known before any pixel is decoded.
  if (!png_image_begin_read_from_memory(&r.image, bytes.data(), bytes.size())) r.Fail();
  CheckPictureSize(r.image.width, r.image.height, "PNG");
  CheckImageDataLength(bytes);
  r.image.format = PNG_FORMAT_RGBA;
  const PixelReservation memory(static_cast<int>(r.image.width), static_cast<int>(r.image.height));
  Picture picture(static_cast<int>(r.image.width), static_cast<int>(r.image.height));
  if (!png_image_finish_read(&r.image, nullptr, picture.Row(0), 0, nullptr)) r.Fail();
  return picture;
}

}  // namespace imaging
