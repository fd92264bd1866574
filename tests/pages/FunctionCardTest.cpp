// The function card over the cards fixture: its fields, long text, picture and file, and reports.
#include <gtest/gtest.h>

#include "tests/pages/CardsFixture.h"

namespace pages_test {
namespace {

using Names = std::vector<std::string>;

// Drives the function card of the cards fixture through a test session that is signed in with the
// template rows. Each test opens a block's card with OpenFunction and checks the card's fields and
// its long text's HTML. It then clicks or double-clicks controls and reads what the session
// recorded in Downloads, Opened and Messages. The fixture's named Ids for blocks, pictures, files
// and templates tie each expectation to a stored row. Pictures and files are opened by writing a
// row Id into the card's Id field first, so any stored name can be tried against one card.
class FunctionCard : public CardsFixture {};

TEST_F(FunctionCard, ShowsTheBlockOnOneLineWithItsLastTextAndEveryOfferedReport) {
  SignInWithTemplateRows();
  auto& card = OpenFunction(FullBlock);
  EXPECT_EQ(card.Caption(), Module().Lng_Function);
  EXPECT_EQ(card.FunctionName.Text(), "Send the goods");
  EXPECT_EQ(card.ShortInfo.Text(), "About Send\n  the  goods");  // unchanged, in the memo's lines
  EXPECT_EQ(card.PictureName.Text(), "scheme.png");
  EXPECT_EQ(card.FileName.Text(), "plan.pdf");
  // Every offered function template, whatever its rules; not the retired or denied ones.
  EXPECT_EQ(card.ReportsList.Items.Lines(), (Names{"Function plain", "Function with a rule"}));
  // The mask is hidden once the card's load has finished.
  EXPECT_FALSE(card.MaskVisible());

  // The last matching row of the block's own process stays shown; its picture is fetched from the scratch folder.
  const std::string html = card.LongInfo.HTML();
  // Only the last matching text row of the block's own process may appear, so both the earlier row
  // and the row of another process must be absent.
  EXPECT_NE(html.find("second text"), std::string::npos) << html;
  EXPECT_EQ(html.find("first text"), std::string::npos);
  EXPECT_EQ(html.find("another process"), std::string::npos);
  // With LastFullText at 5, the names would be "function-5.rtf", the HTML "function-5.rtf.html"
  // and the picture "img-function-5.rtf-1.png" under temp/<session folder>.
  const std::string rtf = "function-" + std::to_string(LastFullText) + ".rtf";
  const std::string src = "src=\"temp/" + t->GetSession().FolderName() + "/img-" + rtf + "-1.png\"";
  EXPECT_NE(html.find(src), std::string::npos) << html;
  // Both the extracted picture and the converted HTML stay on disk in the session's folder.
  EXPECT_TRUE(fs::exists(SessionFolder() / ("img-" + rtf + "-1.png")));
  EXPECT_TRUE(fs::exists(SessionFolder() / (rtf + ".html")));

  // A report runs for the block.
  t->Select(card.ReportsList, 1);
  // Index 1 is "Function with a rule" in the list checked above, so the viewer's caption and
  // template Id follow from that pick.
  t->DblClick(card.ReportsList);
  auto& viewer = t->Form<TReportForm>();
  EXPECT_EQ(viewer.Caption(), "Function with a rule");
  EXPECT_EQ(viewer.TemplateObject.Text(), "20");
  EXPECT_EQ(viewer.ElementId.Text(), std::to_string(FullBlock));
  // The first Id the fixture stores under that template name.
  EXPECT_EQ(viewer.TemplateId.Text(), std::to_string(Templates["Function with a rule"][0]));
}

TEST_F(FunctionCard, EmptyAndMissingParts) {
  SignInWithTemplateRows();
  const Names reports{"Function plain", "Function with a rule"};
  {
    SCOPED_TRACE("no FunctionID: no long text, whatever text rows exist; no picture or file Id");
    auto& card = OpenFunction(BareBlock);
    EXPECT_EQ(card.FunctionName.Text(), "D");
    EXPECT_EQ(card.LongInfo.HTML(), "");
    // "-1" marks that the card has no picture row.
    EXPECT_EQ(card.PictureId.Text(), "-1");
    EXPECT_EQ(card.FileName.Text(), "");
    EXPECT_EQ(card.ReportsList.Items.Lines(), reports);
    t->Click(card.Button_Close);
  }
  {
    SCOPED_TRACE("FileID \"\", a PictureID naming no row, an empty text row");
    auto& card = OpenFunction(NoFileBlock);
    EXPECT_EQ(card.FileId.Text(), "-1");
    // The stored Id is shown as it is even though no row carries it, and the name stays empty.
    EXPECT_EQ(card.PictureId.Text(), "9999");
    EXPECT_EQ(card.PictureName.Text(), "");
    EXPECT_EQ(card.LongInfo.HTML().find("<p>"), std::string::npos);  // an empty view
    EXPECT_EQ(card.ReportsList.Items.Lines(), reports);
    t->Click(card.Button_OpenFile);
    t->DblClick(card.PictureName);
    // Neither control has anything to open, so nothing is downloaded, opened or reported.
    EXPECT_TRUE(Downloads().empty());
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(Messages().empty());
    t->Click(card.Button_Close);
  }
  {
    SCOPED_TRACE("a missing block: empty fields, the reports listed");
    auto& card = OpenFunction(4242);
    EXPECT_EQ(card.FunctionName.Text(), "");
    EXPECT_EQ(card.ReportsList.Items.Lines(), reports);
    t->Click(card.Button_OpenFile);
    EXPECT_TRUE(Downloads().empty());
    t->Click(card.Button_Close);
  }
  {
    SCOPED_TRACE("a non-numeric FileID fails its conversion: reported, the card stays open");
    auto& card = OpenFunction(BadFileBlock);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("abc"), std::string::npos);
    // The conversion error leaves this card on top instead of closing it.
    EXPECT_EQ(t->Top(), &card);
    EXPECT_FALSE(card.MaskVisible());
  }
}

TEST_F(FunctionCard, OpensPicturesAndFilesByTheirStoredNames) {
  SignInWithTemplateRows();
  auto& card = OpenFunction(FullBlock);
  const auto openPicture = [&](const std::string& stored) {
    // Setting the Id inside Run puts the change in the session's own thread, as a block naming
    // that row would.
    t->Run([&] { card.PictureId.SetText(std::to_string(Pictures[stored])); });  // as a block naming that row would
    t->Click(card.Button_OpenPicture);
  };
  const auto openFile = [&](const std::string& stored) {
    t->Run([&] { card.FileId.SetText(std::to_string(Files[stored])); });
    t->DblClick(card.FileName);
  };

  openPicture("scheme.png");
  EXPECT_EQ(Downloads(), (std::vector<TDownload>{{"scheme.png", "png bytes"}}));
  // A .url picture opens its target in the browser instead of downloading.
  openPicture("site.url");
  EXPECT_EQ(Opened(), (Names{"https://example.org/a"}));
  openPicture("script.url");
  EXPECT_TRUE(Opened().empty());
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().back().find("javascript:alert(1)"), std::string::npos);
  // Closes the message so that the next clicks reach the card again.
  t->Answer(web::mrOk);

  // "../x" is cut to "x" and stays in the scratch folder; a name with nothing usable left opens nothing.
  openPicture("../x");
  EXPECT_EQ(Downloads(), (std::vector<TDownload>{{"x", "escaping bytes"}}));
  // Nothing lands in the folder above the session's folder.
  EXPECT_FALSE(fs::exists(SessionFolder().parent_path() / "x"));
  openPicture("a/..");
  EXPECT_TRUE(Downloads().empty());
  openPicture("");
  EXPECT_TRUE(Downloads().empty());

  openFile("plan.pdf");
  EXPECT_EQ(Downloads(), (std::vector<TDownload>{{"plan.pdf", "%PDF plan"}}));
  openFile("SITE.URL");  // only lower-case ".url" is a shortcut
  // The file downloads with the shortcut's content unchanged.
  EXPECT_EQ(Downloads(), (std::vector<TDownload>{{"SITE.URL", UrlShortcut("https://example.org/b")}}));
  EXPECT_TRUE(Opened().empty());
}

TEST_F(FunctionCard, AShellLinkToAnUnmappedFileNamesItsTarget) {
  KR_SHARED_FIXTURE_FOLDER_OR_SKIP(lnk, "lnk");
  SignInWithTemplateRows();
  auto& card = OpenFunction(FullBlock);
  t->Run([&] { card.FileId.SetText(std::to_string(Files["link.lnk"])); });
  t->DblClick(card.FileName);
  EXPECT_TRUE(Downloads().empty());
  ASSERT_FALSE(Messages().empty());
  // A link whose target cannot be mapped downloads nothing, and the message quotes the stored
  // target path.
  EXPECT_EQ(Messages().back(), "File not found: \"C:\\test\\a.txt\"");
}

}  // namespace
}  // namespace pages_test
