// Windows bitmaps, read by hand: every offset and length in the headers is checked against the
// file before it is used, since the headers of an uploaded file can say anything.

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "platform/imaging/Decode.h"

namespace imaging {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

[[noreturn]] void Fail(const std::string& text) { throw ImageError("BMP: " + text); }

class Bytes {
 public:
  explicit Bytes(std::string_view b) : b_(b) {}
  std::size_t Size() const { return b_.size(); }
  std::uint8_t U8(std::size_t at) const {
    Need(at, 1);
    return static_cast<std::uint8_t>(b_[at]);
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return static_cast<std::uint16_t>(Raw(at) | Raw(at + 1) << 8);
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return Raw(at) | Raw(at + 1) << 8 | Raw(at + 2) << 16 | Raw(at + 3) << 24;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  // Unchecked: for pixel loops whose extent was checked once.
  std::uint32_t Raw(std::size_t at) const { return static_cast<std::uint8_t>(b_[at]); }

 private:
  void Need(std::size_t at, std::size_t n) const {
    if (at > b_.size() || b_.size() - at < n) Fail("the file is truncated");
  }
  std::string_view b_;
};

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;  // the largest value after shifting; 0 when the channel is absent

  static Channel Of(std::uint32_t mask) {
    Channel c;
    if (mask == 0) return c;
    c.mask = mask;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    if ((c.max & (c.max + 1)) != 0) Fail("a colour mask is not one run of bits");
    return c;
  }
  std::uint8_t Get(std::uint32_t pixel, std::uint8_t absent) const {
    if (max == 0) return absent;
    const std::uint64_t v = (pixel & mask) >> shift;
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
  }
};

struct Header {
  std::int64_t width = 0, height = 0;  // height as stored: positive means bottom-up
  int bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t coloursUsed = 0;
  std::size_t paletteAt = 0;
  int paletteEntrySize = 4;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  bool haveMasks = false;
};

Header ReadHeader(const Bytes& in) {
  Header h;
  const std::uint32_t infoSize = in.U32(14);
  constexpr std::size_t kInfoAt = 14;
  if (infoSize == 12) {  // the old OS/2 and Windows 2 header: 16-bit sizes, 3-byte palette entries
    h.width = in.U16(kInfoAt + 4);
    h.height = in.U16(kInfoAt + 6);
    h.bitCount = in.U16(kInfoAt + 10);
    h.paletteEntrySize = 3;
    h.paletteAt = kInfoAt + 12;
    return h;
  }
  if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124)
    Fail("unsupported header of " + std::to_string(infoSize) + " bytes");
  h.width = in.I32(kInfoAt + 4);
  h.height = in.I32(kInfoAt + 8);
  h.bitCount = in.U16(kInfoAt + 14);
  h.compression = in.U32(kInfoAt + 16);
  h.coloursUsed = in.U32(kInfoAt + 32);
  h.paletteAt = kInfoAt + infoSize;
  if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
    // The masks are part of the larger headers; after the 40-byte one they follow it.
    const std::size_t count = h.compression == kAlphaBitFields || infoSize >= 56 ? 4 : 3;
    const std::size_t at = kInfoAt + 40;
    for (std::size_t i = 0; i < count; ++i) h.masks[i] = in.U32(at + 4 * i);
    h.haveMasks = true;
    if (infoSize == 40) h.paletteAt += 4 * count;
  }
  return h;
}

class Decoder {
 public:
  Decoder(const Bytes& in, const Header& h, std::size_t pixelsAt)
      : in_(in), h_(h), at_(pixelsAt), topDown_(h.height < 0) {}

  Picture Run() {
    const int width = static_cast<int>(h_.width);
    const int height = static_cast<int>(topDown_ ? -h_.height : h_.height);
    CheckPixelKind();
    ReadPalette();
    const bool rle = h_.compression == kRle8 || h_.compression == kRle4;
    if (!rle) CheckRowsPresent(width, height);
    const PixelReservation memory(width, height);
    picture_ = Picture(width, height);
    if (h_.compression == kRle8 || h_.compression == kRle4)
      DecodeRle();
    else
      DecodeRows();
    return std::move(picture_);
  }

 private:
  void CheckPixelKind() const {
    const int b = h_.bitCount;
    switch (h_.compression) {
      case kRgb:
        if (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32) return;
        break;
      case kRle8:
        if (b == 8) return;
        break;
      case kRle4:
        if (b == 4) return;
        break;
      case kBitFields:
      case kAlphaBitFields:
        if (b == 16 || b == 32) return;
        break;
      default:
        Fail("unsupported compression " + std::to_string(h_.compression));
    }
    Fail(std::to_string(b) + " bits per pixel with compression " + std::to_string(h_.compression));
  }

  void ReadPalette() {
    if (h_.bitCount > 8) return;
    const std::size_t full = std::size_t{1} << h_.bitCount;
    std::size_t count = h_.coloursUsed == 0 ? full : std::min<std::size_t>(h_.coloursUsed, full);
    // A palette that runs into the pixels is cut there; indices past it are black.
    const std::size_t room = at_ > h_.paletteAt ? (at_ - h_.paletteAt) / h_.paletteEntrySize : 0;
    count = std::min(count, room);
    palette_.assign(full, Rgba{0, 0, 0, 255});
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t e = h_.paletteAt + i * h_.paletteEntrySize;
      palette_[i] = {in_.U8(e + 2), in_.U8(e + 1), in_.U8(e), 255};
    }
  }

  int PictureRow(int storedRow) const { return topDown_ ? storedRow : picture_.Height() - 1 - storedRow; }

  // Uncompressed rows have a known length: a file too short for them is refused before any allocation.
  void CheckRowsPresent(int width, int height) const {
    const std::uint64_t used = (static_cast<std::uint64_t>(width) * h_.bitCount + 7) / 8;
    // The last row's padding may be missing; its pixels may not.
    if (at_ > in_.Size() || (in_.Size() - at_) < Stride(width) * (height - 1) + used) Fail("the pixel data is truncated");
  }
  std::uint64_t Stride(int width) const { return (static_cast<std::uint64_t>(width) * h_.bitCount + 31) / 32 * 4; }

  void DecodeRows() {
    const int width = picture_.Width(), height = picture_.Height(), bits = h_.bitCount;
    const std::uint64_t stride = Stride(width);

    std::array<Channel, 4> ch;
    if (bits == 16 || bits == 32) {
      std::array<std::uint32_t, 4> masks = h_.masks;
      if (!h_.haveMasks)
        masks = bits == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                           : std::array<std::uint32_t, 4>{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
      for (int i = 0; i < 4; ++i) ch[i] = Channel::Of(masks[i]);
    }
    for (int r = 0; r < height; ++r) {
      const std::size_t row = at_ + static_cast<std::size_t>(stride) * r;
      std::uint8_t* out = picture_.Row(PictureRow(r));
      for (int x = 0; x < width; ++x, out += 4) {
        Rgba c;
        switch (bits) {
          case 1: case 4: case 8: {
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            const unsigned index = (in_.Raw(row + bit / 8) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            c = palette_[index];
            break;
          }
          case 24: {
            const std::size_t p = row + static_cast<std::size_t>(x) * 3;
            c = {static_cast<std::uint8_t>(in_.Raw(p + 2)), static_cast<std::uint8_t>(in_.Raw(p + 1)),
                 static_cast<std::uint8_t>(in_.Raw(p)), 255};
            break;
          }
          default: {
            const std::size_t p = row + static_cast<std::size_t>(x) * (bits / 8);
            std::uint32_t v = in_.Raw(p) | in_.Raw(p + 1) << 8;
            if (bits == 32) v |= in_.Raw(p + 2) << 16 | in_.Raw(p + 3) << 24;
            c = {ch[0].Get(v, 0), ch[1].Get(v, 0), ch[2].Get(v, 0), ch[3].Get(v, 255)};
            if (bits == 32 && !h_.haveMasks) c.A = static_cast<std::uint8_t>(v >> 24);
          }
        }
        out[0] = c.R, out[1] = c.G, out[2] = c.B, out[3] = c.A;
      }
    }
    // The fourth byte of a plain 32-bit pixel is officially unused; many writers leave it zero.
    // Alpha is taken from it only when some pixel sets it.
    if (bits == 32 && !h_.haveMasks && !AnyAlpha()) SetOpaque();
  }

  bool AnyAlpha() const {
    for (int y = 0; y < picture_.Height(); ++y)
      for (int x = 0; x < picture_.Width(); ++x)
        if (picture_.PixelData(x, y)[3] != 0) return true;
    return false;
  }
  void SetOpaque() {
    for (int y = 0; y < picture_.Height(); ++y)
      for (int x = 0; x < picture_.Width(); ++x) picture_.PixelData(x, y)[3] = 255;
  }

  // Run-length data: pairs of (count, value) and escapes for end of line, end of picture, a jump
  // and runs of literal pixels. Pixels it never reaches stay transparent; writes outside the
  // picture are dropped; data that ends early ends the picture.
  void DecodeRle() {
    if (topDown_) Fail("compressed rows must be stored bottom-up");
    const bool four = h_.compression == kRle4;
    const std::size_t end = in_.Size();
    std::size_t p = at_;
    std::int64_t x = 0, y = 0;  // y counts stored rows, from the bottom
    const int width = picture_.Width(), height = picture_.Height();
    auto put = [&](unsigned index) {
      if (x < width && y < height) picture_.Set(static_cast<int>(x), PictureRow(static_cast<int>(y)), palette_[index]);
      ++x;
    };
    while (p + 2 <= end && y < height) {
      const unsigned count = in_.Raw(p), value = in_.Raw(p + 1);
      p += 2;
      if (count > 0) {
        for (unsigned i = 0; i < count && x < width; ++i)
          put(four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
        continue;
      }
      if (value == 0) {  // end of line
        x = 0, ++y;
      } else if (value == 1) {  // end of picture
        break;
      } else if (value == 2) {  // jump right and up
        if (p + 2 > end) break;
        x += in_.Raw(p), y += in_.Raw(p + 1);
        p += 2;
      } else {  // `value` literal pixels, padded to a 16-bit boundary
        const std::size_t bytes = four ? (value + 1) / 2 : value;
        if (p + bytes > end) break;
        for (unsigned i = 0; i < value; ++i) {
          const unsigned b = in_.Raw(p + (four ? i / 2 : i));
          put(four ? (i % 2 == 0 ? b >> 4 : b & 0x0F) : b);
        }
        p += bytes + (bytes & 1);
      }
    }
  }

  const Bytes& in_;
  const Header& h_;
  std::size_t at_;
  bool topDown_;
  std::vector<Rgba> palette_;
  Picture picture_;
};

}  // namespace

Picture DecodeBmp(std::string_view bytes) {
  const Bytes in(bytes);
  if (in.Size() < 2 || in.U16(0) != 0x4D42) Fail("the file is not a bitmap");
  const std::uint32_t pixelsAt = in.U32(10);
  const Header h = ReadHeader(in);
  CheckPictureSize(h.width, h.height < 0 ? -h.height : h.height, "BMP");
  if (pixelsAt < h.paletteAt || pixelsAt >= in.Size())
    Fail("the pixel data offset " + std::to_string(pixelsAt) + " is not in the file after the headers");
  return Decoder(in, h, pixelsAt).Run();
}

}  // namespace imaging
