/*
 * Grid helpers: EmptyGrid blanks each cell before dropping every row, and AddGridRow appends one
 * row and fills it from column 0.
 */
#include "pages/ReportsTrees.h"

void EmptyGrid(web::TUniStringGrid& grid) {
  for (int row = 0; row < grid.RowCount(); ++row)
    for (int col = 0; col < grid.ColCount(); ++col) grid.SetCells(col, row, "");
  grid.SetRowCount(0);
}

void AddGridRow(web::TUniStringGrid& grid, const std::vector<std::string>& cells) {
  const int row = grid.RowCount();
  grid.SetRowCount(row + 1);
  for (std::size_t col = 0; col < cells.size(); ++col) grid.SetCells(static_cast<int>(col), row, cells[col]);
}
