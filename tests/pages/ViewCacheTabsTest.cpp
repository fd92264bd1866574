// The view cache files the two tabs write for the document organisation (names with quotes, backslashes and a
// line break included), byte for byte against the files in tests/pages/golden/; and the functions tab's use of
// its file.
#include "pages/SelectWorkerUnit.h"
#include "tests/support/DocumentOrganisation.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/pages/TreeDump.h"
#include "tests/support/ResidentMemory.h"

using namespace org_test;
using namespace pages_test;

namespace {

class ViewCacheTabs : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    auto m = Db();
    proc = FillProcesses(m, org);
    docs = FillDocuments(m, org, proc);
    auto handbook = *m.Find<TLiteDocument>(docs.Handbook);
    handbook.DocumentName = "Hand\"book\" \\ one\r\ntwo";
    m.Update(handbook);
    auto budget = *m.Find<TLiteProcesses>(proc.Budget);
    budget.ProcessName = " Budget = [x] ; y ";
    m.Update(budget);
  }
  fs::path Cache(const std::string& name) const {
    // The file as the load leaves it, once the writer has put it in place.
    const fs::path file = Root() / "cache" / "English.ini" / (std::to_string(org.Anna) + name);
    TViewCacheWriter::Instance().Settle(file);
    return file;
  }
  TMainForm& OpenFunctions() {
    TMainForm& p = SignIn();
    t->ActivateTab(p.Tab_MyFunctions);
    t->Tick(p.LoadFunctionsTimer);
    return p;
  }
  static std::string Golden(const std::string& name) {
    const char* source = std::getenv("KR_SOURCE_DIR");
    return ReadFile(fs::path(source ? source : ".") / "tests/pages/golden" / name);
  }
  ProcessOrg proc;
  DocumentOrg docs;
};

}  // namespace

TEST_F(ViewCacheTabs, BothTabsWriteTheirFilesByteForByte) {
  TMainForm& p = SignIn();
  t->ActivateTab(p.Tab_MyFunctions);
  t->Tick(p.LoadFunctionsTimer);
  t->ActivateTab(p.Tab_MyDocuments);
  t->Tick(p.LoadDocumentsTimer);
  const std::string functions = Golden("anna-functions.ini"), documents = Golden("anna-documents.ini");
  ASSERT_FALSE(functions.empty());
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(ReadFile(Cache("-functions.ini")), functions);
  EXPECT_EQ(ReadFile(Cache("-documents.ini")), documents);
}

// The next session shows the stored tree, each process's functions reversed; the re-read deletes the file and
// the load stores the tree anew.
TEST_F(ViewCacheTabs, TheFunctionsTabShowsItsStoredTreeUntilAReRead) {
  const std::string built = Dump(OpenFunctions().MyFunctionsTree);
  ASSERT_TRUE(fs::exists(Cache("-functions.ini")));
  Db().Connection().Execute("UPDATE LITE_PROCESSES SET PROCESS_NAME = 'Renamed'");
  TMainForm& p = OpenFunctions();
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
  EXPECT_FALSE(fs::exists(Cache("-functions.ini")));
  t->Tick(p.LoadFunctionsTimer);
  EXPECT_NE(Dump(p.MyFunctionsTree).find("Renamed"), std::string::npos);
  EXPECT_NE(ReadFile(Cache("-functions.ini")).find("Renamed"), std::string::npos);
}

// A stored file's image index far outside the image list: the rows show without a picture, at no cost that
// grows with the number.
TEST_F(ViewCacheTabs, AnImageIndexOutsideTheListShowsTheRowWithoutAPicture) {
  OpenFunctions();
  std::string cache = ReadFile(Cache("-functions.ini"));
  const std::string stored = "[ImageIndex]\n0=42\n1=43\n2=43\n";
  const auto images = cache.find(stored);
  ASSERT_NE(images, std::string::npos);
  cache.replace(images, stored.size(), "[ImageIndex]\n0=42\n1=2147483647\n2=100000000\n");
  { std::ofstream(Cache("-functions.ini"), std::ios::binary) << cache; }

  std::string page;
  const long grown = testsupport::PeakGrowthKiB([&] {
    TMainForm& p = OpenFunctions();
    EXPECT_FALSE(t->HasCommand("msg")) << t->LastAnswer().substr(0, 500);
    const std::string tree = Dump(p.MyFunctionsTree);
    EXPECT_NE(tree.find("0 2147483647 2 off Finance [Takes part]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("0 100000000 1 on Operations [Responsible]"), std::string::npos) << tree;
    page = t->Document();
  });
  EXPECT_LT(grown, 50 * 1024) << "KiB";
  for (const char* text : {"Finance [Takes part]", "Operations [Responsible]"}) {
    const auto row = page.find(std::string("<span class=\"kr-nt\">") + text + "</span>");
    ASSERT_NE(row, std::string::npos) << text;
    const auto li = page.rfind("<li", row);
    EXPECT_EQ(page.substr(li, row - li).find("kr-icon"), std::string::npos) << text;
  }
}

// A worker picked on the personal tab but not saved: both tabs build that worker's tree, and neither shows nor
// stores it through the user's files, so the user's next session shows his own worker's trees.
TEST_F(ViewCacheTabs, APendingWorkerPickLeavesTheUsersFilesAlone) {
  auto openBoth = [&] {
    TMainForm& p = OpenFunctions();
    t->ActivateTab(p.Tab_MyDocuments);
    t->Tick(p.LoadDocumentsTimer);
    return std::pair{Dump(p.MyFunctionsTree), Dump(p.MyDocumentsTree)};
  };
  const auto [ownFunctions, ownDocuments] = openBoth();
  ASSERT_TRUE(fs::exists(Cache("-functions.ini")));
  ASSERT_TRUE(fs::exists(Cache("-documents.ini")));

  TMainForm& p = SignIn();
  t->Click(p.Button_SelectWorker);
  auto& picker = t->Form<TSelectWorkerForm>();
  t->Tick(picker.LoadTimer);
  t->DblClickCell(picker.WorkersList, 1, 1);
  ASSERT_EQ(Module().SelectedWorkerId, org.Ivan);
  t->ActivateTab(p.Tab_MyFunctions);
  t->Tick(p.LoadFunctionsTimer);
  EXPECT_NE(Dump(p.MyFunctionsTree), ownFunctions);
  t->Click(p.Button_ReReadMyFunctions);
  t->Tick(p.LoadFunctionsTimer);
  t->ActivateTab(p.Tab_MyDocuments);
  t->Tick(p.LoadDocumentsTimer);
  EXPECT_NE(Dump(p.MyDocumentsTree), ownDocuments);
  t->Click(p.Button_ReReadMyDocuments);
  t->Tick(p.LoadDocumentsTimer);

  // The re-reads deleted the files: built again for his own worker, and stored.
  EXPECT_EQ(openBoth(), std::pair(ownFunctions, ownDocuments));
  EXPECT_NE(ReadFile(Cache("-functions.ini")).find("Plan budget"), std::string::npos);
}
