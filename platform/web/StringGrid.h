#pragma once
// A grid of texts kept on the server. Hidden columns (width 0) never reach the browser; clicks carry the row and
// column indices (and the grid's version).

#include <functional>
#include <string>
#include <vector>

#include "platform/web/Component.h"

namespace web {

class TUniImageList;

// What OnDrawCell may change for one cell.
struct TUniCellAttribs {
  TUniFont Font;
  TColor Color = clNone;   // background
  int ImageIndex = -1;     // a picture of the grid's image list before the text
};

class TUniStringGrid : public TUniControl {
 public:
  using TUniControl::TUniControl;
  int ColCount() const { return colCount_; }
  void SetColCount(int n);
  int RowCount() const { return rowCount_; }
  void SetRowCount(int n);
  const std::string& Cells(int col, int row) const;   // "" outside the grid
  void SetCells(int col, int row, std::string text);
  int ColWidths(int col) const;
  void SetColWidths(int col, int width);              // 0 hides the column
  const std::string& ColumnTitle(int col) const;
  void SetColumnTitle(int col, std::string title);
  // The title's font (a column without one has the grid's).
  void SetColumnTitleFont(int col, TUniFont font);
  void SetShowTitles(bool v);
  // The user may drag a column title's right edge, a row's lower edge; the sizes stay in the browser.
  void SetColSizing(bool v);
  void SetRowSizing(bool v);
  void SetRowSelect(bool v);                           // the whole row is selected
  void SetStriped(bool v);
  void SetImages(const TUniImageList* images);
  // The current row, -1 for none.
  int Row() const { return row_; }
  void SetRow(int r);
  int Col() const { return col_; }
  void Clear();                                        // no rows, columns kept
  // Nothing to hold back: the grid is drawn once per answer, however many changes the handler made.
  void BeginUpdate() {}
  void EndUpdate() {}

  // Asked for every cell while the grid is drawn.
  std::function<void(int ACol, int ARow, TUniCellAttribs& Attribs)> OnDrawCell;
  TNotifyEvent OnClick, OnDblClick;

  void ApplyValue(const std::string& v) override;
  bool AcceptsEvent(const ControlEvent& e) const override;
  void HandleEvent(const ControlEvent& e) override;
  int Version() const { return version_; }

 protected:
  void RenderControl(std::string& out) const override;
  std::string ClientEvents() const override;

 private:
  void Content();
  int colCount_ = 0, rowCount_ = 0, row_ = -1, col_ = 0, version_ = 1;
  std::vector<std::vector<std::string>> cells_;   // [row][col]
  std::vector<int> widths_;
  std::vector<std::string> titles_;
  std::vector<TUniFont> titleFonts_;
  bool showTitles_ = true, rowSelect_ = true, striped_ = true, colSizing_ = false, rowSizing_ = false;
  const TUniImageList* images_ = nullptr;
};

}  // namespace web
