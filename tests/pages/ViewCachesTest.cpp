// The view cache files: their text, the round trip of both trees with awkward names, damaged files, and the
// functions tab's use of its file.
#include "core/ViewCaches.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/pages/ProcessOrganisation.h"
#include "tests/pages/TreeDump.h"

using namespace pages_test;

namespace {

class ViewCaches : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    page = &SignIn();
  }
  // Runs `fn` inside the session, where the page's trees may change.
  template <class Fn>
  void InSession(Fn&& fn) {
    t->Run([&] { fn(); });
  }
  static web::TUniTreeNode* Add(web::TUniTreeNodes& items, web::TUniTreeNode* parent, const std::string& text,
                                int image, int id, bool enabled = true) {
    web::TUniTreeNode* n = items.AddChild(parent, text);
    n->SetImageIndex(image);
    n->SetSelectedIndex(id);
    n->SetEnabled(enabled);
    return n;
  }
  fs::path File(const std::string& name) const { return Root() / "cache" / "English.ini" / name; }

  TMainForm* page = nullptr;
};

// Names that the file's line rules would break: line breaks, outer blanks, quotes, "=", "[", ";", backslashes.
const std::string Awkward[] = {"  lead\r\nline  ", "\"quoted\"", "a = b [c] ; d \\ e\\n", "\tКириллица\t", ""};

}  // namespace

TEST_F(ViewCaches, AFunctionsTreeIsStoredNodeByNodeInItsFiveSections) {
  const fs::path file = File("7-functions.ini");
  InSession([&] {
    auto& items = page->MyFunctionsTree.Items;
    auto* none = Add(items, nullptr, "No category", 42, -1, false);
    auto* ops = Add(items, nullptr, "Ops [Responsible]", 43, 7);
    auto* sub = Add(items, ops, "Sub", 43, 8, false);
    Add(items, none, "Pay", 10, 11, false);
    auto* plan = Add(items, sub, "Plan", 10, 12);
    Add(items, plan, "Do \"it\"", 20, 31);
    WriteFunctionsCache(file, items);
  });
  EXPECT_EQ(ReadFile(file),
            "[Text]\n0=\"No category\"\n1=\"Ops [Responsible]\"\n2=\"Sub\"\n3=\"Pay\"\n4=\"Plan\"\n5=\"Do \"it\"\"\n"
            "\n[Parent]\n0=-1\n1=-1\n2=7\n3=-1\n4=8\n5=12\n"
            "\n[ImageIndex]\n0=42\n1=43\n2=43\n3=10\n4=10\n5=20\n"
            "\n[SelectedIndex]\n0=-1\n1=7\n2=8\n3=11\n4=12\n5=31\n"
            "\n[Enabled]\n0=0\n1=1\n2=0\n3=0\n4=1\n5=1\n");
}

// Folders three deep, processes and documents under the no-category node; the functions of a process come back
// in the reverse of their stored order, everything else as stored.
TEST_F(ViewCaches, BothTreesComeBackWithTheirNamesExactly) {
  const fs::path functions = File("7-functions.ini"), documents = File("7-documents.ini");
  std::string functionsDump, documentsDump;
  InSession([&] {
    auto& f = page->MyFunctionsTree.Items;
    auto* none = Add(f, nullptr, Awkward[0], 42, -1, false);
    auto* a = Add(f, nullptr, Awkward[1], 43, 1);
    auto* b = Add(f, a, Awkward[2], 43, 2, false);
    auto* c = Add(f, b, Awkward[3], 43, 3);
    auto* p1 = Add(f, c, "P1", 10, 11);
    auto* p2 = Add(f, none, Awkward[4], 10, 12, false);
    for (int i = 0; i < 3; ++i) Add(f, p1, Awkward[i], 20, 100 + i);
    Add(f, p2, Awkward[3], 20, 103);
    WriteFunctionsCache(functions, f);
    functionsDump = Dump(page->MyFunctionsTree);

    auto& d = page->MyDocumentsTree.Items;
    auto* noneD = Add(d, nullptr, Awkward[0], 42, -1);
    auto* x = Add(d, nullptr, Awkward[1], 43, 1);
    auto* y = Add(d, x, Awkward[2], 43, 2);
    auto* z = Add(d, y, "Z", 43, 3);
    for (auto* folder : {z, y, x, noneD})
      for (int i = 0; i < 2; ++i) Add(d, folder, Awkward[(folder->SelectedIndex() + 1 + i) % 5], 5, 20 + i);
    WriteDocumentsCache(documents, d);
    documentsDump = Dump(page->MyDocumentsTree);

    f.Clear();
    d.Clear();
    EXPECT_TRUE(RestoreFunctionsCache(functions, f));
    EXPECT_TRUE(RestoreDocumentsCache(documents, d));
  });
  EXPECT_EQ(Dump(page->MyDocumentsTree), documentsDump);
  const std::string reversed = Line(0, 42, -1, false, Awkward[0]) + Line(1, 10, 12, false, Awkward[4]) +
                               Line(2, 20, 103, true, Awkward[3]) + Line(0, 43, 1, true, Awkward[1]) +
                               Line(1, 43, 2, false, Awkward[2]) + Line(2, 43, 3, true, Awkward[3]) +
                               Line(3, 10, 11, true, "P1") + Line(4, 20, 102, true, Awkward[2]) +
                               Line(4, 20, 101, true, Awkward[1]) + Line(4, 20, 100, true, Awkward[0]);
  EXPECT_EQ(Dump(page->MyFunctionsTree), reversed);
  EXPECT_NE(functionsDump, reversed);
}

// Missing or unreadable values read as empty, -1 and not enabled; a parent not found, or one below the node
// itself, leaves the node where it is; an empty file gives an empty tree, a missing one none.
TEST_F(ViewCaches, ADamagedFileGivesTheDefaults) {
  fs::create_directories(File("").parent_path());
  WriteFile(File("f.ini"),
            "[Text]\n0=Root\n1=\"Orphan\"\n2=odd\n3=A\n4=B\n5=P\n"
            "[Parent]\n1=999\n2=abc\n3=40\n4=30\n5=-1\n"
            "[ImageIndex]\n0=43\n1=43\n2=x\n3=43\n4=43\n5=10\n"
            "[SelectedIndex]\n0=5\n1=6\n2=\n3=30\n4=40\n5=50\n"
            "[Enabled]\n0=yes\n1=1\n");
  WriteFile(File("d.ini"),
            "[CategoryName]\n0=\"F\"\n[CategoryIndex]\n0=9\n[CategoryImage]\n0=43\n[CategoryParent]\n0=77\n"
            "[DocName]\n1=\"Lost\"\n2=\"Kept\"\n[DocIndex]\n2=12\n[DocCategory]\n1=55\n2=9\n");
  WriteFile(File("empty.ini"), "");
  InSession([&] {
    EXPECT_TRUE(RestoreFunctionsCache(File("f.ini"), page->MyFunctionsTree.Items));
    EXPECT_TRUE(RestoreDocumentsCache(File("d.ini"), page->MyDocumentsTree.Items));
  });
  // A goes under B; B under A would put it below itself. P names no folder and there is no no-category node.
  EXPECT_EQ(Dump(page->MyFunctionsTree), Line(0, 43, 5, false, "Root") + Line(0, 43, 6, true, "Orphan") +
                                             Line(0, -1, -1, false, "odd") + Line(0, 43, 40, false, "B") +
                                             Line(1, 43, 30, false, "A") + Line(0, 10, 50, false, "P"));
  EXPECT_EQ(Dump(page->MyDocumentsTree),
            Line(0, 43, 9, true, "F") + Line(1, 5, 12, true, "Kept") + Line(0, 5, -1, true, "Lost"));
  InSession([&] {
    EXPECT_TRUE(RestoreFunctionsCache(File("empty.ini"), page->MyFunctionsTree.Items));
    EXPECT_EQ(page->MyFunctionsTree.Items.Count(), 0);
    Add(page->MyDocumentsTree.Items, nullptr, "kept", 42, -1);
    EXPECT_FALSE(RestoreDocumentsCache(File("missing.ini"), page->MyDocumentsTree.Items));
    EXPECT_EQ(page->MyDocumentsTree.Items.Count(), 4);
  });
}

TEST_F(ViewCaches, AnEmptyTreeLeavesNoFile) {
  fs::create_directories(File("").parent_path());
  WriteFile(File("7-functions.ini"), "[Text]\n0=old\n");
  InSession([&] { WriteFunctionsCache(File("7-functions.ini"), page->MyFunctionsTree.Items); });
  EXPECT_FALSE(fs::exists(File("7-functions.ini")));
}

namespace {

class FunctionsTabCache : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    auto m = Db();
    FillProcesses(m, org);
  }
  TMainForm& Open() {
    TMainForm& p = SignIn();
    t->ActivateTab(p.Tab_MyFunctions);
    t->Tick(p.LoadFunctionsTimer);
    return p;
  }
  fs::path File() const { return Root() / "cache" / "English.ini" / (std::to_string(org.Anna) + "-functions.ini"); }
};

}  // namespace

// The next session shows the stored tree, each process's functions reversed; the re-read deletes the file and
// the load stores the tree anew.
TEST_F(FunctionsTabCache, TheTabShowsItsStoredTreeUntilAReRead) {
  const std::string built = Dump(Open().MyFunctionsTree);
  ASSERT_TRUE(fs::exists(File()));
  Db().Connection().Execute("UPDATE LITE_PROCESSES SET PROCESS_NAME = 'Renamed'");
  TMainForm& p = Open();
  const std::string restored = Dump(p.MyFunctionsTree);
  EXPECT_EQ(restored.find("Renamed"), std::string::npos);
  // The same lines, in another order below the processes.
  auto sorted = [](const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sorted(restored), sorted(built));
  EXPECT_NE(restored, built);

  t->Click(p.Button_ReReadMyFunctions);
  EXPECT_FALSE(fs::exists(File()));
  t->Tick(p.LoadFunctionsTimer);
  EXPECT_NE(Dump(p.MyFunctionsTree).find("Renamed"), std::string::npos);
  EXPECT_NE(ReadFile(File()).find("Renamed"), std::string::npos);
}
