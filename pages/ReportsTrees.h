#pragma once
// Filling the reports tab's trees and grids from what core loaded.
#include <string>
#include <vector>

#include "pages/FillTree.h"
#include "platform/web/StringGrid.h"

// Empties every cell and sets the row count to 0, so the grid holds only the rows added after.
void EmptyGrid(web::TUniStringGrid& grid);
// Adds a row with these cells.
void AddGridRow(web::TUniStringGrid& grid, const std::vector<std::string>& cells);
