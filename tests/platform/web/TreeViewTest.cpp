// The tree's node list: positions, removal of subtrees and the one-pass prune.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/Form.h"
#include "platform/web/TestSession.h"
#include "tests/platform/web/demo/DemoPages.h"

using namespace web;

namespace {

struct TreeForm : TUniForm {
  static constexpr const char* FormName = "TreeForm";
  TUniTreeView Tree{this, "Tree"};
};

// "text@index" of every node in list order, children in brackets after their parent's name.
std::string Shape(const TUniTreeNodes& items) {
  std::string out;
  for (int i = 0; i < items.Count(); ++i) {
    const TUniTreeNode* n = items[i];
    out += n->Text() + "@" + std::to_string(n->AbsoluteIndex());
    if (n->Parent()) out += "<" + n->Parent()->Text();
    out += ' ';
  }
  return out;
}

template <class Fn>
void WithTree(Fn&& fn) {
  TestSession t(DemoClasses());
  t.Start();
  t.Run([&] {
    TreeForm f;
    fn(f.Tree);
    return 0;
  });
}

}  // namespace

TEST(TreeView, DeleteTakesTheSubtreeAndRenumbers) {
  WithTree([](TUniTreeView& tree) {
    auto& items = tree.Items;
    TUniTreeNode* a = items.AddChild(nullptr, "a");
    TUniTreeNode* b = items.AddChild(a, "b");
    TUniTreeNode* c = items.AddChild(nullptr, "c");
    items.AddChild(b, "d");
    TUniTreeNode* e = items.AddChild(c, "e");
    tree.SetSelected(items[3]);
    items.Delete(b);
    EXPECT_EQ(Shape(items), "a@0 c@1 e@2<c ");
    EXPECT_EQ(tree.Selected(), nullptr);  // the selected node went with its parent
    EXPECT_TRUE(a->Children().empty());
    EXPECT_EQ(items.IndexOf(e), 2);
    EXPECT_EQ(items.IndexOf(nullptr), -1);
    items.Delete(nullptr);
    EXPECT_EQ(items.Count(), 3);
  });
}

TEST(TreeView, PruneAsksChildrenFirstAndRemovesInOnePass) {
  WithTree([](TUniTreeView& tree) {
    auto& items = tree.Items;
    // root1 > (leaf1 > x), root2 > keep, root3 > (gone1, gone2)
    TUniTreeNode* root1 = items.AddChild(nullptr, "root1");
    TUniTreeNode* root2 = items.AddChild(nullptr, "root2");
    TUniTreeNode* root3 = items.AddChild(nullptr, "root3");
    TUniTreeNode* leaf1 = items.AddChild(root1, "leaf1");
    items.AddChild(root2, "keep");
    items.AddChild(root3, "gone1");
    items.AddChild(root3, "gone2");
    items.AddChild(leaf1, "x");
    tree.SetSelected(items[7]);
    std::string asked;
    items.Prune([&](const TUniTreeNode& n) {
      asked += n.Text() + ":" + std::to_string(n.Count()) + " ";
      if (n.Text().rfind("gone", 0) == 0 || n.Text() == "leaf1") return true;
      return n.Text().rfind("root", 0) == 0 && !n.HasChildren();  // a childless root goes
    });
    // Last to first; root3 sees no children once both of its went, root1 none once leaf1 went.
    EXPECT_EQ(asked, "x:0 gone2:0 gone1:0 keep:0 leaf1:1 root3:0 root2:1 root1:0 ");
    EXPECT_EQ(Shape(items), "root2@0 keep@1<root2 ");  // x, kept itself, went with leaf1
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_EQ(root2->Count(), 1);
  });
}
