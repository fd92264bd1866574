#pragma once
// The main page's fixture with report templates and their rules, the elements they name, a process with three
// function blocks, and the report generator's stand-in on the queue folder.
#include <map>
#include <string>
#include <vector>

#include "core/entities/Entities.h"
#include "pages/ReportUnit.h"
#include "pages/ReportsMenuUnit.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/pages/ReportGeneratorStandIn.h"

namespace pages_test {

// Element Ids of the catalogue kinds: the menu reads only their category links.
inline constexpr int DocInCategory7 = 101, DocWithoutCategory = 102, DocInCategory8 = 103;

class ReportsFixture : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    auto m = Db();
    TLiteOrgTree director;
    director.ElementParentID = org.Company;
    director.ElementType = 0;
    director.ElementName = "Director";
    director.ElementCompanyID = org.Company;
    director.ElementSubdivisionID = -1;
    m.Save(director);
    Director = director.Id;

    for (auto [doc, category] : {std::pair{DocInCategory7, 7}, {DocInCategory8, 8}}) {
      TLiteDocumentCategory link;
      link.DocumentId = doc;
      link.CategoryId = category;
      m.Save(link);
    }
    TLiteProcesses process;
    process.ProcessName = "Delivery";
    process.CategoryId = 3;
    m.Save(process);
    Process = process.Id;
    for (const char* name : {"C", "A", "B"}) {  // the block named C is the third by name
      TLiteProcessFunctionsBlocks b;
      b.ProcessId = Process;
      b.FunctionName = name;
      b.FunctionID = std::string("F-") + name;
      m.Save(b);
      Blocks[name] = b.Id;
    }
    TLiteProcessFunctionsBlocks bare;
    bare.ProcessId = Process;
    bare.FunctionName = "D";
    m.Save(bare);  // no FunctionID
    BareBlock = bare.Id;

    // Posts (stored kind 1).
    Template("Post Manager", 1, {{0, org.Manager}});
    Template("Post every", 1, {{0, -1}});
    Template("Post without subdivision", 1, {{1, -1}});
    Template("Post of Sales", 1, {{1, org.Sales}});
    Template("Post of Acme", 1, {{2, org.Company}});
    Template("Post retired", 1, {{0, -1}}, 1);
    Template("Post denied", 1, {{0, -1}}, 0, -1);
    Template("Post without rules", 1, {});
    Template("Post by an unused code", 1, {{3, org.Manager}, {5, org.Manager}});
    // Documents (stored kind 5).
    Template("Doc of category 7", 5, {{6, 7}});
    Template("Doc own", 5, {{5, DocWithoutCategory}});
    // Processes (stored kind 10); professions are stored as 19, oral information as 12.
    Template("Process of category 3", 10, {{16, 3}});
    Template("Profession", 19, {{25, -1}});
    Template("Oral information", 12, {{19, -1}});
    // A user reference's elements (kind 25): every offered template, equal names in Id order.
    Template("Same", 25, {});
    Template("Same", 25, {{0, 999}});
    Template("Reference", 25, {});
  }

  // Signs in with the reports module at level 0, so that each template's access row decides.
  void SignInWithTemplateRows() {
    SignIn();
    Module().ReportsAccess = 0;
  }

  // Opens the menu for an element and runs its reading tick; the listed names.
  std::vector<std::string> Menu(const std::string& kind, const std::string& elementId) {
    t->Run([&] {
      TReportsMenuForm& f = ReportsMenuForm();
      f.ElementName.SetText("element");
      f.TemplateObject.SetText(kind);
      f.ElementId.SetText(elementId);
      f.ShowModal();
    });
    auto& menu = t->Form<TReportsMenuForm>();
    t->Tick(menu.ReadTimer);
    return menu.ReportsList.Items.Lines();
  }

  void Template(const std::string& name, int storedKind, std::vector<std::pair<int, int>> rules, int status = 0,
                int access = 0) {
    auto m = Db();
    TLiteTemplates t;
    t.TemplateName = name;
    t.TemplateObject = storedKind;
    t.TemplateStatus = status;
    t.TemplateData.Data = "template body";
    m.Save(t);
    Templates[name].push_back(t.Id);
    for (auto [code, element] : rules) {
      TLiteTemplateApplyList r;
      r.TemplateId = t.Id;
      r.ElementTypeId = code;
      r.ElementId = element;
      m.Save(r);
    }
    TLiteTemplateAccess a;
    a.TemplateId = t.Id;
    a.UserId = org.Anna;
    a.AccessId = access;
    m.Save(a);
  }

  fs::path Queue() { return Module().QueuePath; }
  fs::path Localized() { return Module().LocalizedPath; }

  int Director = 0, Process = 0, BareBlock = 0;
  std::map<std::string, int> Blocks;
  std::map<std::string, std::vector<int>> Templates;
};

}  // namespace pages_test
