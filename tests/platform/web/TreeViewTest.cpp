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

// ---- what the browser gets ------------------------------------------------------------------------------------

namespace {

// A page whose tree is larger than a tree sent whole: a root of many leaves, a root with a small subtree.
struct BigTreeForm : TUniForm {
  static constexpr const char* FormName = "BigTreeForm";
  BigTreeForm() {
    OnCreate = [this] {
      TUniTreeNode* many = Tree.Items.AddChild(nullptr, "many");
      for (int i = 0; i < TUniTreeView::WholeTreeNodes + 100; ++i) Tree.Items.AddChild(many, "leaf " + std::to_string(i));
      TUniTreeNode* small = Tree.Items.AddChild(nullptr, "small");
      TUniTreeNode* mid = Tree.Items.AddChild(small, "mid");
      Tree.Items.AddChild(mid, "deep");
      Tree.Items[1]->SetEnabled(false);
    };
    Tree.OnClick = [this] { clicked = Tree.Selected() ? Tree.Selected()->Text() : "none"; };
    Rename.OnClick = [this] { Tree.Items[5]->SetText("leaf <renamed>"); };
  }
  TUniTreeView Tree{this, "Tree"};
  TUniButton Rename{this, "Rename"};
  std::string clicked;
};

struct BigTree {
  TestSession t{[] {
    AppClasses c;
    c.MainForm = [](Session& s) -> TUniForm& { return s.FormOf<BigTreeForm>(); };
    return c;
  }()};
  BigTreeForm* page = nullptr;
  BigTree() {
    t.Start();
    page = &t.Form<BigTreeForm>();
  }
  int Index(const std::string& text) {
    for (int i = 0; i < page->Tree.Items.Count(); ++i)
      if (page->Tree.Items[i]->Text() == text) return i;
    return -1;
  }
};

bool Has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

}  // namespace

TEST(TreeView, ACollapsedNodesChildrenReachTheBrowserWhenOpened) {
  BigTree b;
  const std::string first = b.t.Document();
  EXPECT_TRUE(Has(first, ">many<") && Has(first, ">small<"));
  EXPECT_FALSE(Has(first, "leaf 0<")) << "the children of a collapsed node stay on the server";
  EXPECT_TRUE(Has(first, "kr-parent kr-lazy\" data-i=\"0\""));

  b.t.OpenNode(b.page->Tree, 0);
  const std::string opened = b.t.AnswerHtml();
  EXPECT_TRUE(Has(b.t.LastAnswer(), "\"patch\""));
  EXPECT_TRUE(Has(opened, ">leaf 0<") && Has(opened, ">leaf 1099<"));
  EXPECT_FALSE(Has(opened, ">small<")) << "only the opened node and its children";
  EXPECT_TRUE(Has(opened, "class=\"kr-node kr-off\" data-i=\"1\" data-l=\"1\""));  // enabled state and level kept
  EXPECT_TRUE(b.page->Tree.Items[0]->Expanded());

  // A click on a child carries its creation-order position.
  const int leaf = b.Index("leaf 700");
  b.t.ClickNode(b.page->Tree, leaf);
  EXPECT_EQ(b.page->clicked, "leaf 700");
  b.t.ClickNode(b.page->Tree, 1);  // disabled: no click
  EXPECT_EQ(b.page->clicked, "leaf 700");

  // A node whose children the browser never asked for: its own row is there, and it opens with its expanded
  // descendants.
  const int small = b.Index("small"), mid = b.Index("mid");
  b.t.Run([&] { b.page->Tree.Items[mid]->SetExpanded(true); return 0; });
  b.t.OpenNode(b.page->Tree, small);
  const std::string both = b.t.AnswerHtml();
  EXPECT_TRUE(Has(both, ">mid<") && Has(both, ">deep<"));
}

TEST(TreeView, AStaleVersionOpensNothing) {
  BigTree b;
  b.t.Document();
  const int old = b.page->Tree.Version();
  b.t.Run([&] { b.page->Tree.Items.AddChild(nullptr, "added"); return 0; });
  b.t.Post({0, b.page->Id(), b.page->Tree.Id(), "expand", {{"node", "0"}, {"v", std::to_string(old)}}, {}});
  EXPECT_FALSE(b.page->Tree.Items[0]->Expanded());
  EXPECT_FALSE(Has(b.t.AnswerHtml(), ">leaf 0<"));
  // Nor does a node past the end, or one without children.
  b.t.Post({0, b.page->Id(), b.page->Tree.Id(), "expand", {{"node", "999999"}, {"v", std::to_string(b.page->Tree.Version())}}, {}});
  b.t.OpenNode(b.page->Tree, 2);
  EXPECT_FALSE(b.page->Tree.Items[2]->Expanded());
}

TEST(TreeView, AOneNodeChangeAnswersWithThatNodeOnly) {
  BigTree b;
  b.t.Document();
  b.t.OpenNode(b.page->Tree, 0);
  b.t.Click(b.page->Rename);
  const std::string answer = b.t.LastAnswer();
  EXPECT_TRUE(Has(answer, "\"patch\""));
  EXPECT_FALSE(Has(answer, "\"html\"")) << "no new render of the tree";
  EXPECT_TRUE(Has(b.t.AnswerHtml(), "leaf &lt;renamed&gt;"));
  EXPECT_FALSE(Has(b.t.AnswerHtml(), ">leaf 5<"));
  EXPECT_LT(answer.size(), 1000u);
  // A change of the nodes' structure draws the tree again, with a new version.
  const int old = b.page->Tree.Version();
  b.t.Run([&] { b.page->Tree.Items.Delete(b.page->Tree.Items[3]); return 0; });
  b.t.Click(b.page->Rename);
  EXPECT_GT(b.page->Tree.Version(), old);
  EXPECT_TRUE(Has(b.t.LastAnswer(), "\"html\""));
}

TEST(TreeView, TheBrowsersExpandStateLeavesTheNodesItNeverGot) {
  BigTree b;
  b.t.Document();
  const int mid = b.Index("mid");
  b.t.Run([&] { b.page->Tree.Items[mid]->SetExpanded(true); return 0; });  // below the collapsed "small"
  b.t.OpenNode(b.page->Tree, 0);
  // The browser closed "many" again and selected leaf 3.
  b.t.SelectNode(b.page->Tree, b.Index("leaf 3"));
  b.t.Post({0, b.page->Id(), b.page->Tree.Id(), "expand", {{"node", "-5"}, {"v", "0"}},
            {{b.page->Tree.Id(), std::to_string(b.page->Tree.Version()) + ":" + std::to_string(b.Index("leaf 3")) + ":"}}});
  EXPECT_FALSE(b.page->Tree.Items[0]->Expanded());
  EXPECT_TRUE(b.page->Tree.Items[mid]->Expanded());
  EXPECT_EQ(b.page->Tree.Selected()->Text(), "leaf 3");
}

TEST(TreeView, AChainOfAHundredThousandLevelsIsWalkedWithoutRecursion) {
  WithTree([](TUniTreeView& tree) {
    constexpr int depth = 100000;
    TUniTreeNode* n = nullptr;
    for (int i = 0; i < depth; ++i) n = tree.Items.AddChild(n, "level " + std::to_string(i));
    EXPECT_EQ(n->Level(), depth - 1);
    tree.FullExpand();
    std::string html;
    tree.Render(html);
    std::size_t rows = 0;
    for (std::size_t at = html.find("<li "); at != std::string::npos; at = html.find("<li ", at + 1)) ++rows;
    EXPECT_EQ(rows, static_cast<std::size_t>(depth));
    EXPECT_TRUE(Has(html, "data-l=\"99999\""));
    int asked = 0;
    tree.Items.Prune([&](const TUniTreeNode& node) { ++asked; return node.TextView() == "level 50000"; });
    EXPECT_EQ(asked, depth);
    EXPECT_EQ(tree.Items.Count(), 50000);
    tree.Items.Delete(tree.Items[0]);
    EXPECT_EQ(tree.Items.Count(), 0);
    for (int i = 0; i < depth; ++i) n = tree.Items.AddChild(i ? n : nullptr, "again");
  });  // and freed with the page
}
