#pragma once
// Filling the reports tab's trees and grids from what core loaded.
#include <vector>

#include "core/CategoryTrees.h"
#include "platform/web/StringGrid.h"
#include "platform/web/TreeView.h"

// Empties the tree and adds the nodes in their order, each under its parent.
void FillTree(web::TUniTreeView& tree, const std::vector<TCategoryTreeNode>& nodes);

// Empties every cell and sets the row count to 0, so the grid holds only the rows added after.
void EmptyGrid(web::TUniStringGrid& grid);
// Adds a row with these cells.
void AddGridRow(web::TUniStringGrid& grid, const std::vector<std::string>& cells);
