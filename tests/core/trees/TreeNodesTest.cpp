// The node list's forest walker and prune.
#include "core/trees/TreeNodes.h"

#include <gtest/gtest.h>

namespace {

// "text<parent text" of every node in list order.
std::string Shape(const TTreeNodes& nodes) {
  std::string out;
  for (const TTreeNode& n : nodes)
    out += n.Text + (n.Parent >= 0 ? "<" + nodes[static_cast<std::size_t>(n.Parent)].Text : "") + " ";
  return out;
}

TForestRow Row(int id, int parent, std::string text) { return {id, parent, std::move(text), 43, true}; }

}  // namespace

// Children follow their parent in row order; a missing parent and a loop are never reached; rows land under the
// node given as their root, with their Ids as selected indices.
TEST(TreeNodes, AForestComesRootDownInRowOrder) {
  TTreeNodes nodes{{-1, "top", 42, -1}};
  AppendForest(nodes, {Row(5, -1, "a"), Row(6, 9, "stray"), Row(7, 5, "a1"), Row(8, -1, "b"), Row(9, 10, "loop1"),
                       Row(10, 9, "loop2"), Row(11, 5, "a2"), Row(12, 7, "a1x"), Row(13, 13, "self")},
               0);
  EXPECT_EQ(Shape(nodes), "top a<top a1<a a1x<a1 a2<a b<top ");
  EXPECT_EQ(nodes[4].SelectedIndex, 11);
  EXPECT_EQ(nodes[4].ImageIndex, 43);
}

// A chain far deeper than any stack would allow a recursion to go.
TEST(TreeNodes, AHundredThousandLevelChainIsWalkedWithoutRecursion) {
  constexpr int depth = 100000;
  std::vector<int> parentOf(depth);
  for (int r = 0; r < depth; ++r) parentOf[static_cast<std::size_t>(r)] = r + 1 < depth ? r + 1 : -1;  // the root last
  const std::vector<TForestPlace> order = ForestOrder(parentOf);
  ASSERT_EQ(order.size(), static_cast<std::size_t>(depth));
  for (int place = 0; place < depth; ++place) {
    EXPECT_EQ(order[static_cast<std::size_t>(place)].Row, depth - 1 - place);
    EXPECT_EQ(order[static_cast<std::size_t>(place)].Parent, place - 1);
  }
}

// One walk from the last node removes a branch left empty whole; a removed node takes its subtree along, kept
// or not; what stays keeps its order and its parents.
TEST(TreeNodes, OnePruneWalkRemovesEveryBranchLeftEmpty) {
  TTreeNodes nodes{{-1, "r", 43}, {0, "empty", 43}, {1, "emptier", 43}, {0, "kept", 43}, {3, "leaf", 20},
                   {-1, "doomed", 10}, {5, "orphaned", 20}};
  std::vector<bool> asked(nodes.size(), false);
  Prune(nodes, [&](std::size_t i, bool hasChildren) {
    asked[i] = true;
    for (std::size_t later = i + 1; later < asked.size(); ++later) EXPECT_TRUE(asked[later]);
    return nodes[i].Text == "doomed" || (nodes[i].ImageIndex != 20 && !hasChildren);
  });
  EXPECT_EQ(Shape(nodes), "r kept<r leaf<kept ");

  TTreeNodes none{{-1, "a", 20}, {0, "b", 20}};
  PruneChildless(none, 20);
  EXPECT_EQ(Shape(none), "a b<a ");
}
