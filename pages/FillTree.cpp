#include "pages/FillTree.h"

void FillTree(web::TUniTreeView& tree, TTreeNodes nodes) {
  tree.Items.Clear();
  std::vector<web::TUniTreeNode*> made;
  made.reserve(nodes.size());
  for (TTreeNode& n : nodes) {
    web::TUniTreeNode* node =
        tree.Items.AddChild(n.Parent >= 0 ? made[static_cast<std::size_t>(n.Parent)] : nullptr, std::move(n.Text));
    node->SetImageIndex(n.ImageIndex);
    node->SetSelectedIndex(n.SelectedIndex);
    if (!n.Enabled) node->SetEnabled(false);
    made.push_back(node);
  }
}
