// GIF through giflib's record-level reader: only the first frame is read, so an animation with a
// thousand frames costs no more than its first.

#include <algorithm>
#include <cstring>
#include <vector>

#include <gif_lib.h>

#include "platform/imaging/Decode.h"

namespace imaging {
namespace {

struct Source {
  std::string_view bytes;
  std::size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int want) {
  auto* src = static_cast<Source*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(want, 0)),
                                              src->bytes.size() - src->pos);
  std::memcpy(out, src->bytes.data() + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

[[noreturn]] void Fail(int code) {
  const char* text = GifErrorString(code);
  throw ImageError(std::string("GIF: ") + (text ? text : "cannot read the file"));
}

[[noreturn]] void Fail(const std::string& text) { throw ImageError("GIF: " + text); }

// The most pixels that `codeBytes` bytes of LZW codes can give: each code after a clear gives at most one pixel
// more than the one before it, and no code more than the 4096 entries of the table.
std::uint64_t MostLzwPixels(std::uint64_t codeBytes, int minCodeSize) {
  const std::uint64_t codes = codeBytes * 8 / static_cast<std::uint64_t>(std::clamp(minCodeSize, 1, 11) + 1);
  constexpr std::uint64_t kTable = 4096;
  if (codes <= kTable) return codes * (codes + 1) / 2;
  return kTable * (kTable + 1) / 2 + (codes - kTable) * kTable;
}

// The bytes of the image data that follows at `pos`: its code size, then sub-blocks up to an empty one.
std::uint64_t CodeBytesAt(std::string_view bytes, std::size_t pos) {
  std::uint64_t total = 0;
  while (pos < bytes.size()) {
    const std::size_t n = static_cast<std::uint8_t>(bytes[pos]);
    if (n == 0) break;
    total += std::min(n, bytes.size() - pos - 1);
    pos += 1 + n;
  }
  return total;
}

struct File {
  GifFileType* gif = nullptr;
  ~File() {
    if (gif) DGifCloseFile(gif, nullptr);
  }
};

}  // namespace

Picture DecodeGif(std::string_view bytes) {
  Source src{bytes};
  File f;
  int error = 0;
  f.gif = DGifOpen(&src, ReadFromMemory, &error);
  if (!f.gif) Fail(error);
  GifFileType* gif = f.gif;

  int transparent = -1;  // from the graphic control extension before the frame
  for (bool haveFrame = false; !haveFrame;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) Fail(gif->Error);
    switch (type) {
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) Fail(gif->Error);
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
          transparent = (block[1] & 0x01) ? block[4] : -1;
        while (block) {
          if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) Fail(gif->Error);
        }
        break;
      }
      case IMAGE_DESC_RECORD_TYPE:
        if (DGifGetImageDesc(gif) == GIF_ERROR) Fail(gif->Error);
        haveFrame = true;
        break;
      case TERMINATE_RECORD_TYPE:
        Fail("the file holds no picture");
      default:
        Fail(D_GIF_ERR_WRONG_RECORD);
    }
  }

  const GifImageDesc& frame = gif->Image;
  CheckPictureSize(frame.Width, frame.Height, "GIF");
  // giflib has read the frame's header and the code size byte, nothing of its data: the frame's data must be
  // long enough for the frame before the picture is allocated.
  if (src.pos == 0 || src.pos > bytes.size()) Fail("the frame has no data");
  const int minCodeSize = static_cast<std::uint8_t>(bytes[src.pos - 1]);
  if (static_cast<std::uint64_t>(frame.Width) * static_cast<std::uint64_t>(frame.Height) >
      MostLzwPixels(CodeBytesAt(bytes, src.pos), minCodeSize))
    Fail("the frame's data is too short for " + std::to_string(frame.Width) + " x " + std::to_string(frame.Height) +
         " pixels");
  // Some writers give a logical screen smaller than the frame (or none); the frame is what counts.
  const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  CheckPictureSize(width, height, "GIF");
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours || !colours->Colors) Fail("the picture has no colour table");

  const PixelReservation memory(static_cast<int>(width), static_cast<int>(height));
  Picture picture(static_cast<int>(width), static_cast<int>(height));
  std::vector<GifByteType> line(static_cast<std::size_t>(frame.Width));
  auto paintRow = [&](int row) {
    if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) Fail(gif->Error);
    for (int x = 0; x < frame.Width; ++x) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent) continue;  // stays transparent
      Rgba c{0, 0, 0, 255};  // an index past the table is black
      if (index < colours->ColorCount) {
        const GifColorType& g = colours->Colors[index];
        c = {g.Red, g.Green, g.Blue, 255};
      }
      picture.Set(frame.Left + x, frame.Top + row, c);
    }
  };
  if (frame.Interlace) {
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) paintRow(row);
  } else {
    for (int row = 0; row < frame.Height; ++row) paintRow(row);
  }
  return picture;
}

}  // namespace imaging
