#include "pages/FillTree.h"

#include "core/trees/ViewCacheWriter.h"

namespace {

template <class Nodes>
void AddNodes(web::TUniTreeView& tree, Nodes& nodes) {
  tree.Items.Clear();
  std::vector<web::TUniTreeNode*> made;
  made.reserve(nodes.size());
  for (auto& n : nodes) {
    web::TUniTreeNode* node = tree.Items.AddChild(n.Parent >= 0 ? made[static_cast<std::size_t>(n.Parent)] : nullptr,
                                                  std::move(n.Text));  // a copy when the list stays
    node->SetImageIndex(n.ImageIndex);
    node->SetSelectedIndex(n.SelectedIndex);
    if (!n.Enabled) node->SetEnabled(false);
    made.push_back(node);
  }
}

}  // namespace

void FillTree(web::TUniTreeView& tree, TTreeNodes&& nodes) {
  AddNodes(tree, nodes);
  TTreeNodes().swap(nodes);
}

void FillTree(web::TUniTreeView& tree, const TTreeNodes& nodes) { AddNodes(tree, nodes); }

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
  if (!cached) {
    FillTree(tree, std::move(nodes));
    return true;
  }
  // The tree gets the texts' copies; the list goes to the writer, which composes and writes the file after the
  // answer (the next load of the file waits for it).
  FillTree(tree, nodes);
  TViewCacheWriter::Instance().Write(file, kind, std::move(nodes));
  return true;
}
