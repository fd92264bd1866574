#include "pages/ReportsTrees.h"

void FillTree(web::TUniTreeView& tree, const std::vector<TCategoryTreeNode>& nodes) {
  tree.Items.Clear();
  std::vector<web::TUniTreeNode*> made;
  made.reserve(nodes.size());
  for (const TCategoryTreeNode& n : nodes) {
    web::TUniTreeNode* node =
        tree.Items.AddChild(n.Parent >= 0 ? made[static_cast<std::size_t>(n.Parent)] : nullptr, n.Text);
    node->SetImageIndex(n.ImageIndex);
    node->SetSelectedIndex(n.SelectedIndex);
    if (!n.Enabled) node->SetEnabled(false);
    made.push_back(node);
  }
}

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
