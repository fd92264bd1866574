#pragma once

#include "platform/imaging/Picture.h"

namespace imaging {

// The whole of `source` stretched to width x height with nearest-neighbour sampling; the aspect
// ratio is not kept. Each target pixel takes the source pixel under its centre.
Picture StretchNearest(const Picture& source, int width, int height);

}  // namespace imaging
