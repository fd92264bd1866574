#include "platform/imaging/Picture.h"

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

}  // namespace imaging
