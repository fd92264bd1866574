// The functions tab over the process organisation: suffixes, responsibility, pruning, search, the worker the
// load uses, and the cards a double click opens.
#include "pages/FunctionUnit.h"
#include "pages/ProcessCategoryUnit.h"
#include "pages/ProcessUnit.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/support/ProcessOrganisation.h"
#include "tests/pages/TreeDump.h"

using namespace org_test;
using namespace pages_test;

namespace {

class FunctionsTab : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    auto m = Db();
    if (CaseInsensitiveLinks) {
      DeclareCaseInsensitive(m.Connection(), "LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS",
                             {"RESPONSIBLE_GROUP_BLOCK_ID", "FUNCTION_ID"});
      DeclareCaseInsensitive(m.Connection(), "LITE_PROCESS_FUNCTIONS_BLOCKS", {"FUNCTION_ID"});
    }
    proc = FillProcesses(m, org);
  }

  // Opens the tab and runs its load.
  TMainForm& Open(const std::string& user = "Anna", const std::string& password = "anna1") {
    TMainForm& p = SignIn(user, password);
    t->ActivateTab(p.Tab_MyFunctions);
    EXPECT_TRUE(p.LoadFunctionsTimer.Enabled());
    t->Tick(p.LoadFunctionsTimer);
    return p;
  }
  void Search(TMainForm& p, const std::string& text, bool inFunctions, bool strict) {
    t->Type(p.SearchFunctions, text);
    t->Check(p.CheckBox_SearchInFunctions2, inFunctions);
    t->Check(p.CheckBox_SearchFunctionsStrict, strict);
    t->Change(p.SearchFunctions);
    t->Click(p.SearchFunctionsBar.Button);
    t->Tick(p.LoadFunctionsTimer);
  }

  std::string S(const std::string& lng) const { return " [" + lng + "]"; }

  bool CaseInsensitiveLinks = false;
  ProcessOrg proc;
};

class FunctionsTabNoCase : public FunctionsTab {
 protected:
  void SetUp() override {
    CaseInsensitiveLinks = true;
    FunctionsTab::SetUp();
  }
};

}  // namespace

TEST_F(FunctionsTab, MarksPrunesAndOrdersTheWorkersTree) {
  TMainForm& p = Open();
  const TUniMainModule& m = Module();
  const std::string ex = S(m.Lng_Executes), ctl = S(m.Lng_Controller3), resp = S(m.Lng_Responsible3),
                    part = S(m.Lng_TakesPart);
  // Executed through two posts: one suffix; executed and controlled: both, in that order; f3 (linked only
  // through a null block and Engineer's post), f5 (code "2"), f9 and the unlinked go, "Note" stays bare; the
  // Archive chain and Misc go; Hiring stays enabled without children; Orphan and the loop get no folder.
  const std::string expected =
      Line(0, 42, -1, false, m.Lng_NoCategory) +
      Line(1, 10, proc.Payroll, false, "Payroll" + part) +
      Line(2, 20, proc.Pay, true, "Pay" + ctl) +
      Line(0, 43, proc.Finance, false, "Finance" + part) +
      Line(1, 10, proc.Reporting, false, "Reporting" + part) +
      Line(2, 20, proc.Report, true, "Report" + ctl) +
      Line(0, 43, proc.Operations, true, "Operations" + resp) +
      Line(1, 43, proc.Planning, true, "Planning" + resp) +
      Line(2, 10, proc.Hiring, true, "Hiring" + resp) +
      Line(1, 10, proc.Budget, false, "Budget" + part) +
      Line(2, 20, proc.PlanBudget, true, "Plan budget" + ex) +
      Line(2, 20, proc.Approve, true, "Approve" + ex + ctl) +
      Line(2, 20, proc.Note, true, "Note") +
      Line(1, 10, proc.Shared, false, "Shared" + part) +
      Line(2, 20, proc.SharedPlan, true, "Shared plan" + ex);
  EXPECT_EQ(Dump(p.MyFunctionsTree), expected);
  EXPECT_FALSE(p.Panel_SearchProcesses.Visible());

  // The node list keeps the creation order: folders depth first, processes from the last folder back,
  // functions from the last process back.
  std::string list;
  for (int i = 0; i < p.MyFunctionsTree.Items.Count(); ++i) list += std::to_string(p.MyFunctionsTree.Items[i]->SelectedIndex()) + " ";
  std::string want;
  for (int id : {-1, proc.Finance, proc.Operations, proc.Planning, proc.Hiring, proc.Budget, proc.Shared,
                 proc.Reporting, proc.Payroll, proc.Pay, proc.Report, proc.SharedPlan, proc.PlanBudget, proc.Approve,
                 proc.Note})
    want += std::to_string(id) + " ";
  EXPECT_EQ(list, want);
}

TEST_F(FunctionsTab, AUserWithoutWorkerKeepsOnlyFunctionsWithoutFunctionId) {
  TMainForm& p = Open("Boris", "");
  const TUniMainModule& m = Module();
  EXPECT_EQ(Dump(p.MyFunctionsTree), Line(0, 43, proc.Operations, false, "Operations" + S(m.Lng_TakesPart)) +
                                         Line(1, 10, proc.Budget, false, "Budget" + S(m.Lng_TakesPart)) +
                                         Line(2, 20, proc.Note, true, "Note"));
}

TEST_F(FunctionsTab, AReReadUsesThePickedUnsavedWorker) {
  TMainForm& p = Open();
  // Ivan holds Manager and Engineer: Budget's responsible post, Engineer's link to f3 and G2's block.
  t->Run([&] {
    Module().SelectedWorkerId = org.Ivan;
    p.CallBack3(nullptr, web::mrOk);
    return 0;
  });
  t->Click(p.Button_ReReadMyFunctions);
  t->Tick(p.LoadFunctionsTimer);
  const std::string tree = Dump(p.MyFunctionsTree);
  const TUniMainModule& m = Module();
  EXPECT_NE(tree.find(Line(1, 10, proc.Budget, true, "Budget" + S(m.Lng_Responsible3))), std::string::npos) << tree;
  EXPECT_NE(tree.find(Line(2, 20, proc.ArchiveOld, true, "Archive old" + S(m.Lng_Executes))), std::string::npos)
      << tree;
  EXPECT_EQ(Db().Find<TLiteWorker>(org.Ivan)->WorkerUserId, -1);  // nothing saved
}

TEST_F(FunctionsTab, SearchByProcessOrFunctionName) {
  struct Case {
    std::string text;
    bool inFunctions, strict;
    std::vector<std::string> shown;  // node texts in display order, without suffixes
  };
  const Case cases[] = {
      // Processes by name, with all of the worker's functions under them; empty folders go, enabled or not.
      {"budget", false, false, {"Operations", "Budget", "Plan budget", "Approve", "Note"}},
      {"BUDGET", false, true, {"Operations", "Budget", "Plan budget", "Approve", "Note"}},
      {"budg", false, true, {}},
      // Every process, only the functions whose normalized name matches; Hiring goes though enabled.
      {"plan", true, false, {"Operations", "Budget", "Plan budget", "Shared", "Shared plan"}},
      {"plan budget", true, true, {"Operations", "Budget", "Plan budget"}},
      {"Hiring", false, false, {}},
  };
  TMainForm& p = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Search(p, c.text, c.inFunctions, c.strict);
    std::vector<std::string> shown;
    auto walk = [&](auto&& self, const web::TUniTreeNode* n) -> void {
      shown.push_back(n->Text().substr(0, n->Text().find(" [")));
      for (const auto* ch : n->Children()) self(self, ch);
    };
    for (const auto* root : p.MyFunctionsTree.Items.Roots()) walk(walk, root);
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(p.Panel_SearchProcesses.Visible());
  }
}

TEST_F(FunctionsTab, KeyRulesOfTheSearchBox) {
  TMainForm& p = Open();
  t->Type(p.SearchFunctions, "plan");
  t->KeyUp(p.SearchFunctions, 'N');
  EXPECT_FALSE(p.LoadFunctionsTimer.Enabled());
  t->KeyUp(p.SearchFunctions, 13);
  EXPECT_TRUE(p.LoadFunctionsTimer.Enabled());
  t->Tick(p.LoadFunctionsTimer);
  EXPECT_FALSE(p.LoadFunctionsTimer.Enabled());
  // Any key in an empty box reloads; Enter there asks twice, and the one timer loads once.
  t->Type(p.SearchFunctions, "");
  t->KeyUp(p.SearchFunctions, 13);
  EXPECT_TRUE(p.LoadFunctionsTimer.Enabled());
  EXPECT_TRUE(t->HasCommand("mask"));
  t->Tick(p.LoadFunctionsTimer);
  EXPECT_FALSE(p.LoadFunctionsTimer.Enabled());
  EXPECT_FALSE(p.Panel_SearchProcesses.Visible());
}

TEST_F(FunctionsTab, DoubleClickOpensCardsOnlyForFunctionsAndResponsibleItems) {
  TMainForm& p = Open();
  using K = TMainForm::TFunctionsTreeCard::TKind;
  // The kind and Id of the card on top, closed again.
  const auto openedCard = [&]() -> std::pair<std::optional<K>, std::string> {
    std::pair<std::optional<K>, std::string> found;
    if (auto* f = dynamic_cast<TFunctionForm*>(t->Top())) found = {K::Function, f->FunctionId.Text()};
    if (auto* f = dynamic_cast<TProcessForm*>(t->Top())) found = {K::Process, f->ProcessId.Text()};
    if (auto* f = dynamic_cast<TProcessCategoryForm*>(t->Top())) found = {K::Category, f->CategoryId.Text()};
    if (found.first) t->CloseBox(*t->Top());
    return found;
  };
  const struct {
    int image, id;
    std::optional<K> kind;
  } cases[] = {
      {20, proc.Note, K::Function},          // a function always
      {10, proc.Hiring, K::Process},         // a responsible process
      {10, proc.Budget, std::nullopt},       // a process the worker only takes part in
      {43, proc.Operations, K::Category},    // a responsible folder
      {43, proc.Finance, std::nullopt},
      {42, -1, std::nullopt},                // the no-category node
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const web::TUniTreeNode* node = nullptr;
    for (int i = 0; i < p.MyFunctionsTree.Items.Count(); ++i)
      if (p.MyFunctionsTree.Items[i]->ImageIndex() == c.image && p.MyFunctionsTree.Items[i]->SelectedIndex() == c.id)
        node = p.MyFunctionsTree.Items[i];
    ASSERT_NE(node, nullptr);
    const auto card = t->Run([&] { return p.FunctionsTreeCardOf(*node); });
    EXPECT_EQ(card.has_value(), c.kind.has_value());
    if (card && c.kind) {
      EXPECT_EQ(card->Kind, *c.kind);
      EXPECT_EQ(card->Id, c.id);
    }
    // The browser can double-click only enabled nodes; the framework drops the rest.
    t->DblClickNode(p.MyFunctionsTree, node->AbsoluteIndex());
    EXPECT_EQ(p.MyFunctionsTree.Selected() == node, node->Enabled());
    // The card of the node's kind opens over the main page with its Id.
    const auto opened = openedCard();
    EXPECT_EQ(opened.first, c.kind);
    if (c.kind) {
      EXPECT_EQ(opened.second, std::to_string(c.id));
    }
    EXPECT_EQ(t->Top(), &p);
  }
}

TEST_F(FunctionsTabNoCase, TheDatabaseComparesLinksAndTheProgramComparesTheSets) {
  // The group block "g1blk" and a link naming "G1BLK" meet in SQL under this collation; the set then holds "abc",
  // which marks the block "abc" and not the block "ABC", compared here.
  {
    auto m = Db();
    TLiteProcessResponsibleGroupIDFunctionIDBlocks l;
    l.ProcessId = proc.Budget;
    l.ResponsibleGroupBlockId = "G1BLK";
    l.FunctionID = "abc";
    m.Save(l);
    for (const char* id : {"abc", "ABC"}) {
      TLiteProcessFunctionsBlocks b;
      b.ProcessId = proc.Payroll;
      b.FunctionName = std::string("Case ") + id;
      b.FunctionID = id;
      m.Save(b);
    }
  }
  TMainForm& p = Open();
  const std::string tree = Dump(p.MyFunctionsTree);
  EXPECT_NE(tree.find("Case abc" + S(Module().Lng_Executes)), std::string::npos) << tree;
  EXPECT_EQ(tree.find("Case ABC"), std::string::npos) << tree;
}

TEST_F(FunctionsTab, ADatabaseErrorEndsTheLoadWithItsBoxAndNoMask) {
  Db().Connection().Execute("DROP TABLE LITE_PROCESS_ROLE_IDFUNCTION_IDBLOCKS");
  TMainForm& p = Open();
  ASSERT_EQ(t->Dialogs().size(), 1u);
  // What failed, in the session's language; the table's name is for the error log only.
  EXPECT_EQ(t->Dialogs()[0].Text.rfind(Module().Lng_DatabaseError, 0), 0u) << t->Dialogs()[0].Text;
  EXPECT_EQ(t->Dialogs()[0].Text.find("LITE_PROCESS_ROLE_IDFUNCTION_IDBLOCKS"), std::string::npos);
  EXPECT_FALSE(p.MaskVisible());
  EXPECT_FALSE(p.LoadFunctionsTimer.Enabled());  // no retry
  // The tree as far as it was built: the nodes are there, unmarked.
  EXPECT_EQ(p.MyFunctionsTree.Items[0]->Text(), Module().Lng_NoCategory);
  EXPECT_EQ(p.MyFunctionsTree.Items.Roots().size(), 4u);  // the no-category node and three folders
}
