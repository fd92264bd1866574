// PNG through libpng's simplified reader, which handles every colour type, bit depth, palette,
// transparency chunk and interlacing, and reports errors as text instead of jumping.

#include <png.h>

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

}  // namespace

Picture DecodePng(std::string_view bytes) {
  Reader r;
  // Reads the chunks up to the first image data only: the size is known before any pixel is decoded.
  if (!png_image_begin_read_from_memory(&r.image, bytes.data(), bytes.size())) r.Fail();
  CheckPictureSize(r.image.width, r.image.height, "PNG");
  r.image.format = PNG_FORMAT_RGBA;
  Picture picture(static_cast<int>(r.image.width), static_cast<int>(r.image.height));
  if (!png_image_finish_read(&r.image, nullptr, picture.Row(0), 0, nullptr)) r.Fail();
  return picture;
}

}  // namespace imaging
