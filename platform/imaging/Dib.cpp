#include "platform/imaging/Dib.h"

#include <algorithm>
#include <cstdint>

namespace imaging {
namespace {

std::uint32_t U32(std::string_view b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Records that set up the device context and draw nothing themselves.
bool SetsUpOnly(std::uint16_t function) {
  switch (function) {
    case 0x001E:  // SaveDC
    case 0x0127:  // RestoreDC
    case 0x0102:  // SetBkMode
    case 0x0103:  // SetMapMode
    case 0x0104:  // SetROP2
    case 0x0106:  // SetPolyFillMode
    case 0x0107:  // SetStretchBltMode
    case 0x0201:  // SetBkColor
    case 0x0209:  // SetTextColor
    case 0x020B:  // SetWindowOrg
    case 0x020C:  // SetWindowExt
    case 0x020D:  // SetViewportOrg
    case 0x020E:  // SetViewportExt
      return true;
    default:
      return false;
  }
}

// Enhanced-metafile records that set up the device context, select or make objects, or comment.
bool EmfSetsUpOnly(std::uint32_t type) {
  switch (type) {
    case 9: case 10: case 11: case 12: case 13:         // window and viewport extents and origins, brush origin
    case 17: case 18: case 19: case 20: case 21: case 22: case 24: case 25:  // modes and colours
    case 28: case 30: case 33: case 34: case 35: case 36:  // meta region, clip, SaveDC, RestoreDC, transforms
    case 37: case 38: case 39: case 40:                 // SelectObject, CreatePen, CreateBrushIndirect, DeleteObject
    case 58: case 70: case 75: case 98: case 115:       // miter limit, comment, clip region, ICM mode, layout
      return true;
    default:
      return false;
  }
}

// Where the DIB starts in a DIB-copy record's parameters (after the six bytes of size and function), or 0 when
// the record is no DIB copy.
std::size_t DibOffset(std::uint16_t function, std::size_t recordBytes) {
  switch (function) {
    case 0x0F43: return 6 + 22;  // StretchDIBits: raster op, usage, source and destination rectangles
    case 0x0B41: return recordBytes > 6 + 24 ? 6 + 20 : 0;  // DIBStretchBlt; the short form has no bitmap
    case 0x0940: return recordBytes > 6 + 20 ? 6 + 16 : 0;  // DIBBitBlt
    default: return 0;
  }
}

}  // namespace

std::string DibToBmpFile(std::string_view dib) {
  std::uint32_t pixels = 14;
  if (dib.size() >= 4) {
    const std::uint32_t header = U32(dib, 0);
    std::uint32_t colours = 0, entry = 4;
    if (header == 12 && dib.size() >= 12) {
      const std::uint16_t bits = U16(dib, 10);
      colours = bits <= 8 ? 1u << bits : 0;
      entry = 3;
    } else if (header >= 40 && dib.size() >= 36) {
      const std::uint16_t bits = U16(dib, 14);
      const std::uint32_t compression = U32(dib, 16), used = U32(dib, 32);
      colours = used != 0 ? used : bits <= 8 ? 1u << bits : 0;
      if (header == 40 && (compression == 3 || compression == 6)) colours += compression == 3 ? 3 : 4;  // masks
    }
    // A header or table longer than the DIB leaves the offset past its end, which DecodeBmp refuses.
    const std::uint64_t offset = 14ull + header + static_cast<std::uint64_t>(colours) * entry;
    pixels = offset > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(offset);
  }
  std::string out = "BM";
  PutU32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(14ull + dib.size(), 0xFFFFFFFFull)));
  PutU32(out, 0);
  PutU32(out, pixels);
  out.append(dib);
  return out;
}

std::optional<std::string> WmfOnlyDib(std::string_view wmf) {
  std::size_t at = 0;
  if (wmf.size() >= 22 && U32(wmf, 0) == 0x9AC6CDD7u) at = 22;  // the placeable header
  if (wmf.size() < at + 18) return std::nullopt;
  const std::size_t headerWords = U16(wmf, at + 2);
  if (headerWords != 9) return std::nullopt;
  at += 18;
  std::optional<std::string> dib;
  while (at + 6 <= wmf.size()) {
    const std::uint64_t bytes = static_cast<std::uint64_t>(U32(wmf, at)) * 2;
    const std::uint16_t function = U16(wmf, at + 4);
    if (bytes < 6 || bytes > wmf.size() - at) return std::nullopt;
    if (function == 0x0000) return dib;  // the end record
    if (const std::size_t offset = DibOffset(function, bytes); offset != 0) {
      if (dib) return std::nullopt;  // two bitmaps: placed by the metafile's mapping, which is not read here
      dib = std::string(wmf.substr(at + offset, bytes - offset));
    } else if (!SetsUpOnly(function)) {
      return std::nullopt;
    }
    at += bytes;
  }
  return std::nullopt;  // no end record: cut short
}

std::optional<std::string> EmfOnlyDib(std::string_view emf) {
  constexpr std::uint32_t kHeader = 1, kEof = 14, kStretchDiBits = 81;
  if (emf.size() < 8 || U32(emf, 0) != kHeader) return std::nullopt;
  std::optional<std::string> dib;
  for (std::size_t at = 0; at + 8 <= emf.size();) {
    const std::uint32_t type = U32(emf, at), bytes = U32(emf, at + 4);
    if (bytes < 8 || bytes % 4 != 0 || bytes > emf.size() - at) return std::nullopt;
    const std::string_view record = emf.substr(at, bytes);
    if (type == kEof) return dib;
    if (type == kStretchDiBits) {
      if (dib || record.size() < 80) return std::nullopt;
      // The header with its colour table and the pixels lie where the record says, each inside the record.
      const std::uint32_t offBmi = U32(record, 48), cbBmi = U32(record, 52), offBits = U32(record, 56),
                          cbBits = U32(record, 60);
      if (offBmi > record.size() || cbBmi > record.size() - offBmi || offBits > record.size() ||
          cbBits > record.size() - offBits || cbBmi == 0)
        return std::nullopt;
      dib = std::string(record.substr(offBmi, cbBmi)) + std::string(record.substr(offBits, cbBits));
    } else if (type != kHeader && !EmfSetsUpOnly(type)) {
      return std::nullopt;
    } else if (type == kHeader && at != 0) {
      return std::nullopt;
    }
    at += bytes;
  }
  return std::nullopt;
}

}  // namespace imaging
