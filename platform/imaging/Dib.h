#pragma once
// Device-independent bitmaps as word processors store them: bare (a DIB, the BMP file without its 14-byte file
// header) or inside a Windows metafile, plain or enhanced.

#include <optional>
#include <string>
#include <string_view>

namespace imaging {

// The BMP file of a bare DIB: the file header put in front, its pixel offset after the information header and
// the colour table that header declares. The DIB itself is not checked here; DecodeBmp checks the result.
std::string DibToBmpFile(std::string_view dib);

// The DIB of a metafile (WMF, without the placeable header or with it) whose only drawing is one copy of a DIB
// (StretchDIBits, DIBStretchBlt or DIBBitBlt with a bitmap) among records that only set up the device context;
// std::nullopt for any other metafile, a damaged one among them.
std::optional<std::string> WmfOnlyDib(std::string_view wmf);

// The same for an enhanced metafile (EMF) whose only drawing is one StretchDIBits record.
std::optional<std::string> EmfOnlyDib(std::string_view emf);

}  // namespace imaging
