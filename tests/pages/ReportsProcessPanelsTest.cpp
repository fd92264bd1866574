// The reports tab's process panels: the processes tree with its search over names, function names and the
// hints of the stored diagrams, and the functions tree with its prune. The user is at module level 0.
#include "core/entities/Entities.h"
#include "tests/pages/ReportsTabFixture.h"

using namespace pages_test;

namespace {

std::string ActionDiagram(const std::string& hintValue, const std::string& blockClass = "TFlowActionBlock") {
  return "object atDiagram1: TatDiagram\n"
         "  Left = 0\n"
         "  object Block1: " + blockClass + "\n"
         "    Width = 80\n"
         "    Height = 40\n"
         "    Hint = " + hintValue + "\n"
         "  end\n"
         "end\n";
}

// Categories by ElementOrder: Zeta, Alpha (> Inner), Empty. Processes, each with access 0 unless noted:
// Billing (Zeta; functions "Charge  the   card" and "Billing run"; an action block "Bill the customer"), Shipping (Inner; functions "Pack\r\n  goods", "Label" and an
// unnamed one; a Cyrillic action-block hint), Audit (no category; "secret" on a connector, a nested decision
// block's hint over two lines), Orphan (a missing category; data hint "orphan data"), Hidden (no access,
// name "Invoice hidden"), Broken (a damaged diagram), Blank (no diagram) and Tardy (Zeta; an input block "A late
// hint").
class ReportsProcessPanels : public ReportsTabFixture {
 protected:
  void SetUp() override {
    ReportsTabFixture::SetUp();
    Zeta = Folder("Zeta", -1, 1);
    Alpha = Folder("Alpha", -1, 2);
    Inner = Folder("Inner", Alpha, 1);
    Empty = Folder("Empty", -1, 3);
    Billing = Process("Billing", Zeta, 2, ActionDiagram("'Bill the customer'"));
    Shipping = Process("Shipping", Inner, 1, ActionDiagram("#1057#1095#1105#1090' to pay'"));
    Audit = Process("Audit", -1, 1,
                    "object D: TatDiagram\n"
                    "  object C1: TFlowConnector\n"
                    "    Hint = 'secret'\n"
                    "  end\n"
                    "  object G: TGroupBlock\n"
                    "    object B2: TFlowDecisionBlock\n"
                    "      Hint = 'check'#13#10 +\n"
                    "        '   stock'\n"
                    "    end\n"
                    "  end\n"
                    "end\n");
    Orphan = Process("Orphan", 99999, 1, ActionDiagram("'orphan data'", "TFlowDataBlock"));
    Process("Invoice hidden", -1, 2, ActionDiagram("'Send invoice'"), false);
    Broken = Process("Broken", Zeta, 1, "object D: TatDiagram\n  object B: TFlowActionBlock\n    Hint = 'invoice");
    Blank = Process("Blank", Zeta, 3, "");
    Late = Process("Tardy", Zeta, 4, ActionDiagram("'A late hint'", "TFlowInputBlock"));
    Pack = Block(Shipping, std::string("Pack\r\n  goods"));
    Label = Block(Shipping, std::string("Label"));
    Block(Shipping, std::nullopt);
    Charge = Block(Billing, std::string("Charge  the   card"));
    Block(Billing, std::string("Billing run"));
  }

  int Folder(const std::string& name, int parent, int order) {
    return Category<TLiteProcessCategories>(name, parent, order);
  }
  int Process(const std::string& name, int category, int order, const std::string& diagram, bool access = true) {
    TLiteProcesses p{};
    p.ProcessName = name;
    p.CategoryId = category;
    p.ElementOrder = order;
    p.ProcessData.Data = diagram;
    const int id = Put(p);
    if (access) Put(TLiteProcessAccess{0, id, org.Anna, 0});
    return id;
  }
  int Block(int process, std::optional<std::string> name) {
    TLiteProcessFunctionsBlocks b{};
    b.ProcessId = process;
    b.FunctionName = std::move(name);
    return Put(b);
  }

  TMainForm& Open() { return OpenReports("Anna", "anna1", AllLevels(0)); }

  // Searches the processes tree; the names listed.
  std::string Search(TMainForm& p, const std::string& text, bool inFunctions, bool strict = false) {
    t->Type(p.SearchProcesses, text);
    t->Check(p.SearchProcessesBar.Strict, strict);
    t->Check(p.Checkbox_SearchInFunctions, inFunctions);
    t->KeyUp(p.SearchProcesses, 13);
    return Dump(p.ProcessesTree);
  }

  int Empty = 0, Zeta = 0, Alpha = 0, Inner = 0, Billing = 0, Shipping = 0, Audit = 0, Orphan = 0, Broken = 0, Blank = 0, Late = 0;
  int Pack = 0, Label = 0, Charge = 0;
};

TEST_F(ReportsProcessPanels, BothTreesPlaceTheAccessibleProcessesInFoldersByElementOrder) {
  TMainForm& p = Open();
  ClickMenu(p, 10);
  EXPECT_EQ(VisiblePanels(p), std::vector<std::string>{"Panel_ProcessesTree"});
  // Folders and processes by ElementOrder; Orphan (missing category) and the hidden process nowhere.
  EXPECT_EQ(Dump(p.ProcessesTree, true),
            "[42:-1] No category\n"
            "  [10:" + std::to_string(Audit) + "] Audit\n"
            "[43:" + std::to_string(Zeta) + "] Zeta\n"
            "  [10:" + std::to_string(Broken) + "] Broken\n"
            "  [10:" + std::to_string(Billing) + "] Billing\n"
            "  [10:" + std::to_string(Blank) + "] Blank\n"
            "  [10:" + std::to_string(Late) + "] Tardy\n"
            "[43:" + std::to_string(Alpha) + "] Alpha\n"
            "  [43:" + std::to_string(Inner) + "] Inner\n"
            "    [10:" + std::to_string(Shipping) + "] Shipping\n"
            "[43:" + std::to_string(Empty) + "] Empty\n");
  ClickMenu(p, 20);
  // Functions normalized, in Id order; the unnamed block is not shown; processes without functions stay.
  EXPECT_EQ(Dump(p.FunctionsTree, true),
            "[42:-1] No category\n"
            "  [10:" + std::to_string(Audit) + "] Audit\n"
            "[43:" + std::to_string(Zeta) + "] Zeta\n"
            "  [10:" + std::to_string(Broken) + "] Broken\n"
            "  [10:" + std::to_string(Billing) + "] Billing\n"
            "    [20:" + std::to_string(Charge) + "] Charge the card\n"
            "    [20:" + std::to_string(Charge + 1) + "] Billing run\n"
            "  [10:" + std::to_string(Blank) + "] Blank\n"
            "  [10:" + std::to_string(Late) + "] Tardy\n"
            "[43:" + std::to_string(Alpha) + "] Alpha\n"
            "  [43:" + std::to_string(Inner) + "] Inner\n"
            "    [10:" + std::to_string(Shipping) + "] Shipping\n"
            "      [20:" + std::to_string(Pack) + "] Pack goods\n"
            "      [20:" + std::to_string(Label) + "] Label\n"
            "[43:" + std::to_string(Empty) + "] Empty\n");
}

TEST_F(ReportsProcessPanels, TheFunctionSearchPrunesEveryBranchWithoutAMatch) {
  TMainForm& p = Open();
  ClickMenu(p, 20);
  const struct {
    const char* text;
    bool strict;
    const char* shown;
  } cases[] = {
      {"pack goods", false, "Alpha\n  Inner\n    Shipping\n      Pack goods\n"},  // matched normalized
      {"A", false, "Zeta\n  Billing\n    Charge the card\nAlpha\n  Inner\n    Shipping\n      Pack goods\n      Label\n"},
      {"label", true, "Alpha\n  Inner\n    Shipping\n      Label\n"},
      {"lab", true, ""},
      {"nothing has this", false, ""},  // the no-category node goes too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    t->Type(p.SearchFunctions2, c.text);
    t->Check(p.SearchFunctions2Bar.Strict, c.strict);
    t->Click(p.SearchFunctions2Bar.Button);
    EXPECT_EQ(Dump(p.FunctionsTree), c.shown);
  }
  t->Type(p.SearchFunctions2, "");
  t->KeyUp(p.SearchFunctions2, 8);
  EXPECT_EQ(p.FunctionsTree.Items.Roots().size(), 4u);
}

TEST_F(ReportsProcessPanels, TheProcessSearchLooksIntoFunctionsAndDiagramsWhenTicked) {
  TMainForm& p = Open();
  ClickMenu(p, 10);
  const struct {
    const char* text;
    bool inFunctions, strict;
    std::string shown;
  } cases[] = {
      // Names only while unticked; a flat list by ProcessName.
      {"i", false, false, "Audit\nBilling\nShipping\n"},
      {"late", false, false, ""},
      // By a function name, normalized; by an action block's hint; a damaged or empty diagram is no match and
      // the search goes on; the hidden process is never listed.
      {"invoice", true, false, ""},  // only in the damaged diagram and the hidden process
      {"late", true, false, "Tardy\n"},  // read after the damaged diagram
      {"charge the card", true, false, "Billing\n"},
      {"pack goods", true, false, "Shipping\n"},
      {"СЧЁТ", true, false, "Shipping\n"},
      {"check stock", true, false, "Audit\n"},       // nested, over two lines
      {"secret", true, false, ""},                    // a connector's hint is not searched
      {"orphan data", true, false, "Orphan\n"},       // found although in neither tree
      {"bill the customer", true, true, "Billing\n"},
      {"bill the", true, true, ""},
      // A process matching by name, function and diagram is listed once.
      {"bill", true, false, "Billing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.inFunctions ? " ticked" : "") + (c.strict ? " strict" : ""));
    EXPECT_EQ(Search(p, c.text, c.inFunctions, c.strict), c.shown);
  }
  for (const auto* n : p.ProcessesTree.Items.Roots()) EXPECT_EQ(n->ImageIndex(), 10);
  t->Type(p.SearchProcesses, "");
  t->KeyUp(p.SearchProcesses, 8);
  EXPECT_EQ(p.ProcessesTree.Items.Roots().size(), 4u);
}

}  // namespace
