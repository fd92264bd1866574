#pragma once
// The HTML form of a rich-text document: one UTF-8 file of a fixed set of tags (p, span, br, a, img, table, tr,
// td) with inline styles only, every text escaped.
#include <string>
#include <string_view>
#include <vector>

#include "platform/richtext/RichText.h"

namespace richtext {

// The style that text without formatting of its own gets.
struct BaseStyle {
  std::string FontFamily = "Arial";
  int Points = 10;
};

// `pictureFiles[i]` is the file name (no folder) that Document::Pictures[i] is written to, or "" when it is
// shown as a box of its size. Links get only the addresses that the reader left on the runs.
std::string WriteHtml(const Document& doc, std::string_view title, const BaseStyle& base,
                      const std::vector<std::string>& pictureFiles);

// Text escaped for HTML content and double- or single-quoted attributes.
std::string EscapeHtml(std::string_view text);

}  // namespace richtext
