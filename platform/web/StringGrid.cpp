/*
 * Keeps a grid's texts, column widths, titles and title fonts on the server and renders them as an
 * HTML table. Every setter that changes something calls Changed(). Changes to the cells or to the
 * row or column count also raise version_ through Content(). That version goes out in the markup
 * as data-v, and ApplyValue and AcceptsEvent compare against it, so they ignore a selection or
 * click made on an older rendering. SetColCount resizes each row of cells_ and widths_, titles_
 * and titleFonts_ together, so each holds colCount_ entries.
 */
#include "platform/web/StringGrid.h"

#include "platform/text/WholeNumber.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/Html.h"

namespace web {
namespace {
// Returned by reference for indices outside the grid, so it has to outlive every caller.
const std::string kEmpty;
}

// Only content changes raise the version; width, title and flag changes just mark the control
// changed, so they leave a browser's pending row selection valid.
void TUniStringGrid::Content() {
  ++version_;
  Changed();
}

void TUniStringGrid::SetColCount(int n) {
  n = std::max(0, n);
  if (n == colCount_) return;
  colCount_ = n;
  // New columns start with empty texts and a width of 64; shrinking drops the trailing cells.
  for (auto& r : cells_) r.resize(static_cast<size_t>(n));
  widths_.resize(static_cast<size_t>(n), 64);
  titles_.resize(static_cast<size_t>(n));
  titleFonts_.resize(static_cast<size_t>(n));
  Content();
}

void TUniStringGrid::SetRowCount(int n) {
  n = std::max(0, n);
  if (n == rowCount_) return;
  rowCount_ = n;
  cells_.resize(static_cast<size_t>(n), std::vector<std::string>(static_cast<size_t>(colCount_)));
  // A current row past the new end moves to the last row; shrinking to 0 rows leaves -1, meaning
  // no row.
  if (row_ >= n) row_ = n - 1;
  Content();
}

const std::string& TUniStringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return kEmpty;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TUniStringGrid::SetCells(int col, int row, std::string text) {
  if (col < 0 || row < 0) return;
  // Writing past the end grows the grid first, e.g. SetCells(3, 5, "x") on a 2×2 grid makes it 4
  // columns by 6 rows, each growth raising the version.
  if (col >= colCount_) SetColCount(col + 1);
  if (row >= rowCount_) SetRowCount(row + 1);
  auto& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  // Rewriting the same text raises nothing, so the browser's version stays valid.
  if (cell == text) return;
  cell = std::move(text);
  Content();
}

int TUniStringGrid::ColWidths(int col) const {
  // Out-of-range columns read as 0, the same width a hidden column has.
  return col >= 0 && col < colCount_ ? widths_[static_cast<size_t>(col)] : 0;
}

void TUniStringGrid::SetColWidths(int col, int width) {
  if (col < 0) return;
  if (col >= colCount_) SetColCount(col + 1);
  if (widths_[static_cast<size_t>(col)] == width) return;
  widths_[static_cast<size_t>(col)] = width;
  Changed();
}

const std::string& TUniStringGrid::ColumnTitle(int col) const {
  return col >= 0 && col < colCount_ ? titles_[static_cast<size_t>(col)] : kEmpty;
}

void TUniStringGrid::SetColumnTitle(int col, std::string title) {
  if (col < 0) return;
  if (col >= colCount_) SetColCount(col + 1);
  titles_[static_cast<size_t>(col)] = std::move(title);
  Changed();
}

void TUniStringGrid::SetColumnTitleFont(int col, TUniFont font) {
  if (col < 0) return;
  if (col >= colCount_) SetColCount(col + 1);
  titleFonts_[static_cast<size_t>(col)] = font;
  Changed();
}

void TUniStringGrid::SetShowTitles(bool v) { if (showTitles_ != v) { showTitles_ = v; Changed(); } }
void TUniStringGrid::SetColSizing(bool v) { if (colSizing_ != v) { colSizing_ = v; Changed(); } }
void TUniStringGrid::SetRowSizing(bool v) { if (rowSizing_ != v) { rowSizing_ = v; Changed(); } }
void TUniStringGrid::SetRowSelect(bool v) { if (rowSelect_ != v) { rowSelect_ = v; Changed(); } }
void TUniStringGrid::SetStriped(bool v) { if (striped_ != v) { striped_ = v; Changed(); } }
void TUniStringGrid::SetImages(const TUniImageList* images) { images_ = images; Changed(); }

void TUniStringGrid::SetRow(int r) {
  // Any out-of-range row, including one below -1, becomes -1 rather than being refused.
  if (r < -1 || r >= rowCount_) r = -1;
  if (row_ != r) { row_ = r; Changed(); }
}

// Columns, widths, titles and title fonts stay; only rows and the selection go.
void TUniStringGrid::Clear() {
  cells_.clear();
  rowCount_ = 0;
  row_ = -1;
  Content();
}

// "<version>:<row>"
void TUniStringGrid::ApplyValue(const std::string& v) {
  // With version_ at 7, "7:3" sets row 3 and "7:-1" clears the selection, while "6:3" is ignored
  // as coming from an older rendering. A row part that does not parse becomes -2, which the range
  // check refuses. No Changed() call follows.
  const auto colon = v.find(':');
  if (colon == std::string::npos || v.substr(0, colon) != std::to_string(version_)) return;
  const int r = text::WholeNumberOf<int>(std::string_view(v).substr(colon + 1)).value_or(-2);
  if (r >= -1 && r < rowCount_) row_ = r;
}

bool TUniStringGrid::AcceptsEvent(const ControlEvent& e) const {
  // An event without "v" reads as 0, which never equals version_ because it starts at 1 and only
  // grows; a missing "col" reads as 0.
  if (!TUniControl::AcceptsEvent(e) || e.Int("v", 0) != version_) return false;
  const int r = e.Int("row"), c = e.Int("col", 0);
  return r >= 0 && r < rowCount_ && c >= 0 && c < colCount_;
}

void TUniStringGrid::HandleEvent(const ControlEvent& e) {
  // Row and column are stored before OnClick or OnDblClick runs, so the handlers read the clicked
  // cell through Row() and Col().
  row_ = e.Int("row");
  col_ = e.Int("col", 0);
  if (e.Type == "click" && OnClick) OnClick();
  else if (e.Type == "dblclick" && OnDblClick) OnDblClick();
}

std::string TUniStringGrid::ClientEvents() const {
  // Asks the browser only for the events that have a handler, e.g. "click" alone when OnDblClick
  // is empty.
  if (OnClick && OnDblClick) return "click dblclick";
  return OnClick ? "click" : OnDblClick ? "dblclick" : "";
}

namespace {

// Emits CSS only for the properties set; a default font gives "", and StyleAttr then writes no
// style attribute. A Size of 0 or less keeps the inherited size.
std::string FontStyle(const TUniFont& f) {
  std::string style;
  if (f.Bold) style += "font-weight:bold;";
  if (f.Italic) style += "font-style:italic;";
  if (f.Underline) style += "text-decoration:underline;";
  if (f.Size > 0) style += "font-size:" + std::to_string(f.Size) + "px;";
  if (f.Color != clNone) style += "color:" + CssColor(f.Color) + ";";
  return style;
}

std::string StyleAttr(const std::string& style) { return style.empty() ? "" : " style=\"" + style + "\""; }

}  // namespace

// The table is as wide as its shown columns, so a grid narrower than that scrolls to every column.
void TUniStringGrid::RenderControl(std::string& out) const {
  // data-v carries the version the browser sends back with its selection and events.
  std::string extra = " data-val=\"grid\" data-v=\"" + std::to_string(version_) + "\"";
  if (colSizing_) extra += " data-colsize=\"1\"";
  if (rowSizing_) extra += " data-rowsize=\"1\"";
  out += OpenTag("div", std::string(striped_ ? "grid kr-striped" : "grid").c_str(), extra);
  std::string cols;
  long long tableWidth = 0;
  // Hidden columns get no col element and add no width, e.g. widths 64, 0 and 100 give two col
  // elements and a 164px table; a negative width still gets a col but counts as 0px.
  for (int c = 0; c < colCount_; ++c) {
    const int w = widths_[static_cast<size_t>(c)];
    if (w == 0) continue;
    const std::string px = std::to_string(std::max(0, w));
    cols += "<col data-c=\"" + std::to_string(c) + "\" data-w=\"" + px + "\" style=\"width:" + px + "px\">";
    tableWidth += std::max(0, w);
  }
  out += "<table style=\"width:" + std::to_string(tableWidth) + "px\"><colgroup>" + cols + "</colgroup>";
  if (showTitles_) {
    out += "<thead><tr>";
    for (int c = 0; c < colCount_; ++c)
      if (widths_[static_cast<size_t>(c)] != 0)
        out += "<th data-c=\"" + std::to_string(c) + "\"" + StyleAttr(FontStyle(titleFonts_[static_cast<size_t>(c)])) +
               ">" + Escape(titles_[static_cast<size_t>(c)]) + "</th>";
    out += "</tr></thead>";
  }
  out += "<tbody>";
  for (int r = 0; r < rowCount_; ++r) {
    // The current row is marked only while rowSelect_ is on.
    out += "<tr data-r=\"" + std::to_string(r) + "\"" + (r == row_ && rowSelect_ ? " class=\"kr-cur\"" : "") + ">";
    for (int c = 0; c < colCount_; ++c) {
      if (widths_[static_cast<size_t>(c)] == 0) continue;  // hidden columns stay on the server
      TUniCellAttribs a;
      // Each visible cell gets fresh default attributes (no background, no image) before
      // OnDrawCell may change them, so nothing carries over from the previous cell.
      if (OnDrawCell) OnDrawCell(c, r, a);
      std::string style;
      if (a.Color != clNone) style += "background-color:" + CssColor(a.Color) + ";";
      style += FontStyle(a.Font);
      out += "<td data-c=\"" + std::to_string(c) + "\"" + StyleAttr(style) + ">";
      // A picture needs an image list, a non-negative index and a non-empty URL.
      if (images_ && a.ImageIndex >= 0) {
        const std::string url = images_->Url(a.ImageIndex);
        if (!url.empty()) out += "<img class=\"kr-icon\" alt=\"\" src=\"" + Escape(url) + "\">";
      }
      out += Escape(cells_[static_cast<size_t>(r)][static_cast<size_t>(c)]) + "</td>";
    }
    out += "</tr>";
  }
  out += "</tbody></table></div>";
}

}  // namespace web
