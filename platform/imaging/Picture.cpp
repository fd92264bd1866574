/*
 * Checks picture sizes, builds zeroed RGBA pictures, and meters pixel memory through a
 * mutex-guarded budget whose takers block on a condition variable until enough is given back; a
 * reservation takes its bytes on construction and gives them back on destruction.
 */
#include "platform/imaging/Picture.h"

#include <algorithm>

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

void PixelBudget::Take(std::uint64_t bytes) {
  // Refused before waiting, since held bytes can never drop below zero and such a taker would wait
  // forever.
  if (bytes > limit_)
    throw ImageError("a picture of " + std::to_string(bytes >> 20) + " MB is more than the " +
                     std::to_string(limit_ >> 20) + " MB that pictures may hold at once");
  std::unique_lock l(lock_);
  ++waiting_;
  freed_.wait(l, [&] { return held_ + bytes <= limit_; });
  --waiting_;
  held_ += bytes;
}

void PixelBudget::Give(std::uint64_t bytes) {
  {
    std::lock_guard g(lock_);
    held_ -= bytes;
  }
  // Every waiter re-checks, since one release may make room for several.
  freed_.notify_all();
}

std::uint64_t PixelBudget::Held() const {
  std::lock_guard g(lock_);
  return held_;
}

int PixelBudget::Waiting() const {
  std::lock_guard g(lock_);
  return waiting_;
}

PixelBudget& SharedPixelBudget() {
  static PixelBudget budget(kPixelBudgetBytes);
  return budget;
}

PixelReservation::PixelReservation(int width, int height, PixelBudget& budget)
    : budget_(budget),
      bytes_(static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0)) * 4) {
  budget_.Take(bytes_);
}

PixelReservation::~PixelReservation() { budget_.Give(bytes_); }

}  // namespace imaging
