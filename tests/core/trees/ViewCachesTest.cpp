// The view cache files: their text, the round trip of both trees with awkward names, damaged files, an empty
// tree and a very deep one.
#include "core/trees/ViewCaches.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

class ViewCaches : public ::testing::Test {
 protected:
  // Adds a node and returns its index.
  static int Add(TTreeNodes& nodes, int parent, const std::string& text, int image, int id, bool enabled = true) {
    nodes.push_back({parent, text, image, id, enabled});
    return static_cast<int>(nodes.size()) - 1;
  }
  fs::path File(const std::string& name) const { return folder / "cache" / "English.ini" / name; }
  void Plant(const std::string& name, const std::string& bytes) const {
    fs::create_directories(File(name).parent_path());
    folder.Write("cache/English.ini/" + name, bytes);
  }
  std::string Read(const std::string& name) const { return folder.Read("cache/English.ini/" + name); }

  TempFolder folder{"kr-view-caches"};
};

// The tree as shown, one line per node in display order: depth, image, selected index, enabled, text.
std::string Shown(const TTreeNodes& nodes) {
  std::vector<std::vector<int>> children(nodes.size());
  std::vector<int> pending;
  for (std::size_t i = nodes.size(); i-- > 0;)
    (nodes[i].Parent >= 0 ? children[static_cast<std::size_t>(nodes[i].Parent)] : pending)
        .push_back(static_cast<int>(i));
  for (auto& c : children) std::reverse(c.begin(), c.end());  // the roots stay last first: the first is taken first
  std::vector<int> depth(nodes.size(), 0);
  std::string out;
  while (!pending.empty()) {
    const int i = pending.back();
    pending.pop_back();
    const TTreeNode& n = nodes[static_cast<std::size_t>(i)];
    if (n.Parent >= 0) depth[static_cast<std::size_t>(i)] = depth[static_cast<std::size_t>(n.Parent)] + 1;
    out += std::to_string(depth[static_cast<std::size_t>(i)]) + " " + std::to_string(n.ImageIndex) + " " +
           std::to_string(n.SelectedIndex) + (n.Enabled ? " on " : " off ") + n.Text + "\n";
    const auto& c = children[static_cast<std::size_t>(i)];
    pending.insert(pending.end(), c.rbegin(), c.rend());
  }
  return out;
}

std::string Line(int depth, int image, int id, bool on, const std::string& text) {
  return std::to_string(depth) + " " + std::to_string(image) + " " + std::to_string(id) + (on ? " on " : " off ") +
         text + "\n";
}

// Names that the file's line rules would break: line breaks, outer blanks, quotes, "=", "[", ";", backslashes.
const std::string Awkward[] = {"  lead\r\nline  ", "\"quoted\"", "a = b [c] ; d \\ e\\n", "\tКириллица\t", ""};

}  // namespace

TEST_F(ViewCaches, AFunctionsTreeIsStoredNodeByNodeInItsFiveSections) {
  TTreeNodes nodes;
  const int none = Add(nodes, -1, "No category", 42, -1, false);
  const int ops = Add(nodes, -1, "Ops [Responsible]", 43, 7);
  const int sub = Add(nodes, ops, "Sub", 43, 8, false);
  Add(nodes, none, "Pay", 10, 11, false);
  const int plan = Add(nodes, sub, "Plan", 10, 12);
  Add(nodes, plan, "Do \"it\"", 20, 31);
  WriteFunctionsCache(File("7-functions.ini"), nodes);
  EXPECT_EQ(Read("7-functions.ini"),
            "[Text]\n0=\"No category\"\n1=\"Ops [Responsible]\"\n2=\"Sub\"\n3=\"Pay\"\n4=\"Plan\"\n5=\"Do \"it\"\"\n"
            "\n[Parent]\n0=-1\n1=-1\n2=7\n3=-1\n4=8\n5=12\n"
            "\n[ImageIndex]\n0=42\n1=43\n2=43\n3=10\n4=10\n5=20\n"
            "\n[SelectedIndex]\n0=-1\n1=7\n2=8\n3=11\n4=12\n5=31\n"
            "\n[Enabled]\n0=0\n1=1\n2=0\n3=0\n4=1\n5=1\n");
}

// Folders three deep, processes and documents under the no-category node; the functions of a process come back
// in the reverse of their stored order, everything else as stored.
TEST_F(ViewCaches, BothTreesComeBackWithTheirNamesExactly) {
  TTreeNodes f;
  const int none = Add(f, -1, Awkward[0], 42, -1, false);
  const int a = Add(f, -1, Awkward[1], 43, 1);
  const int b = Add(f, a, Awkward[2], 43, 2, false);
  const int c = Add(f, b, Awkward[3], 43, 3);
  const int p1 = Add(f, c, "P1", 10, 11);
  const int p2 = Add(f, none, Awkward[4], 10, 12, false);
  for (int i = 0; i < 3; ++i) Add(f, p1, Awkward[i], 20, 100 + i);
  Add(f, p2, Awkward[3], 20, 103);
  WriteFunctionsCache(File("7-functions.ini"), f);

  TTreeNodes d;
  const int noneD = Add(d, -1, Awkward[0], 42, -1);
  const int x = Add(d, -1, Awkward[1], 43, 1);
  const int y = Add(d, x, Awkward[2], 43, 2);
  const int z = Add(d, y, "Z", 43, 3);
  for (int folder : {z, y, x, noneD})
    for (int i = 0; i < 2; ++i)
      Add(d, folder, Awkward[(d[static_cast<std::size_t>(folder)].SelectedIndex + 1 + i) % 5], 5, 20 + i);
  WriteDocumentsCache(File("7-documents.ini"), d);

  const auto functions = RestoreFunctionsCache(File("7-functions.ini"));
  const auto documents = RestoreDocumentsCache(File("7-documents.ini"));
  ASSERT_TRUE(functions && documents);
  EXPECT_EQ(Shown(*documents), Shown(d));
  const std::string reversed = Line(0, 42, -1, false, Awkward[0]) + Line(1, 10, 12, false, Awkward[4]) +
                               Line(2, 20, 103, true, Awkward[3]) + Line(0, 43, 1, true, Awkward[1]) +
                               Line(1, 43, 2, false, Awkward[2]) + Line(2, 43, 3, true, Awkward[3]) +
                               Line(3, 10, 11, true, "P1") + Line(4, 20, 102, true, Awkward[2]) +
                               Line(4, 20, 101, true, Awkward[1]) + Line(4, 20, 100, true, Awkward[0]);
  EXPECT_EQ(Shown(*functions), reversed);
  EXPECT_NE(Shown(f), reversed);
  // Parents come before their children in the restored lists.
  for (const TTreeNodes* nodes : {&*functions, &*documents})
    for (std::size_t i = 0; i < nodes->size(); ++i) EXPECT_LT((*nodes)[i].Parent, static_cast<int>(i));
}

// Missing or unreadable values read as empty, -1 and not enabled; a parent not found, or one below the node
// itself, leaves the node where it is; an empty file gives an empty tree, a missing one none.
TEST_F(ViewCaches, ADamagedFileGivesTheDefaults) {
  Plant("f.ini",
        "[Text]\n0=Root\n1=\"Orphan\"\n2=odd\n3=A\n4=B\n5=P\n"
        "[Parent]\n1=999\n2=abc\n3=40\n4=30\n5=-1\n"
        "[ImageIndex]\n0=43\n1=43\n2=x\n3=43\n4=43\n5=10\n"
        "[SelectedIndex]\n0=5\n1=6\n2=\n3=30\n4=40\n5=50\n"
        "[Enabled]\n0=yes\n1=1\n");
  Plant("d.ini",
        "[CategoryName]\n0=\"F\"\n[CategoryIndex]\n0=9\n[CategoryImage]\n0=43\n[CategoryParent]\n0=77\n"
        "[DocName]\n1=\"Lost\"\n2=\"Kept\"\n[DocIndex]\n2=12\n[DocCategory]\n1=55\n2=9\n");
  Plant("empty.ini", "");
  const auto functions = RestoreFunctionsCache(File("f.ini"));
  const auto documents = RestoreDocumentsCache(File("d.ini"));
  ASSERT_TRUE(functions && documents);
  // A goes under B; B under A would put it below itself. P names no folder and there is no no-category node.
  EXPECT_EQ(Shown(*functions), Line(0, 43, 5, false, "Root") + Line(0, 43, 6, true, "Orphan") +
                                   Line(0, -1, -1, false, "odd") + Line(0, 43, 40, false, "B") +
                                   Line(1, 43, 30, false, "A") + Line(0, 10, 50, false, "P"));
  EXPECT_EQ(Shown(*documents), Line(0, 43, 9, true, "F") + Line(1, 5, 12, true, "Kept") + Line(0, 5, -1, true, "Lost"));
  const auto empty = RestoreFunctionsCache(File("empty.ini"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(RestoreDocumentsCache(File("missing.ini")));
}

// A folder stored before its parent folder (a file not written in node-list order) still comes back below it.
TEST_F(ViewCaches, AnEntryBeforeItsParentComesBackBelowIt) {
  Plant("g.ini",
        "[Text]\n0=C\n1=R\n2=M\n[Parent]\n0=2\n1=-1\n2=1\n[ImageIndex]\n0=43\n1=43\n2=43\n"
        "[SelectedIndex]\n0=3\n1=1\n2=2\n[Enabled]\n0=1\n1=1\n2=1\n");
  const auto restored = RestoreFunctionsCache(File("g.ini"));
  ASSERT_TRUE(restored);
  EXPECT_EQ(Shown(*restored), Line(0, 43, 1, true, "R") + Line(1, 43, 2, true, "M") + Line(2, 43, 3, true, "C"));
  for (std::size_t i = 0; i < restored->size(); ++i) EXPECT_LT((*restored)[i].Parent, static_cast<int>(i));
}

TEST_F(ViewCaches, AnEmptyTreeLeavesNoFile) {
  Plant("7-functions.ini", "[Text]\n0=old\n");
  WriteFunctionsCache(File("7-functions.ini"), {});
  EXPECT_FALSE(fs::exists(File("7-functions.ini")));
}

// A chain of 100,000 folders, each below the one before, comes back whole, without recursion and without
// looking up each folder's ancestors.
TEST_F(ViewCaches, AHundredThousandLevelChainComesBack) {
  constexpr int depth = 100000;
  TTreeNodes chain;
  for (int i = 0; i < depth; ++i) Add(chain, i - 1, "f" + std::to_string(i), 43, i + 1);
  WriteFunctionsCache(File("deep.ini"), chain);
  const auto restored = RestoreFunctionsCache(File("deep.ini"));
  ASSERT_TRUE(restored);
  EXPECT_EQ(*restored, chain);
}
