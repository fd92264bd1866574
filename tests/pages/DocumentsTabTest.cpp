// The documents tab over the document organisation: marks, placement, access, search, the user without a worker,
// its view cache and the card a double click may open.
#include <sys/resource.h>

#include <csignal>

#include "pages/DocumentUnit.h"
#include "tests/support/DocumentOrganisation.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/pages/TreeDump.h"

using namespace org_test;
using namespace pages_test;

namespace {

class DocumentsTab : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    auto m = Db();
    proc = FillProcesses(m, org);
    docs = FillDocuments(m, org, proc);
  }

  // Signs in, opens the tab and runs its load.
  TMainForm& Open(const std::string& user = "Anna", const std::string& password = "anna1",
                  const std::string& language = "") {
    TMainForm& p = SignIn(user, password, language);
    t->ActivateTab(p.Tab_MyDocuments);
    EXPECT_TRUE(p.LoadDocumentsTimer.Enabled());
    t->Tick(p.LoadDocumentsTimer);
    return p;
  }
  void ReRead(TMainForm& p) {
    t->Click(p.Button_ReReadMyDocuments);
    t->Tick(p.LoadDocumentsTimer);
  }
  fs::path Cache(int user, const std::string& language = "English.ini") const {
    // The file as the load leaves it, once the writer has put it in place.
    const fs::path file = Root() / "cache" / language / (std::to_string(user) + "-documents.ini");
    TViewCacheWriter::Instance().Settle(file);
    return file;
  }
  std::string S(const std::string& lng) const { return " [" + lng + "]"; }
  void Rename(int document, const std::string& name) {
    auto m = Db();
    auto d = *m.Find<TLiteDocument>(document);
    d.DocumentName = name;
    m.Update(d);
  }

  // Anna's tree as built from the fixture.
  std::string AnnasTree(const std::string& handbook = "Handbook") {
    const TUniMainModule& m = Module();
    const std::string r = S(m.Lng_Responsible3), u = S(m.Lng_Uses);
    return Line(0, 42, -1, true, m.Lng_NoCategory) + Line(1, 5, docs.RoleMemo, true, "Role memo" + r) +
           Line(0, 43, docs.Policies, true, "Policies") + Line(1, 43, docs.HR, true, "HR") +
           Line(2, 43, docs.Forms, true, "Forms") + Line(3, 43, docs.Templates, true, "Templates") +
           Line(4, 5, docs.TemplateB, true, "Template B" + u) + Line(3, 5, docs.FormA, true, "Form A" + u) +
           Line(2, 5, docs.Contract, true, "Contract" + r + r + u) +
           Line(1, 5, docs.Handbook, true, handbook + r + r + u) + Line(0, 43, docs.Zeta, true, "Zeta") +
           Line(1, 5, docs.Contract, true, "Contract" + r + r + u) + Line(1, 5, docs.LoopDoc, true, "Loop doc" + u);
  }

  // The document nodes' texts without their suffixes, in the order the tree shows them.
  static std::vector<std::string> DocumentNames(const web::TUniTreeView& tree) {
    std::vector<std::string> out;
    auto walk = [&](auto&& self, const web::TUniTreeNode* n) -> void {
      if (n->ImageIndex() == 5) out.push_back(n->Text().substr(0, n->Text().find(" [")));
      for (const auto* c : n->Children()) self(self, c);
    };
    for (const auto* root : tree.Items.Roots()) walk(walk, root);
    return out;
  }

  ProcessOrg proc;
  DocumentOrg docs;
};

}  // namespace

// Named as the worker and through a post held once: two suffixes; through a post held twice: two; used through
// a document block, or a group block two levels above (and on a category loop); without access, shown nowhere;
// in two folders, alike in both; the Archive chain and the unconcerned go; categories off the root get no folder.
TEST_F(DocumentsTab, MarksPlacesAndPrunesTheWorkersDocuments) {
  TMainForm& p = Open();
  EXPECT_EQ(Dump(p.MyDocumentsTree), AnnasTree());
  EXPECT_FALSE(p.Panel_SearchDocs.Visible());
  EXPECT_TRUE(fs::exists(Cache(org.Anna)));
  EXPECT_FALSE(fs::exists(Root() / "temp" / "English.ini" / (std::to_string(org.Anna) + "-documents.ini")));
}

// No worker: no posts, the roles of the rows stored under -1, and a worker row naming -1 matches; the empty
// no-category node and the Policies chain go.
TEST_F(DocumentsTab, AUserWithoutAWorkerReadsTheRowsStoredUnderMinusOne) {
  TMainForm& p = Open("Boris", "");
  const std::string r = S(Module().Lng_Responsible3);
  EXPECT_EQ(Dump(p.MyDocumentsTree), Line(0, 43, docs.Zeta, true, "Zeta") +
                                         Line(1, 5, docs.ClerkMemo, true, "Clerk memo" + r) +
                                         Line(1, 5, docs.Vacant, true, "Vacant" + r));
}

// Only a document without any category row is uncategorised; a row naming a category that does not exist (-1
// among them) puts it in no folder, beside a real one it is in that one alone.
TEST_F(DocumentsTab, TheNoCategoryNodeHoldsOnlyDocumentsWithoutCategoryRows) {
  const struct {
    const char* rows;
    std::vector<int> categories;
    std::vector<std::string> folders;
  } cases[] = {
      {"none", {}, {"No category"}},
      {"-1 only", {-1}, {}},
      {"a missing id", {4242}, {}},
      {"a real one beside -1", {-1, docs.Policies}, {"Policies"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    {
      auto m = Db();
      m.Connection().Execute("DELETE FROM LITE_DOCUMENT_CATEGORY WHERE DOCUMENT_ID = :d", {docs.RoleMemo});
      for (int category : c.categories) {
        TLiteDocumentCategory l;
        l.DocumentId = docs.RoleMemo;
        l.CategoryId = category;
        m.Save(l);
      }
    }
    fs::remove(Cache(org.Anna));
    const TMainForm& p = Open();
    std::vector<std::string> folders;
    for (int i = 0; i < p.MyDocumentsTree.Items.Count(); ++i)
      if (const auto* n = p.MyDocumentsTree.Items[i]; n->ImageIndex() == 5 && n->SelectedIndex() == docs.RoleMemo)
        folders.push_back(n->Parent()->Text());
    EXPECT_EQ(folders, c.folders) << Dump(p.MyDocumentsTree);
  }
}

TEST_F(DocumentsTab, ASearchConsidersMatchingNamesOnlyAndLeavesNoCache) {
  struct Case {
    const char* text;
    bool strict;
    std::vector<std::string> documents;
  };
  const Case cases[] = {
      {"CON", false, {"Contract", "Contract"}},
      {"contract", true, {"Contract", "Contract"}},
      {"con", true, {}},
      {"secret", false, {}},
      {"o", false, {"Role memo", "Form A", "Contract", "Handbook", "Contract", "Loop doc"}},
  };
  TMainForm& p = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    t->Type(p.SearchDocuments, c.text);
    t->Check(p.CheckBox_SearchDocumentsStrict, c.strict);
    t->Change(p.SearchDocuments);
    t->Click(p.SearchDocumentsBar.Button);
    EXPECT_FALSE(fs::exists(Cache(org.Anna)));  // the search button deletes it
    t->Tick(p.LoadDocumentsTimer);
    EXPECT_EQ(DocumentNames(p.MyDocumentsTree), c.documents) << Dump(p.MyDocumentsTree);
    EXPECT_TRUE(p.Panel_SearchDocs.Visible());
    EXPECT_FALSE(fs::exists(Cache(org.Anna)));
  }
}

TEST_F(DocumentsTab, TheStoredTreeIsShownUntilAReRead) {
  Open();
  const std::string stored = ReadFile(Cache(org.Anna));
  Rename(docs.Handbook, "Manual");
  TMainForm& p = Open();  // a later session of the same user
  EXPECT_EQ(Dump(p.MyDocumentsTree), AnnasTree());

  // A search load neither reads the file nor writes it.
  t->Type(p.SearchDocuments, "Manual");
  t->Change(p.SearchDocuments);
  t->Run([&] { p.LoadDocumentsData(); });
  EXPECT_EQ(DocumentNames(p.MyDocumentsTree), std::vector<std::string>{"Manual"});
  EXPECT_EQ(ReadFile(Cache(org.Anna)), stored);

  t->Type(p.SearchDocuments, "");
  t->Change(p.SearchDocuments);
  t->Click(p.Button_ReReadMyDocuments);
  EXPECT_FALSE(fs::exists(Cache(org.Anna)));
  t->Tick(p.LoadDocumentsTimer);
  EXPECT_EQ(Dump(p.MyDocumentsTree), AnnasTree("Manual"));
  EXPECT_NE(ReadFile(Cache(org.Anna)).find("Manual"), std::string::npos);
}

TEST_F(DocumentsTab, EachUserAndLanguageHasFilesOfItsOwn) {
  const std::string annasTree = Dump(Open().MyDocumentsTree);
  const std::string borisTree = Dump(Open("Boris", "").MyDocumentsTree);
  const std::string russianTree = Dump(Open("Anna", "anna1", "Russian.ini").MyDocumentsTree);
  EXPECT_NE(russianTree, annasTree);
  for (const fs::path& f : {Cache(org.Anna), Cache(org.Boris), Cache(org.Anna, "Russian.ini")})
    EXPECT_TRUE(fs::exists(f)) << f;
  // Each later load shows its own file.
  EXPECT_EQ(Dump(Open("Boris", "").MyDocumentsTree), borisTree);
  EXPECT_EQ(Dump(Open().MyDocumentsTree), annasTree);
  EXPECT_EQ(Dump(Open("Anna", "anna1", "Russian.ini").MyDocumentsTree), russianTree);
}

TEST_F(DocumentsTab, WithTheCacheOffNoFileIsReadOrWrittenButAReReadDeletesOne) {
  std::string ini = ReadFile(Root() / "Server.ini");
  ini.insert(ini.find("[DB]\n") + 5, "EnableDBCache=0\n");
  WriteFile(Root() / "Server.ini", ini);
  const std::string planted = "[CategoryName]\n0=\"Planted\"\n[CategoryIndex]\n0=-1\n[CategoryImage]\n0=42\n";
  fs::create_directories(Cache(org.Anna).parent_path());
  WriteFile(Cache(org.Anna), planted);

  TMainForm& p = Open();
  EXPECT_EQ(Dump(p.MyDocumentsTree), AnnasTree());
  EXPECT_EQ(ReadFile(Cache(org.Anna)), planted);
  ReRead(p);
  EXPECT_EQ(Dump(p.MyDocumentsTree), AnnasTree());
  EXPECT_FALSE(fs::exists(Cache(org.Anna)));
}

TEST_F(DocumentsTab, AnEmptyTreeLeavesNoFileAndTheNextLoadBuildsAgain) {
  Db().Connection().Execute("DELETE FROM LITE_DOCUMENT_RESPONSIBLE WHERE DOCUMENT_ID = :d", {docs.Vacant});
  Db().Connection().Execute("DELETE FROM LITE_ROLE_RESPONSIBLE WHERE WORKER_ID = -1");
  EXPECT_EQ(Dump(Open("Boris", "").MyDocumentsTree), "");
  EXPECT_FALSE(fs::exists(Cache(org.Boris)));
  {
    auto m = Db();
    TLiteDocumentResponsible r;
    r.DocumentId = docs.Vacant;
    r.ElementId = -1;
    r.ElementTypeId = 0;
    m.Save(r);
  }
  EXPECT_EQ(DocumentNames(Open("Boris", "").MyDocumentsTree), std::vector<std::string>{"Vacant"});
}

TEST_F(DocumentsTab, ADoubleClickOpensACardOnlyWhileTheDocumentMayBeSeen) {
  Open();
  Db().Connection().Execute("DELETE FROM LITE_DOCUMENT_ACCESS WHERE DOCUMENT_ID = :d", {docs.Handbook});
  TMainForm& p = Open();
  ASSERT_EQ(Dump(p.MyDocumentsTree), AnnasTree());  // restored: the Handbook is still listed
  auto node = [&](int image, int id) {
    for (int i = 0; i < p.MyDocumentsTree.Items.Count(); ++i)
      if (auto* n = p.MyDocumentsTree.Items[i]; n->ImageIndex() == image && n->SelectedIndex() == id) return n;
    throw std::logic_error("no such node");
  };
  t->Run([&] {
    EXPECT_EQ(p.DocumentCardOf(*node(5, docs.Handbook)), std::nullopt);
    EXPECT_EQ(p.DocumentCardOf(*node(5, docs.RoleMemo)), docs.RoleMemo);
    EXPECT_EQ(p.DocumentCardOf(*node(43, docs.Policies)), std::nullopt);
    EXPECT_EQ(p.DocumentCardOf(*node(42, -1)), std::nullopt);
  });
  t->DblClickNode(p.MyDocumentsTree, node(5, docs.Handbook)->AbsoluteIndex());
  EXPECT_TRUE(t->Dialogs().empty());
  EXPECT_EQ(dynamic_cast<TDocumentForm*>(t->Top()), nullptr);
  t->DblClickNode(p.MyDocumentsTree, node(5, docs.RoleMemo)->AbsoluteIndex());
  auto* card = dynamic_cast<TDocumentForm*>(t->Top());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->DocId.Text(), std::to_string(docs.RoleMemo));
}

// A write that fails part-way (the file size limit stops it) leaves no file, whole or part; the answer has gone
// before it, so the load shows its built tree without an error, and the next load builds again.
TEST_F(DocumentsTab, AFailedWriteLeavesNoFileAndTheNextLoadBuildsAgain) {
  TMainForm& p = SignIn();
  t->ActivateTab(p.Tab_MyDocuments);
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  t->Tick(p.LoadDocumentsTimer);
  const fs::path file = Cache(org.Anna);  // the write is done under the limit
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, SIG_DFL);

  EXPECT_TRUE(t->Dialogs().empty());
  EXPECT_FALSE(p.MaskVisible());
  EXPECT_EQ(Dump(p.MyDocumentsTree), AnnasTree());
  EXPECT_TRUE(fs::is_empty(file.parent_path()));
  EXPECT_EQ(Dump(Open().MyDocumentsTree), AnnasTree());
  EXPECT_TRUE(fs::exists(Cache(org.Anna)));
}

// Any key in an empty box reloads (and deletes the file); in a box with text only Enter does.
TEST_F(DocumentsTab, KeyRulesOfTheSearchBox) {
  TMainForm& p = Open();
  ASSERT_TRUE(fs::exists(Cache(org.Anna)));
  t->Type(p.SearchDocuments, "hand");
  t->KeyUp(p.SearchDocuments, 'D');
  EXPECT_FALSE(p.LoadDocumentsTimer.Enabled());
  EXPECT_TRUE(fs::exists(Cache(org.Anna)));
  t->KeyUp(p.SearchDocuments, 13);
  EXPECT_TRUE(p.LoadDocumentsTimer.Enabled());
  EXPECT_FALSE(fs::exists(Cache(org.Anna)));
  t->Tick(p.LoadDocumentsTimer);
  EXPECT_EQ(DocumentNames(p.MyDocumentsTree), std::vector<std::string>{"Handbook"});
  t->Type(p.SearchDocuments, "");
  t->KeyUp(p.SearchDocuments, 'X');
  EXPECT_TRUE(p.LoadDocumentsTimer.Enabled());
  t->Tick(p.LoadDocumentsTimer);
  EXPECT_EQ(Dump(p.MyDocumentsTree), AnnasTree());
  EXPECT_FALSE(p.Panel_SearchDocs.Visible());
  EXPECT_TRUE(fs::exists(Cache(org.Anna)));
}

// The link lookups by FunctionID and block identifier are the database's comparisons: under a collation that
// ignores letter case, "F4" names Anna's f4 and "DB2" the block "db2".
TEST_F(DocumentsTab, TheDatabaseComparesTheLinkTexts) {
  {
    auto m = Db();
    DeclareCaseInsensitive(m.Connection(), "LITE_PROCESS_DOCUMENT_IDFUNCTION_IDBLOCKS", {"FUNCTION_ID"});
    DeclareCaseInsensitive(m.Connection(), "LITE_PROCESS_DOCUMENTS_BLOCKS", {"BLOCK_ID"});
    TLiteProcessDocumentIDFunctionIDBlocks l;
    l.ProcessId = proc.Budget;
    l.FunctionID = "F4";
    l.DocumentBlockID = "db2";
    m.Save(l);
    TLiteProcessDocumentsBlocks b;
    b.ProcessId = proc.Budget;
    b.BlockID = "DB2";
    b.DocumentId = docs.Unconcerned;
    m.Save(b);
  }
  TMainForm& p = Open();
  EXPECT_EQ(p.MyDocumentsTree.Items[0]->Children().back()->Text(), "Unconcerned" + S(Module().Lng_Uses))
      << Dump(p.MyDocumentsTree);
}
