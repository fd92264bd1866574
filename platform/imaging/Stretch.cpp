/*
 * Scales a picture to a new size by copying, for each target pixel, the source pixel under its
 * centre, with column indices computed once and reused for every row.
 */
#include "platform/imaging/Stretch.h"

#include <cstring>
#include <vector>

namespace imaging {

Picture StretchNearest(const Picture& source, int width, int height) {
  if (source.Empty()) throw ImageError("cannot stretch an empty picture");
  Picture target(width, height);
  // Centre of target pixel i is (i + 0.5) * sourceSize / targetSize; in integers it never reaches
  // sourceSize.
  auto map = [](int i, int from, int to) {
    // Example: 3 source columns onto 2 gives (1*3)/4 = 0 and (3*3)/4 = 2, skipping column 1.
    return static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * from / (2 * static_cast<std::int64_t>(to)));
  };
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = map(x, source.Width(), width);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = source.Row(map(y, source.Height(), height));
    std::uint8_t* out = target.Row(y);
    for (int x = 0; x < width; ++x)
      std::memcpy(out + 4 * static_cast<std::size_t>(x), in + 4 * static_cast<std::size_t>(columns[static_cast<std::size_t>(x)]), 4);
  }
  return target;
}

}  // namespace imaging
