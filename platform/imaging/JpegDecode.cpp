// JPEG through libjpeg-turbo. libjpeg reports fatal errors through a callback that must not return;
// it jumps back here with longjmp, so the frame that calls setjmp holds only trivially destructible
// locals and everything with a destructor lives in the caller.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>

#include <jpeglib.h>

#include "platform/imaging/Decode.h"

namespace imaging {
namespace {

// A progressive file can hold thousands of tiny scans, each a full pass over the coefficients:
// a few kilobytes that keep a thread busy for minutes. Real encoders write about ten.
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so the library's pointer to it is a pointer to the whole
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnFatalError(j_common_ptr c) {
  auto* err = reinterpret_cast<ErrorManager*>(c->err);
  (*c->err->format_message)(c, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (a truncated stream, a bad marker) are not printed: the picture decodes as far as it can.
void OnOutputMessage(j_common_ptr) {}

void OnProgress(j_common_ptr c) {
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(c->err);
    std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
    std::longjmp(err->jump, 1);
  }
}

struct Decompressor {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  jpeg_progress_mgr progress{};
  std::optional<PixelReservation> memory;  // here, not in the frame that a libjpeg error jumps back to
  bool created = false;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

std::uint8_t Mul255(unsigned a, unsigned b) { return static_cast<std::uint8_t>((a * b + 127) / 255); }

// Adobe's encoders store CMYK inverted (0 = full ink) and mark the file with their APP14 segment;
// files without the marker carry plain ink values.
void CmykRowToRgba(std::uint8_t* row, int width, bool inverted) {
  for (int x = 0; x < width; ++x) {
    std::uint8_t* p = row + x * 4;
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    p[0] = Mul255(c, k);
    p[1] = Mul255(m, k);
    p[2] = Mul255(y, k);
    p[3] = 255;
  }
}

// Returns false after a libjpeg error (the message is in d.err.message).
bool Run(Decompressor& d, std::string_view bytes, Picture& picture) {
  jpeg_decompress_struct& info = d.info;
  info.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = OnFatalError;
  d.err.pub.output_message = OnOutputMessage;
  if (setjmp(d.err.jump)) return false;

  jpeg_create_decompress(&info);
  d.created = true;
  d.progress.progress_monitor = OnProgress;
  info.progress = &d.progress;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  CheckPictureSize(info.image_width, info.image_height, "JPEG");

  bool cmyk = false;
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = JCS_EXT_RGBA;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      info.out_color_space = JCS_CMYK;  // the library turns YCCK into CMYK; the rest is ours
      cmyk = true;
      break;
    default:
      std::snprintf(d.err.message, sizeof d.err.message, "unsupported colour space with %d components",
                    info.num_components);
      return false;
  }
  jpeg_start_decompress(&info);
  // Nothing before the decode tells how much picture the data holds: the budget bounds what runs at once.
  d.memory.emplace(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  picture = Picture(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.Row(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
    if (cmyk) CmykRowToRgba(row, picture.Width(), info.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

Picture DecodeJpeg(std::string_view bytes) {
  Decompressor d;
  Picture picture;
  if (!Run(d, bytes, picture)) throw ImageError(std::string("JPEG: ") + d.err.message);
  return picture;
}

}  // namespace imaging
