#pragma once
// Small generated files for the demo and benchmark databases: RTF descriptions, process diagrams in the
// diagram text stream, worker photos and stored links.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/imaging/Picture.h"

namespace tools {

// An RTF document with a bold heading and one paragraph per entry; any Unicode text (UTF-8 in).
std::string RtfDocument(std::string_view heading, const std::vector<std::string>& paragraphs);

// One block of a process diagram.
struct DiagramBlock {
  std::string ClassName;  // "TFlowActionBlock", "TFlowDecisionBlock", "TFlowInputBlock", "TFlowDataBlock"
  std::string Name;       // the block identifier inside its process ("F1", "D2", ...)
  std::string Text;       // shown in the block and kept as its hint
  int Left = 0, Top = 0, Width = 160, Height = 60;
};

// A diagram as the desktop program stores it: nested objects in the text stream format, blocks joined in
// their order by arrows.
std::string DiagramStream(const std::vector<DiagramBlock>& blocks);

// A portrait-like picture (head and shoulders on a coloured ground), different for every `seed`.
imaging::Picture PortraitPicture(std::uint64_t seed, int side = 160);

// An internet shortcut (".url" file) to `url`.
std::string InternetShortcut(std::string_view url);

}  // namespace tools
