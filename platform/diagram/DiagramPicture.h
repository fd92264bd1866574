#pragma once
// Drawing a stored diagram into a picture with Cairo, its texts laid out by Pango.
#include <filesystem>

#include "platform/diagram/Diagram.h"
#include "platform/imaging/Picture.h"

namespace diagram {

// White space around the drawing, the same on every side.
inline constexpr int kMargin = 20;

// The most that one drawing shows, which bounds its work: blocks, and arrows (connectors joining two blocks
// of the diagram, each pair of blocks counted once).
inline constexpr std::size_t kMaxBlocks = 10'000;
inline constexpr std::size_t kMaxArrows = 2'000;
// The most characters of text that one drawing lays out, over all of its blocks.
inline constexpr std::size_t kMaxDrawingText = 200'000;

// The blocks at their stored geometry on a white picture as large as their bounding box plus kMargin on every
// side, so the drawing stands centred; a drawing wider or higher than imaging::kMaxPictureSide is scaled down,
// texts and lines with it, until its longer side is that long. TFlowActionBlock is a rectangle, TFlowInputBlock a parallelogram,
// TFlowDecisionBlock a diamond, TFlowDataBlock a cylinder, any other class a plain box; each holds its lines (or
// its Hint) centred in Arial 10. Connectors are arrows from the source block's border to the target block's;
// one whose blocks are not in the diagram is left out, and of several joining the same blocks one is drawn. A text higher than its block shows from its first line,
// and only as much of it is laid out as can show. A diagram without blocks is a blank picture of the margins
// alone. Throws DiagramError when the blocks lie at no finite place, or the drawing would show more than
// kMaxBlocks or kMaxArrows, before anything is allocated; texts beyond kMaxDrawingText
// characters in all are cut. The drawing's surface is held in imaging::SharedPixelBudget while it lives: a drawing
// waits while other pictures leave too little room.
imaging::Picture DrawDiagram(const Diagram& diagram);

// The drawing of DrawDiagram written to `file` as a bitmap of imaging::EncodeBmp32, row by row from the drawing
// surface. Throws what DrawDiagram throws, and imaging::ImageError naming the file when it cannot be written.
void SaveDiagramBmp(const Diagram& diagram, const std::filesystem::path& file);

}  // namespace diagram
