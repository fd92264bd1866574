#pragma once
// A stored diagram as drawing and searching need it: its blocks with geometry and texts, and its connectors.
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagram/ObjectStream.h"

namespace diagram {

// Every object below the diagram itself, in stream order: its class and its Hint ("" without one). What the
// process search reads.
struct ObjectHint {
  std::string ClassName;
  std::string Hint;
};
std::vector<ObjectHint> ObjectHints(const Object& root);

struct Block {
  std::string Name;
  std::string ClassName;
  std::string Hint;
  std::vector<std::string> Lines;  // Strings.Strings, one item a line; a text of several lines is split
  double Left = 0, Top = 0, Width = 0, Height = 0;
};

struct Connector {
  std::string ClassName;
  std::string SourceBlock, TargetBlock;  // block names
};

struct Diagram {
  std::vector<Block> Blocks;
  std::vector<Connector> Connectors;
};

// Objects with a SourceBlock or TargetBlock property are connectors; every other object below the root with a
// Width and a Height is a block (Left and Top default to 0). Geometry beyond +-1e6 is refused with
// DiagramError, like a non-numeric Left, Top, Width or Height.
Diagram ReadDiagram(const Object& root);

}  // namespace diagram
