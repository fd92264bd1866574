#pragma once
// The tree model the loaders build, the view caches store and the pages fill their tree controls from: a node
// list in creation order, every node after its parent and the children of one parent in the order shown.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One node. Parent is the index of an earlier node, -1 at the root. SelectedIndex is the database Id of what
// the node shows (-1 for a no-category node).
struct TTreeNode {
  int Parent = -1;
  std::string Text;
  int ImageIndex = 0;
  int SelectedIndex = -1;
  bool Enabled = true;
  bool operator==(const TTreeNode&) const = default;
};
using TTreeNodes = std::vector<TTreeNode>;

// A place in a forest's order: the row shown there and the place of its parent (-1 at the root).
struct TForestPlace {
  int Row = -1, Parent = -1;
};

// The forest whose row r hangs under row `ParentOf[r]` (-1: a root), root-down, each row's children directly
// after it in row order. A row whose parent chain does not end at a root (a missing parent, a loop) is never
// reached. Iterative, so a chain of any depth costs no stack; linear in the rows.
std::vector<TForestPlace> ForestOrder(const std::vector<int>& ParentOf);

// A row of a forest stored as (Id, parent Id): roots have ParentId -1. The node made for it gets Id as its
// selected index.
struct TForestRow {
  int Id = -1, ParentId = -1;
  std::string Text;
  int ImageIndex = 0;
  bool Enabled = true;
};

// Appends the rows in ForestOrder under `rootParent` (a node index, -1 for the root), parents found by Id.
void AppendForest(TTreeNodes& nodes, std::vector<TForestRow> rows, int rootParent = -1);

// Walks the list from the last node to the first and removes, with its subtree, every node i for which
// `remove(i, hasChildren)` holds; hasChildren counts only the children still there, which were all asked
// before (parents precede their children), so one walk removes every branch left empty.
void Prune(TTreeNodes& nodes, const std::function<bool(std::size_t index, bool hasChildren)>& remove);

// Removes every node whose image is not `keepImage` and that has no children left.
void PruneChildless(TTreeNodes& nodes, int keepImage);
