#include "platform/web/Types.h"

#include "platform/crypto/Hex.h"

namespace web {

std::string CssColor(TColor c) {
  if (c == clNone || c < 0) return {};
  // TColor keeps red in its lowest byte.
  const char rgb[] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF)};
  return "#" + crypto::HexOf(std::string_view(rgb, 3));
}

}  // namespace web
