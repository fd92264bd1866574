#pragma once
// A rich-text document as the RTF reader leaves it: paragraphs of formatted runs, tables and pictures.
// Text is UTF-8; lengths are in twips (1/1440 inch) as RTF gives them.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace richtext {

// Input the reader refuses: not RTF, or nested beyond the reader's bounds.
class RtfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  bool operator==(const Rgb&) const = default;
};

enum class VerticalShift { None, Super, Sub };

struct CharFormat {
  bool Bold = false, Italic = false, Underline = false, Strike = false, AllCaps = false;
  VerticalShift Shift = VerticalShift::None;
  int HalfPoints = 0;       // 0: the base style's size
  std::string FontFamily;   // "": the base style's font
  std::string GenericFamily;  // "serif", "sans-serif", "monospace" or ""
  std::optional<Rgb> Color, Background;
  bool operator==(const CharFormat&) const = default;
};

// A picture of the document. Png, Jpeg, Wmf and Emf (Windows metafiles, plain and enhanced) and Dib (a bitmap
// without its file header) keep their bytes; any other kind (device bitmaps, Mac pictures) is kept as its size
// only.
struct Picture {
  enum class Kind { Png, Jpeg, Wmf, Emf, Dib, Other } Type = Kind::Other;
  std::string Bytes;
  double WidthPx = 0, HeightPx = 0;  // shown size at 96 pixels an inch
};

struct Run {
  enum class Kind { Text, LineBreak, Picture } Type = Kind::Text;
  std::string Text;
  CharFormat Format;
  std::optional<std::string> Link;  // an openable address; a run of a hyperlink field with any other is plain
  int PictureIndex = -1;            // into Document::Pictures
};

enum class Alignment { Left, Center, Right, Justify };

struct ParaFormat {
  Alignment Align = Alignment::Left;
  int LeftIndent = 0, RightIndent = 0, FirstIndent = 0, SpaceBefore = 0, SpaceAfter = 0;
  bool operator==(const ParaFormat&) const = default;
};

struct Paragraph {
  ParaFormat Format;
  std::optional<Run> Marker;  // a list item's number or bullet as the writer stored it, shown before the runs
  std::vector<Run> Runs;
};

struct Table;
using Block = std::variant<Paragraph, Table>;

struct Cell {
  std::vector<Block> Blocks;
};
struct Row {
  std::vector<Cell> Cells;
};
struct Table {
  std::vector<Row> Rows;
};

struct Document {
  std::vector<Block> Blocks;
  std::vector<Picture> Pictures;
};

}  // namespace richtext
