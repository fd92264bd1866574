#pragma once
// A decoded picture in memory and the one error type of the imaging layer.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace imaging {

// Uploads larger than this on either side are refused before their pixels are decoded.
inline constexpr int kMaxPictureSide = 8000;

// A picture that cannot be read: not a picture, damaged, of an unsupported kind or too large.
// The message is the decoder's own, prefixed with the format.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Rgba {
  std::uint8_t R = 0, G = 0, B = 0, A = 0;
  bool operator==(const Rgba&) const = default;
};

// Width x Height pixels, 4 bytes each in the order red, green, blue, alpha; rows top to bottom.
// Alpha is straight (not premultiplied); 255 is opaque.
class Picture {
 public:
  Picture() = default;
  // All pixels transparent black. Throws ImageError for a size outside 1..kMaxPictureSide.
  Picture(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  Rgba At(int x, int y) const {
    const std::uint8_t* p = PixelData(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  void Set(int x, int y, Rgba c) {
    std::uint8_t* p = PixelData(x, y);
    p[0] = c.R; p[1] = c.G; p[2] = c.B; p[3] = c.A;
  }
  std::uint8_t* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 4; }
  const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 4; }
  std::uint8_t* PixelData(int x, int y) { return Row(y) + static_cast<std::size_t>(x) * 4; }
  const std::uint8_t* PixelData(int x, int y) const { return Row(y) + static_cast<std::size_t>(x) * 4; }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// The pixel memory that the decodes and drawings running at once may hold together, across all threads.
inline constexpr std::uint64_t kPixelBudgetBytes = 1ull << 30;

// Pixel memory shared by the pictures being made at once: a taker waits while the others leave too little
// room, so that many at once queue rather than exhaust memory.
class PixelBudget {
 public:
  explicit PixelBudget(std::uint64_t limitBytes) : limit_(limitBytes) {}
  PixelBudget(const PixelBudget&) = delete;
  PixelBudget& operator=(const PixelBudget&) = delete;

  // Waits until `bytes` fit beside what is held. Throws ImageError, taking nothing, for more than the limit.
  void Take(std::uint64_t bytes);
  void Give(std::uint64_t bytes);
  std::uint64_t Held() const;
  int Waiting() const;  // takers blocked in Take

 private:
  const std::uint64_t limit_;
  mutable std::mutex lock_;
  std::condition_variable freed_;
  std::uint64_t held_ = 0;
  int waiting_ = 0;
};

// The one budget of the process, of kPixelBudgetBytes.
PixelBudget& SharedPixelBudget();

// Holds the pixel memory of a picture of width x height (4 bytes a pixel) for its scope. Decoders take one
// after the file's data has been checked, before they allocate; drawings before they make their surface.
class PixelReservation {
 public:
  PixelReservation(int width, int height, PixelBudget& budget = SharedPixelBudget());
  ~PixelReservation();
  PixelReservation(const PixelReservation&) = delete;
  PixelReservation& operator=(const PixelReservation&) = delete;

 private:
  PixelBudget& budget_;
  std::uint64_t bytes_;
};

// Throws ImageError unless both sides are 1..kMaxPictureSide. Decoders call it with the size that a
// file's header claims, before they allocate or decode anything, so a small file that claims a huge
// picture costs nothing.
void CheckPictureSize(std::int64_t width, std::int64_t height, std::string_view format);

}  // namespace imaging
