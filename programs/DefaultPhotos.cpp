// Draws the default pictures that stand in for a worker without a photo: a head-and-shoulders silhouette on a
// light background, grey for an unknown sex, blue for men, rose for women, 64 and 128 pixels square.
//   kr_default_photos <folder>
#include <filesystem>
#include <iostream>

#include "platform/imaging/Bmp.h"
#include "platform/imaging/Picture.h"

namespace {

imaging::Picture Silhouette(int side, imaging::Rgba figure) {
  imaging::Picture p(side, side);
  const imaging::Rgba background{236, 239, 242, 255};
  const double s = side;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const double fx = (x + 0.5) / s, fy = (y + 0.5) / s;
      const double hx = (fx - 0.5) / 0.19, hy = (fy - 0.38) / 0.21;        // head
      const double bx = (fx - 0.5) / 0.36, by = (fy - 1.02) / 0.36;        // shoulders
      const bool inside = hx * hx + hy * hy <= 1.0 || (by * by + bx * bx <= 1.0 && fy > 0.66);
      p.Set(x, y, inside ? figure : background);
    }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kr_default_photos <folder>\n";
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    const struct {
      const char* prefix;
      imaging::Rgba color;
    } kinds[] = {{"NA-", {150, 156, 163, 255}}, {"Male-", {86, 128, 190, 255}}, {"Female-", {201, 110, 146, 255}}};
    for (const auto& kind : kinds)
      for (int side : {64, 128})
        imaging::SaveBmp32(Silhouette(side, kind.color), folder / (kind.prefix + std::to_string(side) + ".bmp"));
  } catch (const std::exception& e) {
    std::cerr << "kr_default_photos: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
