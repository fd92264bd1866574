/*
 * Flattens a read document into text lines for comparison in tests. ParagraphLines splits one
 * paragraph's runs at line breaks. BlockLines walks blocks recursively, appending paragraph lines
 * as they are and turning each table row into one line. When a row holds a nested table, it
 * descends into the row's cells instead.
 */
#include "tests/platform/richtext/DocumentText.h"

namespace {

using namespace richtext;

void BlockLines(const std::vector<Block>& blocks, std::vector<std::string>& out);

std::vector<std::string> ParagraphLines(const Paragraph& p) {
  // Starting with one empty line means an empty paragraph still yields a line, and a break as the
  // first run yields a leading empty line.
  std::vector<std::string> lines(1);
  for (const Run& r : p.Runs) {
    if (r.Type == Run::Kind::LineBreak) lines.emplace_back();
    else if (r.Type == Run::Kind::Picture) lines.back() += "(picture)";
    else lines.back() += r.Text;
  }
  return lines;
}

void BlockLines(const std::vector<Block>& blocks, std::vector<std::string>& out) {
  for (const Block& b : blocks) {
    if (const auto* p = std::get_if<Paragraph>(&b)) {
      for (auto& line : ParagraphLines(*p)) out.push_back(std::move(line));
      continue;
    }
    for (const Row& row : std::get<Table>(b).Rows) {
      bool nested = false;
      for (const Cell& c : row.Cells)
        for (const Block& cb : c.Blocks) nested = nested || std::holds_alternative<Table>(cb);
      // A row with a nested table emits each cell's lines separately, without " | ", so the nested
      // rows appear in its place.
      if (nested) {
        for (const Cell& c : row.Cells) BlockLines(c.Blocks, out);
        continue;
      }
      std::string line;
      for (size_t i = 0; i < row.Cells.size(); ++i) {
        std::vector<std::string> cell;
        BlockLines(row.Cells[i].Blocks, cell);
        if (i) line += " | ";
        // A cell with several lines is joined by spaces: cells "a" and "b" plus a break plus "c"
        // give "a | b c".
        for (size_t k = 0; k < cell.size(); ++k) line += (k ? " " : "") + cell[k];
      }
      out.push_back(line);
    }
  }
}

}  // namespace

std::vector<std::string> DocumentLines(const richtext::Document& doc) {
  std::vector<std::string> out;
  BlockLines(doc.Blocks, out);
  return out;
}
