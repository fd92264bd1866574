// Filling a tree control from a node list: every node under its parent, as deep as the list goes.
#include "pages/FillTree.h"

#include <gtest/gtest.h>

#include "platform/web/Form.h"
#include "platform/web/TestSession.h"

namespace {

struct TreeForm : web::TUniForm {
  static constexpr const char* FormName = "TreeForm";
  web::TUniTreeView Tree{this, "Tree"};
};

template <class Fn>
void WithTree(Fn&& fn) {
  web::AppClasses classes;
  classes.MainForm = web::FormClass<TreeForm>();
  web::TestSession t(classes);
  t.Start();
  t.Run([&] { fn(t.Form<TreeForm>().Tree); });
}

}  // namespace

// The nodes' values and parents as listed; the tree's former nodes are gone.
TEST(FillTree, AddsEveryNodeUnderItsParent) {
  WithTree([](web::TUniTreeView& tree) {
    tree.Items.AddChild(nullptr, "old");
    FillTree(tree, {{-1, "root", 43, 7, false}, {0, "child", 10, 8, true}, {-1, "second", 42, -1, true},
                    {0, "child 2", 20, 9, true}});
    ASSERT_EQ(tree.Items.Count(), 4);
    const web::TUniTreeNode& root = *tree.Items[0];
    EXPECT_EQ(root.Text(), "root");
    EXPECT_EQ(root.ImageIndex(), 43);
    EXPECT_EQ(root.SelectedIndex(), 7);
    EXPECT_FALSE(root.Enabled());
    ASSERT_EQ(root.Count(), 2);
    EXPECT_EQ(root.Children()[1]->Text(), "child 2");
    EXPECT_TRUE(root.Children()[1]->Enabled());
    EXPECT_EQ(tree.Items.Roots().size(), 2u);
  });
}

// A chain of 100,000 levels: filled without recursion, each node below the one before.
TEST(FillTree, AHundredThousandLevelChainFillsWithoutRecursion) {
  constexpr int depth = 100000;
  TTreeNodes chain;
  for (int i = 0; i < depth; ++i) chain.push_back({i - 1, "n" + std::to_string(i), 43, i});
  WithTree([&](web::TUniTreeView& tree) {
    FillTree(tree, std::move(chain));
    ASSERT_EQ(tree.Items.Count(), depth);
    int levels = 0;
    for (const web::TUniTreeNode* n = tree.Items[depth - 1]; n->Parent(); n = n->Parent()) ++levels;
    EXPECT_EQ(levels, depth - 1);
    EXPECT_EQ(tree.Items[depth - 1]->Text(), "n" + std::to_string(depth - 1));
  });
}
