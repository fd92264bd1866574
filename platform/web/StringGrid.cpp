#include "platform/web/StringGrid.h"

#include "platform/text/WholeNumber.h"
#include "platform/web/ExtCtrls.h"
#include "platform/web/Html.h"

namespace web {
namespace {
const std::string kEmpty;
}

void TUniStringGrid::Content() {
  ++version_;
  Changed();
}

void TUniStringGrid::SetColCount(int n) {
  n = std::max(0, n);
  if (n == colCount_) return;
  colCount_ = n;
  for (auto& r : cells_) r.resize(static_cast<size_t>(n));
  widths_.resize(static_cast<size_t>(n), 64);
  titles_.resize(static_cast<size_t>(n));
  Content();
}

void TUniStringGrid::SetRowCount(int n) {
  n = std::max(0, n);
  if (n == rowCount_) return;
  rowCount_ = n;
  cells_.resize(static_cast<size_t>(n), std::vector<std::string>(static_cast<size_t>(colCount_)));
  if (row_ >= n) row_ = n - 1;
  Content();
}

const std::string& TUniStringGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) return kEmpty;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TUniStringGrid::SetCells(int col, int row, std::string text) {
  if (col < 0 || row < 0) return;
  if (col >= colCount_) SetColCount(col + 1);
  if (row >= rowCount_) SetRowCount(row + 1);
  auto& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  if (cell == text) return;
  cell = std::move(text);
  Content();
}

int TUniStringGrid::ColWidths(int col) const {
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

void TUniStringGrid::SetShowTitles(bool v) { if (showTitles_ != v) { showTitles_ = v; Changed(); } }
void TUniStringGrid::SetRowSelect(bool v) { if (rowSelect_ != v) { rowSelect_ = v; Changed(); } }
void TUniStringGrid::SetStriped(bool v) { if (striped_ != v) { striped_ = v; Changed(); } }
void TUniStringGrid::SetImages(const TUniImageList* images) { images_ = images; Changed(); }

void TUniStringGrid::SetRow(int r) {
  if (r < -1 || r >= rowCount_) r = -1;
  if (row_ != r) { row_ = r; Changed(); }
}

void TUniStringGrid::Clear() {
  cells_.clear();
  rowCount_ = 0;
  row_ = -1;
  Content();
}

// "<version>:<row>"
void TUniStringGrid::ApplyValue(const std::string& v) {
  const auto colon = v.find(':');
  if (colon == std::string::npos || v.substr(0, colon) != std::to_string(version_)) return;
  const int r = text::WholeNumberOf<int>(std::string_view(v).substr(colon + 1)).value_or(-2);
  if (r >= -1 && r < rowCount_) row_ = r;
}

bool TUniStringGrid::AcceptsEvent(const ControlEvent& e) const {
  if (!TUniControl::AcceptsEvent(e) || e.Int("v", 0) != version_) return false;
  const int r = e.Int("row"), c = e.Int("col", 0);
  return r >= 0 && r < rowCount_ && c >= 0 && c < colCount_;
}

void TUniStringGrid::HandleEvent(const ControlEvent& e) {
  row_ = e.Int("row");
  col_ = e.Int("col", 0);
  if (e.Type == "click" && OnClick) OnClick();
  else if (e.Type == "dblclick" && OnDblClick) OnDblClick();
}

std::string TUniStringGrid::ClientEvents() const {
  if (OnClick && OnDblClick) return "click dblclick";
  return OnClick ? "click" : OnDblClick ? "dblclick" : "";
}

void TUniStringGrid::RenderControl(std::string& out) const {
  std::string extra = " data-val=\"grid\" data-v=\"" + std::to_string(version_) + "\"";
  out += OpenTag("div", std::string(striped_ ? "grid kr-striped" : "grid").c_str(), extra);
  out += "<table><colgroup>";
  for (int c = 0; c < colCount_; ++c)
    if (widths_[static_cast<size_t>(c)] != 0)
      out += "<col style=\"width:" + std::to_string(std::max(0, widths_[static_cast<size_t>(c)])) + "px\">";
  out += "</colgroup>";
  if (showTitles_) {
    out += "<thead><tr>";
    for (int c = 0; c < colCount_; ++c)
      if (widths_[static_cast<size_t>(c)] != 0) out += "<th>" + Escape(titles_[static_cast<size_t>(c)]) + "</th>";
    out += "</tr></thead>";
  }
  out += "<tbody>";
  for (int r = 0; r < rowCount_; ++r) {
    out += "<tr data-r=\"" + std::to_string(r) + "\"" + (r == row_ && rowSelect_ ? " class=\"kr-cur\"" : "") + ">";
    for (int c = 0; c < colCount_; ++c) {
      if (widths_[static_cast<size_t>(c)] == 0) continue;  // hidden columns stay on the server
      TUniCellAttribs a;
      if (OnDrawCell) OnDrawCell(c, r, a);
      std::string style;
      if (a.Color != clNone) style += "background-color:" + CssColor(a.Color) + ";";
      if (a.Font.Bold) style += "font-weight:bold;";
      if (a.Font.Italic) style += "font-style:italic;";
      if (a.Font.Underline) style += "text-decoration:underline;";
      if (a.Font.Size > 0) style += "font-size:" + std::to_string(a.Font.Size) + "px;";
      if (a.Font.Color != clNone) style += "color:" + CssColor(a.Font.Color) + ";";
      out += "<td data-c=\"" + std::to_string(c) + "\"" + (style.empty() ? "" : " style=\"" + style + "\"") + ">";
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
