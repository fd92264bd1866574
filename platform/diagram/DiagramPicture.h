#pragma once
// Drawing a stored diagram into a picture with Cairo, its texts laid out by Pango.
#include "platform/diagram/Diagram.h"
#include "platform/imaging/Picture.h"

namespace diagram {

// White space around the drawing, the same on every side.
inline constexpr int kMargin = 20;

// The blocks at their stored geometry on a white picture as large as their bounding box plus kMargin on every
// side, so the drawing stands centred. TFlowActionBlock is a rectangle, TFlowInputBlock a parallelogram,
// TFlowDecisionBlock a diamond, TFlowDataBlock a cylinder, any other class a plain box; each holds its lines (or
// its Hint) centred in Arial 10. Connectors are arrows from the source block's border to the target block's;
// one whose blocks are not in the diagram is left out. A diagram without blocks is a blank picture of the
// margins alone. Throws DiagramError when the picture would be wider or higher than imaging::kMaxPictureSide,
// before anything is allocated.
imaging::Picture DrawDiagram(const Diagram& diagram);

}  // namespace diagram
