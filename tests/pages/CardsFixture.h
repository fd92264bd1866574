/*
 * A reports fixture whose SetUp seeds everything the record cards read: pictures and files, two
 * processes with function blocks and RTF texts, a category pair, two documents with attachments
 * and a category link, and report templates. The row ids are kept in fields for the tests. The
 * Open helpers set an id in a card's input, show the card modal through the test driver, then tick
 * its LoadTimer so the load runs. SetUp must come first. Downloads, Opened and Messages read only
 * the commands and dialogs of the latest answer, so call them right after the action being
 * checked.
 */
#pragma once
// The reports fixture with what the record cards show: function blocks with long texts, pictures and files;
// processes and categories with stored diagrams; documents with information texts, attachments and category
// links; the templates of functions, processes and documents. Helpers open a card and read what the browser
// was told to fetch or open.
#include <fstream>
#include <regex>
#include <sstream>

#include "pages/DocumentUnit.h"
#include "pages/FunctionUnit.h"
#include "pages/ProcessCategoryUnit.h"
#include "pages/ProcessUnit.h"
#include "tests/pages/ReportsFixture.h"
#include "tests/support/SharedFixtures.h"

namespace pages_test {

// One block: what the diagram reader needs.
inline const std::string SmallDiagram =
    "object atDiagram1: TatDiagram\n"
    "  object B1: TFlowActionBlock\n"
    "    Left = 10\n    Top = 10\n    Width = 120\n    Height = 40\n"
    "    Hint = 'Pack'\n"
    "  end\n"
    "end\n";
// A 1 x 1 PNG inside an RTF picture.
inline const std::string RtfWithPng =
    "{\\rtf1\\ansi second text {\\pict\\pngblip\\picw1\\pich1 "
    "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc0000003010100c9fe92"
    "ef0000000049454e44ae426082}\\par}";
inline std::string UrlShortcut(const std::string& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }
// A real shell link whose target (C:\test\a.txt) no [LinkPaths] maps; empty without the fixtures folder, where
// the tests that open it are skipped (KR_SHARED_FIXTURE_FOLDER_OR_SKIP).
inline std::string ShellLinkBytes() {
  const fs::path lnk = testsupport::SharedFixtureFolder("lnk");
  // Without the shared fixtures folder the empty string is stored as the file's bytes.
  if (lnk.empty()) return {};
  std::ifstream in(lnk / "mslnk_spec_example_local_file.lnk", std::ios::binary);
  // Read in binary mode so the link's bytes reach the database unchanged.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CardsFixture : public ReportsFixture {
 protected:
  // The base setup runs first; every row below is saved through the one handle m.
  void SetUp() override {
    ReportsFixture::SetUp();
    auto m = Db();
    // Both lambdas return the id that Save gave the row; Pictures and Files map each file name to
    // that id.
    auto picture = [&](const std::string& name, const std::string& bytes) {
      TLiteProcessFunctionPictures p;
      p.FileName = name;
      p.FileData.Data = bytes;
      m.Save(p);
      return p.Id;
    };
    auto file = [&](const std::string& name, const std::string& bytes) {
      TLiteProcessFunctionFiles f;
      f.FileName = name;
      f.FileData.Data = bytes;
      m.Save(f);
      return f.Id;
    };
    // Besides ordinary names, these include names with no plain base name: one going up a folder,
    // one ending in "..", and an empty one.
    Pictures = {{"scheme.png", picture("scheme.png", "png bytes")},
                {"site.url", picture("site.url", UrlShortcut("https://example.org/a"))},
                {"script.url", picture("script.url", UrlShortcut("javascript:alert(1)"))},
                {"../x", picture("../x", "escaping bytes")},
                {"a/..", picture("a/..", "nothing usable")},
                {"", picture("", "no name")}};
    // "SITE.URL" has an upper-case extension, unlike the "site.url" picture.
    Files = {{"plan.pdf", file("plan.pdf", "%PDF plan")},
             {"link.lnk", file("link.lnk", ShellLinkBytes())},
             {"SITE.URL", file("SITE.URL", UrlShortcut("https://example.org/b"))}};

    // Shipping has the one-block diagram and category 3; Returns has category 4 and no diagram.
    TLiteProcesses shipping;
    shipping.ProcessName = "Shipping";
    shipping.CategoryId = 3;
    shipping.ProcessData.Data = SmallDiagram;
    m.Save(shipping);
    Shipping = shipping.Id;
    TLiteProcesses returns;
    returns.ProcessName = "Returns";
    returns.CategoryId = 4;
    m.Save(returns);  // an empty stored diagram
    Returns = returns.Id;

    // std::nullopt leaves a link column null, while "" stores empty text; the ids are stored as
    // text.
    auto block = [&](const char* name, std::optional<std::string> functionId, std::optional<std::string> fileId,
                     std::optional<std::string> pictureId, int process) {
      TLiteProcessFunctionsBlocks b;
      b.ProcessId = process;
      b.FunctionName = name;
      b.Info = std::string("About ") + name;
      b.FunctionID = std::move(functionId);
      b.FileID = std::move(fileId);
      b.PictureID = std::move(pictureId);
      m.Save(b);
      return b.Id;
    };
    // The block name holds CRLF and doubled spaces; its file and picture are linked by the text of
    // their ids.
    FullBlock = block("Send\r\n  the  goods", "F-full", std::to_string(Files["plan.pdf"]),
                      std::to_string(Pictures["scheme.png"]), Shipping);
    // An empty file id and a picture id with no row behind it.
    NoFileBlock = block("No file", "F-empty", "", "9999", Shipping);
    // A file id that is not a number, and no function or picture id.
    BadFileBlock = block("Bad file", std::nullopt, "abc", std::nullopt, Shipping);
    auto text = [&](int process, std::optional<std::string> functionId, const std::string& rtf) {
      TLiteProcessFunctionTextData d;
      d.ProcessId = process;
      d.FunctionID = std::move(functionId);
      d.FileData.Data = rtf;
      m.Save(d);
      return d.Id;
    };
    // F-full has two texts in Shipping; LastFullText is the later one, which carries the PNG. The
    // Returns text and the one without a function id share no process and function pair with
    // Shipping's F-full.
    text(Shipping, "F-full", "{\\rtf1 first text\\par}");
    LastFullText = text(Shipping, "F-full", RtfWithPng);
    text(Returns, "F-full", "{\\rtf1 another process\\par}");
    text(Process, std::nullopt, "{\\rtf1 no function\\par}");
    text(Shipping, "F-empty", "");

    // Top is stored with parent -1 and no diagram; Logistics sits under it with the diagram.
    TLiteProcessCategories top;
    top.CategoryParentID = -1;
    top.CategoryName = "Top";
    m.Save(top);  // no diagram
    TopCategory = top.Id;
    TLiteProcessCategories sub;
    sub.CategoryParentID = top.Id;
    sub.CategoryName = "Logistics";
    sub.CategoryData.Data = SmallDiagram;
    m.Save(sub);
    SubCategory = sub.Id;

    TLiteDocument contract;
    contract.DocumentName = "Contract";
    // The text is RTF in code page 1251 with escaped bytes; Memo gets no information text.
    contract.DocumentInfoData.Data = "{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'ee\\'e3\\'ee\\'e2\\'ee\\'f0\\par}";
    m.Save(contract);
    Contract = contract.Id;
    TLiteDocument memo;
    memo.DocumentName = "Memo";
    m.Save(memo);  // an empty information text
    Memo = memo.Id;
    TLiteDocumentCategory link;
    link.DocumentId = Contract;
    link.CategoryId = 17;
    m.Save(link);
    auto attach = [&](int doc, const std::string& name, const std::string& bytes) {
      TLiteDocumentFiles f;
      f.DocumentId = doc;
      f.FileName = name;
      f.FileData.Data = bytes;
      m.Save(f);
    };
    // Contract gets two attachments both named a.txt with different bytes, in this save order; the
    // link attachment may be empty, as for ShellLinkBytes.
    attach(Contract, "z.lnk", ShellLinkBytes());
    attach(Contract, "a.txt", "first bytes");
    attach(Contract, "site.url", UrlShortcut("https://example.org/c"));
    attach(Contract, "a.txt", "second bytes");
    attach(Memo, "memo.txt", "memo bytes");

    Template("Function with a rule", 18, {{0, 999}});
    Template("Function plain", 18, {});
    Template("Function retired", 18, {}, 1);
    Template("Function denied", 18, {}, 0, -1);
    Template("Process every", 10, {{15, -1}});
    Template("Process Shipping", 10, {{15, Shipping}});
    Template("Process of no category", 10, {{16, -1}});
    Template("Process of category 4", 10, {{16, 4}});
    Template("Doc of category 17", 5, {{6, 17}});
    Template("Doc every", 5, {{5, -1}});
  }

  // accessor returns the card; input points at its id field. The card is shown inside t->Run, and
  // is then fetched back through t->Form.
  template <class Card, class Input>
  Card& Open(Card& (*accessor)(), Input Card::*input, const std::string& id) {
    t->Run([&] {
      Card& card = accessor();
      (card.*input).SetText(id);
      card.ShowModal();
    });
    Card& card = t->Form<Card>();
    t->Tick(card.LoadTimer);
    return card;
  }
  TFunctionForm& OpenFunction(int id) { return Open(&FunctionForm, &TFunctionForm::FunctionId, std::to_string(id)); }
  TProcessForm& OpenProcess(int id) { return Open(&ProcessForm, &TProcessForm::ProcessId, std::to_string(id)); }
  TProcessCategoryForm& OpenCategory(int id) {
    return Open(&ProcessCategoryForm, &TProcessCategoryForm::CategoryId, std::to_string(id));
  }
  // As the documents tab opens it.
  TDocumentForm& OpenDocument(int id) {
    // Opened through the same call the documents tab uses, then loaded like the other cards.
    t->Run([&] { OpenDocumentCard(id); });
    TDocumentForm& card = t->Form<TDocumentForm>();
    t->Tick(card.LoadTimer);
    return card;
  }

  fs::path SessionFolder() { return t->GetSession().Folder(); }

  // What the browser of the last answer fetches: the name offered and the bytes it gets (read now, as the
  // browser reads them after the answer).
  struct TDownload {
    std::string Name, Bytes;
    bool operator==(const TDownload&) const = default;
  };
  // Each command shaped like a download gives the file name under the session's temp URL (group 1)
  // and the offered name (group 2). For example,
  // "url":"/temp/ab12/a.txt?download=1","name":"a.txt" reads SessionFolder()/a.txt. The bytes are
  // read at call time, so a file replaced by a later answer shows its new contents.
  std::vector<TDownload> Downloads() {
    std::vector<TDownload> out;
    const std::regex download(R"re("t":"download","url":"/temp/[0-9a-f]+/([^"?]+)\?download=[^"]*","name":"([^"]*)")re");
    for (const std::string& c : t->Commands()) {
      std::smatch match;
      if (!std::regex_search(c, match, download)) continue;
      std::ifstream in(SessionFolder() / match[1].str(), std::ios::binary);
      out.push_back({match[2].str(), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    return out;
  }
  // The addresses the last answer opens in new windows.
  std::vector<std::string> Opened() {
    std::vector<std::string> out;
    // Collects every address in an "open" command of the latest answer, in command order.
    const std::regex open(R"re("t":"open","url":"([^"]*)")re");
    for (const std::string& c : t->Commands()) {
      std::smatch match;
      if (std::regex_search(c, match, open)) out.push_back(match[1].str());
    }
    return out;
  }
  // The texts of the dialogs the test driver reports, in its order.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& d : t->Dialogs()) out.push_back(d.Text);
    return out;
  }

  // The ids stay 0 until SetUp saves the rows.
  int Shipping = 0, Returns = 0, FullBlock = 0, NoFileBlock = 0, BadFileBlock = 0, LastFullText = 0;
  int TopCategory = 0, SubCategory = 0, Contract = 0, Memo = 0;
  std::map<std::string, int> Pictures, Files;
};

}  // namespace pages_test
