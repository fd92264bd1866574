#include "platform/web/Types.h"

#include <cstdio>

namespace web {

std::string CssColor(TColor c) {
  if (c == clNone || c < 0) return {};
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return buf;
}

}  // namespace web
