/*
 * Builds test images and encodes them with libpng, libjpeg and giflib directly, so the decoder
 * tests read files made by the real encoders. Blocks and BlockColour give a known six-colour
 * picture, and every writer returns the whole file in memory as a std::string. The JPEG writers
 * share Compressor, which owns the library state and its output buffer. The GIF writer builds one
 * global colour table from every frame's opaque colours before it writes any frame. Near, Str and
 * the little-endian helpers support assertions on decoded pixels and file headers.
 */
#include "TestPictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace imaging::test {

Rgba BlockColour(int x, int y) {
  // Picks the column from the two edges: x = 95 gives 0, x = 96 gives 1, x = 208 gives 2.
  const int column = x < kColumnEdges[0] ? 0 : x < kColumnEdges[1] ? 1 : 2;
  static constexpr Rgba top[] = {kRed, kGreen, kBlue}, bottom[] = {kWhite, kBlack, kYellow};
  return y < kRowEdge ? top[column] : bottom[column];
}

Picture Blocks() {
  Picture p(kBlocksWidth, kBlocksHeight);
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) p.Set(x, y, BlockColour(x, y));
  return p;
}

Picture Make(int width, int height, const std::vector<Rgba>& pixels) {
  Picture p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.Set(x, y, pixels.at(static_cast<std::size_t>(y * width + x)));
  return p;
}

std::string WritePng(const Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(p.Width());
  image.height = static_cast<png_uint_32>(p.Height());
  image.format = PNG_FORMAT_RGBA;
  // The first call, with a null buffer, only reports the needed byte count in `size`. The second
  // call writes into a string of that size. Passing Row(0) as the whole image relies on the rows
  // lying one after another, and a row stride of 0 lets libpng work it out from the width and the
  // RGBA format.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, p.Row(0), 0, nullptr))
    throw std::runtime_error(image.message);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, p.Row(0), 0, nullptr))
    throw std::runtime_error(image.message);
  // Trims the string to the byte count that the second call reports.
  out.resize(size);
  return out;
}

std::string WriteInterlacedPng(const Picture& p) {
  // Uses the low-level writer so that the header can ask for Adam7 interlacing.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  // libpng jumps back here on any error; both structures are destroyed before the exception
  // leaves.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png_write failed");
  }
  // Each output chunk is appended to `out`, which is reached through the io pointer; no flush
  // callback is given.
  png_set_write_fn(
      png, &out,
      [](png_structp w, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(w))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.Width()), static_cast<png_uint_32>(p.Height()), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  // png_write_image takes an array of row pointers. The cast only matches libpng's non-const type,
  // because the rows are only read.
  for (int y = 0; y < p.Height(); ++y) rows.push_back(const_cast<png_bytep>(p.Row(y)));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

// Holds a compressor writing to memory. jpeg_mem_dest allocates and grows `buffer` and sets `size`
// when compression finishes, and the destructor frees both the library state and the buffer, so
// Result must be called before this object goes away.
struct Compressor {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  Compressor() {
    info.err = jpeg_std_error(&err);  // errors exit the test program: the inputs are ours
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
  }
  ~Compressor() {
    jpeg_destroy_compress(&info);
    std::free(buffer);
  }
  std::string Result() const { return std::string(reinterpret_cast<const char*>(buffer), size); }
};

}  // namespace

std::string WriteJpeg(const Picture& p, JpegKind kind) {
  Compressor c;
  c.info.image_width = static_cast<JDIMENSION>(p.Width());
  c.info.image_height = static_cast<JDIMENSION>(p.Height());
  const bool cmyk = kind == JpegKind::CmykAdobe || kind == JpegKind::CmykPlain;
  // Component count and colour space follow the kind: Grey uses 1 and JCS_GRAYSCALE, both CMYK
  // kinds use 4 and JCS_CMYK, and the rest use 3 and RGB.
  c.info.input_components = kind == JpegKind::Grey ? 1 : cmyk ? 4 : 3;
  c.info.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c.info);
  // High quality keeps the colour error small; the thumbnail tests allow a tolerance of 8 for
  // JPEG.
  jpeg_set_quality(&c.info, 95, TRUE);
  if (kind == JpegKind::Progressive) jpeg_simple_progression(&c.info);
  // Without the Adobe marker the ink values below are stored as they are, not inverted.
  if (kind == JpegKind::CmykPlain) c.info.write_Adobe_marker = FALSE;
  jpeg_start_compress(&c.info, TRUE);
  // The row is sized for 4 bytes per pixel, the most any kind uses, and each pixel starts at x *
  // input_components.
  std::vector<unsigned char> row(static_cast<std::size_t>(p.Width()) * 4);
  for (int y = 0; y < p.Height(); ++y) {
    for (int x = 0; x < p.Width(); ++x) {
      const Rgba px = p.At(x, y);
      unsigned char* o = row.data() + static_cast<std::size_t>(x) * c.info.input_components;
      if (kind == JpegKind::Grey) {
        // Grey keeps only the green channel.
        o[0] = px.G;
      } else if (cmyk) {
        // Ink amounts from the colour (K = 255 - max); Adobe's files store them inverted.
        const int k = 255 - std::max({int{px.R}, int{px.G}, int{px.B}});
        const int d = 255 - k;
        // For red (255,0,0): k = 0 and d = 255, so the inks are C 0, M 255, Y 255, K 0, and the
        // Adobe kind stores 255, 0, 0, 255. For black, d = 0, which gives inks 0, 0, 0 and K 255
        // without dividing by zero.
        int ink[4] = {d ? (d - px.R) * 255 / d : 0, d ? (d - px.G) * 255 / d : 0, d ? (d - px.B) * 255 / d : 0, k};
        for (int i = 0; i < 4; ++i) o[i] = static_cast<unsigned char>(kind == JpegKind::CmykAdobe ? 255 - ink[i] : ink[i]);
      } else {
        o[0] = px.R, o[1] = px.G, o[2] = px.B;
      }
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c.info, &r, 1);
  }
  jpeg_finish_compress(&c.info);
  return c.Result();
}

std::string WriteJpegWithScans(int scans) {
  // DC first, then each AC coefficient alone, refined one bit at a time from bit 9 down.
  std::vector<jpeg_scan_info> script;
  script.push_back({1, {0}, 0, 0, 0, 0});
  // Fields are components, component index, Ss, Se, Ah and Al. With scans = 3 the script is the DC
  // scan, then AC 1 at bit 9, then AC 1 refined from bit 9 to bit 8. The full script has 1 + 63 *
  // 10 = 631 scans, and the loops stop as soon as `scans` is reached.
  for (int k = 1; k < 64 && static_cast<int>(script.size()) < scans; ++k) {
    script.push_back({1, {0}, k, k, 0, 9});
    for (int al = 8; al >= 0 && static_cast<int>(script.size()) < scans; --al) script.push_back({1, {0}, k, k, al + 1, al});
  }
  Compressor c;
  c.info.image_width = 8;
  c.info.image_height = 8;
  c.info.input_components = 1;
  c.info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c.info);
  // This is set after jpeg_set_defaults, which resets scan_info. `script` outlives the compression
  // because it lives until the function returns.
  c.info.scan_info = script.data();
  c.info.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&c.info, TRUE);
  // A single 8 x 8 block of uniform grey 100.
  std::vector<unsigned char> row(8, 100);
  for (int y = 0; y < 8; ++y) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c.info, &r, 1);
  }
  jpeg_finish_compress(&c.info);
  return c.Result();
}

namespace {

// giflib output callback: it appends to the string passed to EGifOpen and returns n to report that
// every byte was written.
int AppendToString(GifFileType* gif, const GifByteType* data, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
  return n;
}

void Check(int rc, GifFileType* gif) {
  if (rc == GIF_ERROR) throw std::runtime_error(GifErrorString(gif->Error));
}

}  // namespace

std::string WriteGif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames, bool interlaced) {
  // Index 0 is reserved for transparency; the colours of the first frame follow.
  std::map<std::uint32_t, int> indexOf;
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  // Packs RGB into 24 bits and ignores alpha. Transparent pixels are skipped and later get index
  // 0.
  auto key = [](Rgba c) { return std::uint32_t{c.R} << 16 | std::uint32_t{c.G} << 8 | c.B; };
  for (const GifFrame& f : frames)
    for (int y = 0; y < f.picture.Height(); ++y)
      for (int x = 0; x < f.picture.Width(); ++x) {
        const Rgba c = f.picture.At(x, y);
        if (c.A == 0 || indexOf.count(key(c))) continue;
        // Indexes start at 1, so the 255th distinct colour gets 255, and a 256th throws.
        const int i = static_cast<int>(indexOf.size()) + 1;
        if (i > 255) throw std::runtime_error("too many colours for a GIF");
        indexOf[key(c)] = i;
        map->Colors[i] = {c.R, c.G, c.B};
      }
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendToString, &error);
  if (!gif) throw std::runtime_error(GifErrorString(error));
  // Asks for GIF89, which the graphics control extension written for each frame needs.
  EGifSetGifVersion(gif, true);
  Check(EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map), gif);
  for (const GifFrame& f : frames) {
    // Flag bit 0x01 marks a transparent colour, the delay is 0, and the last byte makes index 0
    // transparent.
    const GifByteType control[4] = {0x01, 0, 0, 0};  // transparent index 0
    Check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control), gif);
    Check(EGifPutImageDesc(gif, f.left, f.top, f.picture.Width(), f.picture.Height(), interlaced, nullptr), gif);
    std::vector<int> order;
    if (interlaced) {
      // GIF interlace passes. For a height of 10 the rows go in the order 0, 8, 4, 2, 6, 1, 3, 5,
      // 7, 9.
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.picture.Height(); y += step[pass]) order.push_back(y);
    } else {
      for (int y = 0; y < f.picture.Height(); ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(f.picture.Width()));
    for (int y : order) {
      for (int x = 0; x < f.picture.Width(); ++x) {
        const Rgba c = f.picture.At(x, y);
        // at() finds every opaque colour, because the first loop added each one.
        line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(c.A == 0 ? 0 : indexOf.at(key(c)));
      }
      Check(EGifPutLine(gif, line.data(), f.picture.Width()), gif);
    }
  }
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) == GIF_ERROR) throw std::runtime_error(GifErrorString(error));
  return out;
}

std::string WriteGif(const Picture& p, bool interlaced) {
  return WriteGif(p.Width(), p.Height(), {GifFrame{p}}, interlaced);
}

bool Near(Rgba a, Rgba b, int t) {
  // Every channel, alpha included, must lie within t. The uint8 fields are promoted to int, so the
  // differences cannot wrap.
  return std::abs(a.R - b.R) <= t && std::abs(a.G - b.G) <= t && std::abs(a.B - b.B) <= t && std::abs(a.A - b.A) <= t;
}

std::string Str(Rgba c) {
  char s[40];
  std::snprintf(s, sizeof s, "(%d,%d,%d,%d)", c.R, c.G, c.B, c.A);
  return s;
}

unsigned U16(const std::string& b, std::size_t at) {
  // Little-endian: bytes 0x36, 0x00 give 54. at() throws if the field runs past the end.
  return static_cast<unsigned char>(b.at(at)) | static_cast<unsigned char>(b.at(at + 1)) << 8;
}
unsigned U32(const std::string& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
// Appends the low byte first, matching U16.
void Put16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

}  // namespace imaging::test
