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

bool FillCachedTree(web::TUniTreeView& tree, const std::filesystem::path& file, TViewCacheKind kind, bool cached,
                    const std::function<void(TTreeNodes&)>& build) {
  tree.Items.Clear();
  if (cached)
    if (std::optional<TTreeNodes> stored = RestoreViewCache(file, kind)) {
      FillTree(tree, std::move(*stored));
      return false;
    }
  TTreeNodes nodes;
  try {
    build(nodes);
  } catch (...) {
    FillTree(tree, std::move(nodes));
    throw;
  }
  // The file is composed before the nodes move into the tree, and written once the tree shows them.
  const std::string text = cached ? ViewCacheText(nodes, kind) : std::string();
  FillTree(tree, std::move(nodes));
  if (cached) WriteViewCache(file, text);
  return true;
}
