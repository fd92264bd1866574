// The view cache files the two tabs write for the document organisation (names with quotes, backslashes and a
// line break included), byte for byte against the files in tests/pages/golden/.
#include "tests/pages/DocumentOrganisation.h"
#include "tests/pages/MainPageFixture.h"

using namespace pages_test;

namespace {

// Fixture: the document organisation, with one document and one process renamed so the written
// files must carry awkward names; the renames come after FillDocuments because they look rows up
// by the ids it returns.
class ViewCacheGolden : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    auto m = Db();
    proc = FillProcesses(m, org);
    docs = FillDocuments(m, org, proc);
    auto handbook = *m.Find<TLiteDocument>(docs.Handbook);
    // Quotes, a backslash and a CR LF line break in one name, so the golden file pins how each is
    // written.
    handbook.DocumentName = "Hand\"book\" \\ one\r\ntwo";
    m.Update(handbook);
    auto budget = *m.Find<TLiteProcesses>(proc.Budget);
    // Outer blanks and "=", "[" and ";", which the file's line rules would otherwise read as part
    // of the format.
    budget.ProcessName = " Budget = [x] ; y ";
    m.Update(budget);
  }
  fs::path Cache(const std::string& name) const {
    // Files are named by Anna's id plus a suffix: if org.Anna were 5, "-functions.ini" gives
    // cache/English.ini/5-functions.ini.
    return Root() / "cache" / "English.ini" / (std::to_string(org.Anna) + name);
  }
  static std::string Golden(const std::string& name) {
    // With KR_SOURCE_DIR unset, the golden folder is looked for relative to the working directory.
    const char* source = std::getenv("KR_SOURCE_DIR");
    return ReadFile(fs::path(source ? source : ".") / "tests/pages/golden" / name);
  }
  ProcessOrg proc;
  DocumentOrg docs;
};

}  // namespace

TEST_F(ViewCacheGolden, BothTabsWriteTheirFilesByteForByte) {
  TMainForm& p = SignIn();
  t->ActivateTab(p.Tab_MyFunctions);
  // Each tab is activated and its load timer ticked in turn, which builds that tab's tree and
  // writes its file.
  t->Tick(p.LoadFunctionsTimer);
  t->ActivateTab(p.Tab_MyDocuments);
  t->Tick(p.LoadDocumentsTimer);
  const std::string functions = Golden("anna-functions.ini"), documents = Golden("anna-documents.ini");
  // Stops on an empty golden text, so a golden file that could not be read never passes against an
  // empty cache.
  ASSERT_FALSE(functions.empty());
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(ReadFile(Cache("-functions.ini")), functions);
  EXPECT_EQ(ReadFile(Cache("-documents.ini")), documents);
}
