// The process and process-category cards over the cards fixture: the diagram shown from the scratch folder,
// the captions, the process reports by their rules, missing rows and empty diagrams.
#include <gtest/gtest.h>

#include "tests/pages/CardsFixture.h"

namespace pages_test {
using namespace org_test;
namespace {

using Names = std::vector<std::string>;

class ProcessCards : public CardsFixture {
 protected:
  std::string PictureUrl(const std::string& name) { return "/temp/" + t->GetSession().FolderName() + "/" + name; }
  // The width a BMP file's header gives (0 for anything shorter than one).
  int BmpWidth(const std::string& name) {
    const std::string b = ReadFile(SessionFolder() / name);
    if (b.size() < 26 || b.compare(0, 2, "BM") != 0) return 0;
    return static_cast<unsigned char>(b[18]) | static_cast<unsigned char>(b[19]) << 8;
  }
};

TEST_F(ProcessCards, ProcessReportsFollowTheOwnAndCategoryRules) {
  SignInWithTemplateRows();
  const auto id = [](int v) { return std::to_string(v); };
  const struct { const char* what; int process; Names listed; } cases[] = {
      {"category 3, named by its own rule", Shipping,
       {"Process Shipping", "Process every", "Process of category 3"}},
      {"another process of category 3", Process, {"Process every", "Process of category 3"}},
      {"category 4", Returns, {"Process every", "Process of category 4"}},
      // GetProcessCategoryId gives -1 for a missing process.
      {"a missing process", 4242, {"Process every", "Process of no category"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto& card = OpenProcess(c.process);
    EXPECT_EQ(card.ReportsList.Items.Lines(), c.listed);
    t->Click(card.Button_Close);
  }
  auto& card = OpenProcess(Shipping);
  t->Select(card.ReportsList, 0);
  t->DblClick(card.ReportsList);
  auto& viewer = t->Form<TReportForm>();
  EXPECT_EQ(viewer.Caption(), "Process Shipping");
  EXPECT_EQ(viewer.TemplateObject.Text(), "10");
  EXPECT_EQ(viewer.ElementId.Text(), id(Shipping));
  EXPECT_EQ(viewer.TemplateId.Text(), id(Templates["Process Shipping"][0]));
}

TEST_F(ProcessCards, TheDiagramIsDrawnIntoTheScratchFolderAndReplacedOnReopening) {
  SignInWithTemplateRows();
  const std::string dgr = "process-" + std::to_string(Shipping) + ".dgr";
  auto& card = OpenProcess(Shipping);
  EXPECT_EQ(card.Caption(), "Shipping");
  EXPECT_EQ(card.ProcessImage.Url(), PictureUrl(dgr + ".bmp"));
  // The image takes only a path of this server.
  for (const char* other : {"//elsewhere.example/a.bmp", "javascript:alert(1)", "https://elsewhere.example/a.bmp"})
    EXPECT_THROW(t->Run([&] { card.ProcessImage.SetURL(other); }), std::invalid_argument) << other;
  const int first = BmpWidth(dgr + ".bmp");
  EXPECT_GT(first, 120);
  t->Click(card.Button_Close);

  // Reopened after the stored diagram changed: both scratch files are written afresh.
  {
    auto m = Db();
    TLiteProcesses p = *m.Find<TLiteProcesses>(Shipping);
    p.ProcessData.Data = std::string(SmallDiagram).replace(SmallDiagram.find("Width = 120"), 11, "Width = 300");
    m.Update(p, {"ProcessData"});
  }
  auto& again = OpenProcess(Shipping);
  EXPECT_NE(ReadFile(SessionFolder() / dgr).find("Width = 300"), std::string::npos);
  EXPECT_GT(BmpWidth(dgr + ".bmp"), first);
  EXPECT_NE(t->AnswerHtml().find(PictureUrl(dgr + ".bmp")), std::string::npos);
  t->Click(again.Button_Close);

  // An empty stored diagram, a missing process: no picture; the missing one keeps the default caption.
  EXPECT_EQ(OpenProcess(Returns).ProcessImage.Url(), "");
  t->Click(t->Form<TProcessForm>().Button_Close);
  auto& missing = OpenProcess(4242);
  EXPECT_EQ(missing.ProcessImage.Url(), "");
  EXPECT_EQ(missing.Caption(), Module().Lng_Process);
}

TEST_F(ProcessCards, CategoryCard) {
  SignInWithTemplateRows();
  auto& card = OpenCategory(SubCategory);
  EXPECT_EQ(card.Caption(), "Logistics");
  EXPECT_EQ(card.CategoryImage.Url(), PictureUrl("category-" + std::to_string(SubCategory) + ".dgr.bmp"));
  t->Click(card.Button_Close);
  auto& top = OpenCategory(TopCategory);  // no diagram stored
  EXPECT_EQ(top.Caption(), "Top");
  EXPECT_EQ(top.CategoryImage.Url(), "");
  t->Click(top.Button_Close);
  auto& missing = OpenCategory(4242);
  EXPECT_EQ(missing.Caption(), Module().Lng_ProcessCategory2);
  EXPECT_EQ(missing.CategoryImage.Url(), "");
  t->Click(missing.Button_Close);

  // A damaged diagram is reported; the card stays open.
  {
    auto m = Db();
    TLiteProcessCategories c = *m.Find<TLiteProcessCategories>(SubCategory);
    c.CategoryData.Data = "object atDiagram1: TatDiagram\n  object B: TFlowActionBlock\n    Hint = 'cut";
    m.Update(c, {"CategoryData"});
  }
  auto& damaged = OpenCategory(SubCategory);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("category-" + std::to_string(SubCategory) + ".dgr"), std::string::npos);
  EXPECT_EQ(t->Top(), &damaged);
}

}  // namespace
}  // namespace pages_test
