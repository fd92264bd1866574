#include "platform/imaging/Picture.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace imaging {

void CheckPictureSize(std::int64_t width, std::int64_t height, std::string_view format) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0)
    throw ImageError(std::string(format) + ": the picture has no pixels (" + size + ")");
  if (width > kMaxPictureSide || height > kMaxPictureSide)
    throw ImageError(std::string(format) + ": a picture of " + size + " pixels is larger than " +
                     std::to_string(kMaxPictureSide) + " x " + std::to_string(kMaxPictureSide));
}

Picture::Picture(int width, int height) {
  CheckPictureSize(width, height, "picture");
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

namespace {

struct PixelBudget {
  std::mutex lock;
  std::condition_variable freed;
  std::uint64_t held = 0;
};

PixelBudget& Budget() {
  static PixelBudget budget;
  return budget;
}

}  // namespace

PixelReservation::PixelReservation(int width, int height)
    : bytes_(static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0)) * 4) {
  PixelBudget& b = Budget();
  std::unique_lock l(b.lock);
  // One picture larger than the whole budget still runs, alone.
  b.freed.wait(l, [&] { return b.held == 0 || b.held + bytes_ <= kPixelBudgetBytes; });
  b.held += bytes_;
}

PixelReservation::~PixelReservation() {
  PixelBudget& b = Budget();
  {
    std::lock_guard g(b.lock);
    b.held -= bytes_;
  }
  b.freed.notify_all();
}

}  // namespace imaging
