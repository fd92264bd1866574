#pragma once
// Pictures made in the tests with the real encoders, and small helpers to compare them.

#include <string>
#include <vector>

#include "platform/imaging/Picture.h"

namespace imaging::test {

inline constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kYellow{255, 255, 0, 255};

// 300 x 100 in six solid blocks: columns split at x = 96 and 208, rows at y = 48 (edges on JPEG's
// 16-pixel blocks, so a JPEG keeps the blocks solid). Top: red, green, blue; bottom: white, black,
// yellow. Different top and bottom rows show the row order.
inline constexpr int kBlocksWidth = 300, kBlocksHeight = 100;
inline constexpr int kColumnEdges[] = {96, 208}, kRowEdge = 48;
Rgba BlockColour(int x, int y);
Picture Blocks();

// Picture of the given pixels (rows top to bottom).
Picture Make(int width, int height, const std::vector<Rgba>& pixels);

std::string WritePng(const Picture& p);
std::string WriteInterlacedPng(const Picture& p);  // Adam7

enum class JpegKind { Rgb, Progressive, Grey, CmykAdobe, CmykPlain };
std::string WriteJpeg(const Picture& p, JpegKind kind = JpegKind::Rgb);
// A progressive greyscale JPEG whose scan script has `scans` scans (at most 631).
std::string WriteJpegWithScans(int scans);

struct GifFrame {
  Picture picture;  // a pixel with alpha 0 is the transparent index
  int left = 0, top = 0;
};
// The first frame's colours make the global table (at most 255 colours).
std::string WriteGif(int screenWidth, int screenHeight, const std::vector<GifFrame>& frames, bool interlaced = false);
std::string WriteGif(const Picture& p, bool interlaced = false);

bool Near(Rgba a, Rgba b, int tolerance);
std::string Str(Rgba c);

// Little-endian fields of a file.
unsigned U16(const std::string& b, std::size_t at);
unsigned U32(const std::string& b, std::size_t at);
void Put16(std::string& b, unsigned v);
void Put32(std::string& b, unsigned v);

}  // namespace imaging::test
