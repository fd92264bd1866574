#pragma once
// Writing 32-bit Windows bitmaps: the stored form of worker photo thumbnails.

#include <filesystem>
#include <string>

#include "platform/imaging/Picture.h"

namespace imaging {

// A whole BMP file: a 14-byte file header ("BM", file size, offset 54), a 40-byte information
// header (positive height, so rows bottom-up; 1 plane; 32 bits per pixel; no compression; image
// size 4 x width x height; resolutions and colour counts 0), then the rows from the bottom up,
// each pixel blue, green, red, alpha. All integers little-endian.
std::string EncodeBmp32(const Picture& picture);

// The 54 bytes of headers of EncodeBmp32 for a picture of width x height (1..kMaxPictureSide each), for
// writers that put the rows after it themselves.
std::string Bmp32Header(int width, int height);

// The picture stretched to side x side (nearest neighbour) as a BMP file of EncodeBmp32.
std::string SquareThumbnailBmp(const Picture& picture, int side);

// Writes EncodeBmp32 of `picture` to `file`; throws ImageError naming the file when it cannot.
void SaveBmp32(const Picture& picture, const std::filesystem::path& file);

}  // namespace imaging
