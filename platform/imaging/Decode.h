#pragma once
// Reading uploaded pictures from their bytes.

#include <string_view>

#include "platform/imaging/Picture.h"

namespace imaging {

enum class PictureFormat { Unknown, Bmp, Jpeg, Png, Gif };

// The format by the file's leading bytes (its signature), not by its name.
PictureFormat SniffFormat(std::string_view bytes);

// Decodes a BMP, JPEG, PNG or GIF file (a GIF's first frame) into RGBA.
// Throws ImageError with the decoder's message for anything it cannot read, and for a picture
// larger than kMaxPictureSide on either side, which is refused before its pixels are decoded.
Picture DecodePicture(std::string_view bytes);

// The single decoders behind DecodePicture; each expects its own format.
Picture DecodeJpeg(std::string_view bytes);  // grey, YCbCr, RGB, CMYK and YCCK (Adobe inverted or not)
Picture DecodePng(std::string_view bytes);   // every PNG kind, alpha kept
Picture DecodeGif(std::string_view bytes);   // first frame on the logical screen; transparent index kept
Picture DecodeBmp(std::string_view bytes);   // 1/4/8-bit palette, RLE4/RLE8, 16/24/32-bit, bit fields

}  // namespace imaging
