// The document card over the cards fixture: information text, attachments (several opened at once), reports.
#include <gtest/gtest.h>

#include "tests/pages/CardsFixture.h"

namespace pages_test {
namespace {

using Names = std::vector<std::string>;

class DocumentCard : public CardsFixture {
 protected:
  // Selects these items of FilesList, as the browser posts them, and double-clicks.
  void OpenFiles(TDocumentForm& card, const std::string& indices) {
    t->Type(card.FilesList, indices);
    t->DblClick(card.FilesList);
  }
};

TEST_F(DocumentCard, ShowsTheTextTheFilesAndTheReportsOfItsCategories) {
  SignInWithTemplateRows();
  auto& card = OpenDocument(Contract);
  EXPECT_EQ(card.Caption(), "Contract");
  EXPECT_NE(card.LongInfo.HTML().find("Договор"), std::string::npos) << card.LongInfo.HTML();
  EXPECT_TRUE(fs::exists(SessionFolder() / ("doc-" + std::to_string(Contract) + ".rtf.html")));
  EXPECT_EQ(card.FilesList.Items.Lines(), (Names{"a.txt", "a.txt", "site.url", "z.lnk"}));
  EXPECT_EQ(card.ReportsList.Items.Lines(), (Names{"Doc every", "Doc of category 17"}));
  t->Select(card.ReportsList, 1);
  t->DblClick(card.ReportsList);
  auto& viewer = t->Form<TReportForm>();
  EXPECT_EQ(viewer.Caption(), "Doc of category 17");
  EXPECT_EQ(viewer.TemplateObject.Text(), "5");
  EXPECT_EQ(viewer.ElementId.Text(), std::to_string(Contract));
  EXPECT_EQ(viewer.TemplateId.Text(), std::to_string(Templates["Doc of category 17"][0]));
  t->Click(viewer.Button_Close);
  t->Click(card.Button_Close);

  // Not linked to category 17; an empty information text gives an empty view, the lists filled.
  auto& memo = OpenDocument(Memo);
  EXPECT_EQ(memo.Caption(), "Memo");
  EXPECT_EQ(memo.LongInfo.HTML().find("<p>"), std::string::npos);
  EXPECT_EQ(memo.FilesList.Items.Lines(), (Names{"memo.txt"}));
  EXPECT_EQ(memo.ReportsList.Items.Lines(), (Names{"Doc every"}));
  EXPECT_TRUE(Messages().empty());
  t->Click(memo.Button_Close);

  auto& missing = OpenDocument(4242);
  EXPECT_EQ(missing.Caption(), Module().Lng_Document);
  EXPECT_TRUE(missing.FilesList.Items.Lines().empty());
  EXPECT_TRUE(missing.ReportsList.Items.Lines().empty());
}

TEST_F(DocumentCard, SelectedAttachmentsEachDeliverTheirOwnBytes) {
  SignInWithTemplateRows();
  auto& card = OpenDocument(Contract);
  // The list lets the browser select several items and post all their indices.
  const std::string html = t->AnswerHtml();
  const std::string list = html.substr(html.find("data-name=\"FilesList\""), 300);
  EXPECT_NE(list.find("data-val=\"indices\""), std::string::npos) << list;
  EXPECT_NE(list.find(" multiple"), std::string::npos) << list;
  // The two same-named files together: visited from the last item to the first.
  OpenFiles(card, "0,1");
  EXPECT_EQ(Downloads(), (std::vector<TDownload>{{"a.txt", "second bytes"}, {"a.txt", "first bytes"}}));
  // One opened twice: sent twice, its copy replaced.
  OpenFiles(card, "0");
  EXPECT_EQ(Downloads(), (std::vector<TDownload>{{"a.txt", "first bytes"}}));
  t->DblClick(card.FilesList);
  EXPECT_EQ(Downloads(), (std::vector<TDownload>{{"a.txt", "first bytes"}}));
}

TEST_F(DocumentCard, SelectedLinksOpenTheirTargets) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(lnk, "lnk");
  SignInWithTemplateRows();
  auto& card = OpenDocument(Contract);
  // A web link opens a window; a shell link to a file the server cannot map shows the message, sends nothing.
  OpenFiles(card, "2,3");
  EXPECT_EQ(Opened(), (Names{"https://example.org/c"}));
  EXPECT_TRUE(Downloads().empty());
  EXPECT_EQ(Messages(), (Names{"File not found: \"C:\\test\\a.txt\""}));
  t->Answer(web::mrOk);

  // A post naming an item that is not in the list is ignored: the selection stays as it was.
  OpenFiles(card, "1,9");
  EXPECT_EQ(Opened(), (Names{"https://example.org/c"}));
  EXPECT_TRUE(Downloads().empty());
  t->Answer(web::mrOk);
  OpenFiles(card, "");
  EXPECT_TRUE(Downloads().empty());
}

TEST_F(DocumentCard, ADamagedTextIsReportedAndLeavesTheListsEmpty) {
  {
    auto m = Db();
    TLiteDocument d = *m.Find<TLiteDocument>(Contract);
    d.DocumentInfoData.Data = "plain words, not RTF";
    m.Update(d, {"DocumentInfoData"});
  }
  SignInWithTemplateRows();
  auto& card = OpenDocument(Contract);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("doc-" + std::to_string(Contract) + ".rtf"), std::string::npos);
  EXPECT_EQ(t->Top(), &card);
  EXPECT_EQ(card.Caption(), "Contract");
  EXPECT_TRUE(card.FilesList.Items.Lines().empty());
  EXPECT_TRUE(card.ReportsList.Items.Lines().empty());
}

}  // namespace
}  // namespace pages_test
