/*
 * Chooses a decoder by the signature at the start of the bytes and passes it the whole buffer;
 * bytes matching none are refused, with a separate message for an empty buffer.
 */
#include "platform/imaging/Decode.h"

namespace imaging {

PictureFormat SniffFormat(std::string_view b) {
  if (b.starts_with("\xFF\xD8\xFF")) return PictureFormat::Jpeg;
  if (b.starts_with("\x89PNG\r\n\x1A\n")) return PictureFormat::Png;
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return PictureFormat::Gif;
  // Two bytes only, so any buffer starting with them reaches the BMP decoder.
  if (b.starts_with("BM")) return PictureFormat::Bmp;
  return PictureFormat::Unknown;
}

Picture DecodePicture(std::string_view bytes) {
  switch (SniffFormat(bytes)) {
    case PictureFormat::Jpeg: return DecodeJpeg(bytes);
    case PictureFormat::Png: return DecodePng(bytes);
    case PictureFormat::Gif: return DecodeGif(bytes);
    case PictureFormat::Bmp: return DecodeBmp(bytes);
    case PictureFormat::Unknown: break;
  }
  throw ImageError(bytes.empty() ? "the picture file is empty"
                                 : "the file is not a BMP, JPEG, PNG or GIF picture");
}

}  // namespace imaging
