/*
 * Builds flat tree node lists in which every parent comes before its children, in depth-first
 * order, and removes nodes picked by a test together with everything below them. ForestOrder
 * orders rows given by parent index; AppendForest maps each row's parent Id to a row, orders the
 * rows with ForestOrder and appends them as nodes; Prune compacts the node vector in place and
 * renumbers the parents.
 */
#include "core/trees/TreeNodes.h"

#include <unordered_map>
#include <utility>

std::vector<TForestPlace> ForestOrder(const std::vector<int>& ParentOf) {
  const std::size_t n = ParentOf.size();
  auto isRow = [n](int p) { return p >= 0 && static_cast<std::size_t>(p) < n; };
  // The children of each row, in row order, as ranges of one array.
  std::vector<std::size_t> first(n + 1, 0);
  for (int p : ParentOf)
    if (isRow(p)) ++first[static_cast<std::size_t>(p) + 1];
  for (std::size_t r = 0; r < n; ++r) first[r + 1] += first[r];
  std::vector<int> children(first[n]);
  std::vector<std::size_t> next(first.begin(), first.end() - 1);
  std::vector<int> pending;  // rows still to place, the next one last
  for (std::size_t r = 0; r < n; ++r) {
    const int p = ParentOf[r];
    if (isRow(p)) children[next[static_cast<std::size_t>(p)]++] = static_cast<int>(r);
  }
  // Roots are pushed in reverse so the first root is popped first.
  for (std::size_t r = n; r-- > 0;)
    if (ParentOf[r] == -1) pending.push_back(static_cast<int>(r));

  // Each row has one parent, so it is met at most once.
  std::vector<TForestPlace> order;
  order.reserve(n);
  std::vector<int> placeOf(n, -1);
  while (!pending.empty()) {
    const int r = pending.back();
    pending.pop_back();
    const int p = ParentOf[static_cast<std::size_t>(r)];
    // A parent is always placed before its children, so its placeOf is already set when the child
    // reads it.
    placeOf[static_cast<std::size_t>(r)] = static_cast<int>(order.size());
    order.push_back({r, p == -1 ? -1 : placeOf[static_cast<std::size_t>(p)]});
    const std::size_t from = first[static_cast<std::size_t>(r)], to = first[static_cast<std::size_t>(r) + 1];
    // Children are pushed in reverse so they pop in row order; rows whose parent is -2, out of
    // range or in a cycle are never reached and are left out.
    for (std::size_t c = to; c-- > from;) pending.push_back(children[c]);
  }
  return order;
}

void AppendForest(TTreeNodes& nodes, std::vector<TForestRow> rows, int rootParent) {
  std::unordered_map<int, int> rowOf;
  rowOf.reserve(rows.size());
  // With a repeated Id, try_emplace keeps the first such row as the parent that children attach
  // to.
  for (std::size_t r = 0; r < rows.size(); ++r) rowOf.try_emplace(rows[r].Id, static_cast<int>(r));
  std::vector<int> parentOf(rows.size(), -1);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].ParentId == -1) continue;
    const auto it = rowOf.find(rows[r].ParentId);
    parentOf[r] = it == rowOf.end() ? -2 : it->second;  // -2: a parent no row has, never reached
  }
  const int base = static_cast<int>(nodes.size());
  const std::vector<TForestPlace> order = ForestOrder(parentOf);
  nodes.reserve(nodes.size() + order.size());
  for (const TForestPlace& place : order) {
    TForestRow& row = rows[static_cast<std::size_t>(place.Row)];
    // Places are relative to this batch, so non-root parents are shifted past the nodes already in
    // the list.
    nodes.push_back({place.Parent == -1 ? rootParent : base + place.Parent, std::move(row.Text), row.ImageIndex,
                     row.Id, row.Enabled});
  }
}

void Prune(TTreeNodes& nodes, const std::function<bool(std::size_t index, bool hasChildren)>& remove) {
  std::vector<int> children(nodes.size(), 0);
  for (const TTreeNode& n : nodes)
    if (n.Parent >= 0) ++children[static_cast<std::size_t>(n.Parent)];
  std::vector<bool> removed(nodes.size(), false);
  bool any = false;
  // Walking from the end decides every child before its parent, and each removal lowers the
  // parent's child count, so a parent emptied here can be removed in the same pass.
  for (std::size_t i = nodes.size(); i-- > 0;) {
    if (!remove(i, children[i] > 0)) continue;
    removed[i] = any = true;
    if (nodes[i].Parent >= 0) --children[static_cast<std::size_t>(nodes[i].Parent)];
  }
  if (!any) return;
  std::vector<int> newIndex(nodes.size(), -1);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const int parent = nodes[i].Parent;
    // A node below a removed one goes with it.
    if (removed[i] || (parent >= 0 && newIndex[static_cast<std::size_t>(parent)] == -1)) continue;
    newIndex[i] = static_cast<int>(kept);
    TTreeNode& n = nodes[kept++];
    // Skips moving a node onto itself while nothing before it has been dropped.
    if (&n != &nodes[i]) n = std::move(nodes[i]);
    if (parent >= 0) n.Parent = newIndex[static_cast<std::size_t>(parent)];
  }
  nodes.resize(kept);
}

void PruneChildless(TTreeNodes& nodes, int keepImage) {
  // Removes childless nodes whose image is not keepImage, and through the backward walk also
  // parents that are left without children by this.
  Prune(nodes, [&](std::size_t i, bool hasChildren) { return nodes[i].ImageIndex != keepImage && !hasChildren; });
}
