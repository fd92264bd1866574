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

[[noreturn]] void Fail(const char* text) { throw ImageError(std::string("GIF: ") + text); }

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
  // Some writers give a logical screen smaller than the frame (or none); the frame is what counts.
  const std::int64_t width = std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
  const std::int64_t height = std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
  CheckPictureSize(width, height, "GIF");
  const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!colours || !colours->Colors) Fail("the picture has no colour table");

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
