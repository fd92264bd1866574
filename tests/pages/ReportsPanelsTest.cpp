// The reports tab's org-structure, role, worker and no-element panels, over the small organisation with a
// second company and access rows at module level 0.
#include <functional>
#include <optional>

#include "core/entities/Entities.h"
#include "pages/ReportUnit.h"
#include "pages/ReportsMenuUnit.h"
#include "tests/pages/ReportsTabFixture.h"

using namespace pages_test;

namespace {

// Acme (row 0) > Sales > Manager, and Acme > Director; Support (row -1) > Engineer (row 1); Beta (no row) > Labs
// > Chemist, and Labs > Analyst (row 0); a post whose parent is missing. Workers: Anna Petrova (0), Ivan
// Sidorov (2), Olga (no row), Zed (0, post Chemist). Roles: the group Office (row 0) > Clerk, the role Guard
// (no row). Templates without element: Yearly (retired), Monthly, Secret (row -1).
class ReportsPanels : public ReportsTabFixture {
 protected:
  // Element takes parent, type, name, company, subdivision and order; in the expected tree type 2
  // is drawn as image 2 (Beta), 1 as image 1 (Labs) and 0 as image 0 (Chemist). Lost names parent
  // 99999, which no row has, so the tree walk never reaches it.
  void SetUp() override {
    ReportsTabFixture::SetUp();
    Director = Element(org.Company, 0, "Director", org.Company, -1, 5);
    Beta = Element(-1, 2, "Beta", -1);
    Labs = Element(Beta, 1, "Labs", Beta);
    Chemist = Element(Labs, 0, "Chemist", Beta, Labs);
    Analyst = Element(Labs, 0, "Analyst", Beta, Labs);
    Lost = Element(99999, 0, "Lost post", -1);
    // In the expected tree an access row of 0 or 1 leaves a node enabled, while a row of -1
    // (Support) or no row at all (Beta, Labs, Chemist) leaves it disabled.
    for (auto [element, level] : {std::pair{org.Company, 0}, {org.Support, -1}, {org.Engineer, 1}, {Analyst, 0}})
      Put(TLiteOrgAccess{0, element, org.Anna, level});

    // Zed holds the post Chemist through a staff row and a worker-staff link, which is how the
    // workers grid later shows "Chemist; | Labs; | Beta;".
    TLiteWorker zed{};
    zed.WorkerName = "Zed";
    Zed = Put(zed);
    const int staff = Put(Row<TLiteStaff>([&](auto& s) { s.OrgElementId = Chemist; }));
    Put(Row<TLiteWorkerStaff>([&](auto& w) {
      w.WorkerId = Zed;
      w.StaffId = staff;
    }));
    // Olga gets no worker access row, so she is left out of the workers grid.
    for (auto [worker, level] : {std::pair{org.AnnaWorker, 0}, {org.Ivan, 2}, {Zed, 0}})
      Put(TLiteWorkerAccess{0, worker, org.Anna, level});

    // Role takes parent, type, name and order; Office, type 0, is drawn with image 44 and Clerk
    // and Guard, type 1, with image 9. Guard has no access row and comes out disabled.
    Office = Role(-1, 0, "Office", 1);
    Clerk = Role(Office, 1, "Clerk", 1);
    Guard = Role(-1, 1, "Guard", 2);
    Put(TLiteRoleAccess{0, Office, org.Anna, 0});

    // Template takes name, object, status and access level. Yearly, with status 1, is still
    // listed; Secret, with access -1, is not; Post report has object 1 and stays out of the
    // no-element list.
    Yearly = Template("Yearly", 0, 1, 0);
    Monthly = Template("Monthly", 0, 0, 0);
    Template("Secret", 0, 0, -1);
    Template("Post report", 1, 0, 0);
  }

  // Starts from E{} and lets fill set only the fields a test needs, so the rest keep their initial
  // values.
  template <class E, class F>
  static E Row(F fill) {
    E e{};
    fill(e);
    return e;
  }
  int Role(int parent, int type, const std::string& name, int order) {
    return Put(Row<TLiteRoles>([&](auto& r) {
      r.ParentId = parent;
      r.RoleType = type;
      r.RoleName = name;
      r.RoleOrder = order;
    }));
  }
  // Designated initializers must follow TLiteOrgTree's declaration order; subdivision defaults to
  // -1 and order to 0.
  int Element(int parent, int type, const std::string& name, int company, int subdivision = -1, int order = 0) {
    return Put(TLiteOrgTree{.ElementParentID = parent, .ElementType = type, .ElementName = name,
                            .ElementCompanyID = company, .ElementSubdivisionID = subdivision, .ElementOrder = order});
  }
  // Each template gets one access row for Anna at the given level, so the caller decides its
  // visibility.
  int Template(const std::string& name, int object, int status, int access) {
    const int id = Put(Row<TLiteTemplates>([&](auto& t) {
      t.TemplateName = name;
      t.TemplateObject = object;
      t.TemplateStatus = status;
    }));
    Put(TLiteTemplateAccess{0, id, org.Anna, access});
    return id;
  }

  // Every module is at level 0, so what Anna sees here is decided by the access rows written in
  // SetUp.
  TMainForm& OpenAtLevelZero() { return OpenReports("Anna", "anna1", AllLevels(0)); }

  // One line per node: depth, "-" for a disabled node, [image:selected], text.
  static std::string Nodes(const web::TUniTreeView& tree) {
    std::string out;
    auto walk = [&](auto&& self, const web::TUniTreeNode* n) -> void {
      out += std::string(static_cast<std::size_t>(n->Level()) * 2, ' ') + (n->Enabled() ? "" : "-") + "[" +
             std::to_string(n->ImageIndex()) + "] " + n->Text() + "\n";
      for (const auto* c : n->Children()) self(self, c);
    };
    for (const auto* root : tree.Items.Roots()) walk(walk, root);
    return out;
  }
  // Column 0 is skipped because it holds the element id, as the Cells(0, 0) check below shows; the
  // others are joined with " | ", e.g. "Sales | Acme".
  static std::string Rows(const web::TUniStringGrid& grid) {
    std::string out;
    for (int row = 0; row < grid.RowCount(); ++row) {
      for (int col = 1; col < grid.ColCount(); ++col) out += (col > 1 ? " | " : "") + grid.Cells(col, row);
      out += "\n";
    }
    return out;
  }

  int Director = 0, Beta = 0, Labs = 0, Chemist = 0, Analyst = 0, Lost = 0, Zed = 0;
  int Office = 0, Clerk = 0, Guard = 0, Yearly = 0, Monthly = 0;
};

// Only Panel_Posts is visible, and the tree holds every reachable element, those Anna may not use
// present but disabled.
TEST_F(ReportsPanels, ThePostsTreeShowsTheWholeOrgStructureWithInaccessibleElementsDisabled) {
  TMainForm& p = OpenAtLevelZero();
  ClickMenu(p, 1);
  EXPECT_EQ(VisiblePanels(p), std::vector<std::string>{"Panel_Posts"});
  // By ElementOrder, ties by Id; the lost post is not reached; everything is expanded.
  EXPECT_EQ(Nodes(p.PostsTree),
            "[2] Acme\n"
            "  [1] Sales\n"
            "    [0] Manager\n"
            "  [0] Director\n"
            "-[1] Support\n"
            "  [0] Engineer\n"
            "-[2] Beta\n"
            "  -[1] Labs\n"
            "    -[0] Chemist\n"
            "    [0] Analyst\n");
  // Items counts every node in flat order, so this checks children as well as roots.
  for (int i = 0; i < p.PostsTree.Items.Count(); ++i) EXPECT_TRUE(p.PostsTree.Items[i]->Expanded());
  // Flat index 2 is Manager (Acme, Sales, Manager), and its SelectedIndex carries the element id.
  EXPECT_EQ(p.PostsTree.Items[2]->SelectedIndex(), org.Manager);

  // A search shows a flat, name-sorted list of posts only, matched case-insensitively and keeping
  // the disabled mark: "R" finds Director, Engineer and Manager but not Support, a subdivision;
  // strict needs the whole name, so "mana" finds nothing.
  const struct {
    const char* text;
    bool strict;
    const char* shown;
  } searches[] = {
      {"post", false, "-[0] Lost post\n"},  // found although its parent is missing
      {"ST", false, "[0] Analyst\n-[0] Chemist\n-[0] Lost post\n"},  // posts only, by name
      {"R", false, "[0] Director\n[0] Engineer\n[0] Manager\n"},
      {"manager", true, "[0] Manager\n"},
      {"mana", true, ""},
  };
  for (const auto& s : searches) {
    SCOPED_TRACE(s.text);
    t->Type(p.SearchPost, s.text);
    t->Check(p.SearchPostBar.Strict, s.strict);
    // Key 13 is Enter and runs the search; key 8, Backspace, on an empty field at the end brings
    // back the full tree with its three roots Acme, Support and Beta.
    t->KeyUp(p.SearchPost, 13);
    EXPECT_EQ(Nodes(p.PostsTree), s.shown);
  }
  t->Type(p.SearchPost, "");
  t->KeyUp(p.SearchPost, 8);
  EXPECT_EQ(p.PostsTree.Items.Roots().size(), 3u);
}

// At level 0 only Sales and Acme pass the access test; at level 4 every subdivision and company is
// listed by name.
TEST_F(ReportsPanels, GridsListOnlyAccessibleSubdivisionsAndCompanies) {
  TMainForm& p = OpenAtLevelZero();
  ClickMenu(p, 2);
  EXPECT_EQ(Rows(p.SubdivisionsList), "Sales | Acme\n");
  EXPECT_EQ(p.SubdivisionsList.Cells(0, 0), std::to_string(org.Sales));
  ClickMenu(p, 3);
  EXPECT_EQ(Rows(p.CompaniesList), "Acme\n");
  // At level 4 every one, by name; a subdivision without a company has an empty company cell.
  TMainForm& full = OpenReports();
  ClickMenu(full, 2);
  EXPECT_EQ(Rows(full.SubdivisionsList), "Labs | Beta\nSales | Acme\nSupport | \n");
  ClickMenu(full, 3);
  EXPECT_EQ(Rows(full.CompaniesList), "Acme\nBeta\n");
  // A reload holds only the new rows.
  {
    auto m = Db();
    // Removing every company row and reloading must leave no rows and an empty first cell, so
    // nothing from the earlier load survives.
    m.Connection().Execute("DELETE FROM LITE_ORG_TREE WHERE ELEMENT_TYPE = 2");
  }
  t->Run([&] { full.Button_ReReadCompaniesClick(); });
  EXPECT_EQ(full.CompaniesList.RowCount(), 0);
  EXPECT_EQ(full.CompaniesList.Cells(1, 0), "");
  // In each of the four grids the id column 0 is hidden with width 0 and every visible column is
  // 250 wide.
  for (const auto* grid : {&full.NoLinkList, &full.SubdivisionsList, &full.CompaniesList, &full.WorkersList}) {
    EXPECT_EQ(grid->ColWidths(0), 0);
    for (int col = 1; col < grid->ColCount(); ++col) EXPECT_EQ(grid->ColWidths(col), 250);
  }
}

// The filter box lists "all" first, then every subdivision by name with its company in brackets;
// SubdivisionsListFilter holds the matching ids, with "-1" for "all". Each worker row joins posts,
// subdivisions and companies with "; ".
TEST_F(ReportsPanels, TheWorkersGridFollowsTheSubdivisionFilter) {
  TMainForm& p = OpenAtLevelZero();
  ClickMenu(p, 4);
  // Every subdivision, without an access test; no brackets without a company name.
  EXPECT_EQ(p.Box_Subdivisions.Items.Lines(),
            (std::vector<std::string>{Module().Lng_AllSubdivisions, "Labs (Beta)", "Sales (Acme)", "Support"}));
  EXPECT_EQ(p.SubdivisionsListFilter, (std::vector<std::string>{"-1", std::to_string(Labs),
                                                                std::to_string(org.Sales), std::to_string(org.Support)}));
  EXPECT_EQ(p.Box_Subdivisions.ItemIndex(), 0);
  // Access 0 is listed, no row is not.
  EXPECT_EQ(Rows(p.WorkersList),
            "Anna Petrova | Manager; | Sales; | Acme;\n"
            "Ivan Sidorov | Manager; Engineer; | Sales; Support; | Acme;\n"
            "Zed | Chemist; | Labs; | Beta;\n");
  // Entry 2 is Sales (Anna and Ivan), 3 Support (Ivan only), 1 Labs (Zed) and 0 everyone.
  const struct {
    int entry;
    const char* shown;
  } filters[] = {{2, "Anna Petrova\nIvan Sidorov\n"}, {3, "Ivan Sidorov\n"}, {1, "Zed\n"}, {0, "Anna Petrova\nIvan Sidorov\nZed\n"}};
  for (const auto& f : filters) {
    SCOPED_TRACE(f.entry);
    t->Select(p.Box_Subdivisions, f.entry);
    t->Change(p.Box_Subdivisions);
    std::string names;
    for (int row = 0; row < p.WorkersList.RowCount(); ++row) names += p.WorkersList.Cells(1, row) + "\n";
    EXPECT_EQ(names, f.shown);
  }
  // An index the list does not have is refused; the grid keeps the first entry's rows.
  t->Select(p.Box_Subdivisions, 9);
  // The previous selection was entry 0, so its three rows remain.
  t->Change(p.Box_Subdivisions);
  EXPECT_EQ(p.WorkersList.RowCount(), 3);
  // The filter is rebuilt from the menu only, back on its first entry.
  t->Select(p.Box_Subdivisions, 3);
  // Support is selected before Annex is added and the references reread; reopening the panel must
  // give five entries (all plus four subdivisions), entry 0 selected and all three workers.
  t->Change(p.Box_Subdivisions);
  Element(-1, 1, "Annex", -1);
  t->Click(p.Button_ReReadReferences);
  ClickMenu(p, 4);
  EXPECT_EQ(p.Box_Subdivisions.Items.Count(), 5);
  EXPECT_EQ(p.Box_Subdivisions.ItemIndex(), 0);
  EXPECT_EQ(p.WorkersList.RowCount(), 3);
}

// Office, a group with image 44, holds Clerk, and Guard is disabled. Panel 0 lists templates
// without element by name, with the id in column 0.
TEST_F(ReportsPanels, TheRolesTreeAndTheNoElementList) {
  TMainForm& p = OpenAtLevelZero();
  ClickMenu(p, 9);
  EXPECT_EQ(Nodes(p.RolesTree), "[44] Office\n  [9] Clerk\n-[9] Guard\n");
  EXPECT_TRUE(p.RolesTree.Items[0]->Expanded());
  ClickMenu(p, 0);
  EXPECT_EQ(Rows(p.NoLinkList), "Monthly\nYearly\n");  // a retired template too; Secret has row -1
  EXPECT_EQ(p.NoLinkList.Cells(0, 1), std::to_string(Yearly));
}

// Making Loop A the child of Loop B while B is the child of A leaves both with no path from a
// root, so neither appears and the walk still ends; the post search finds Loop B alone, disabled,
// since Loop A is a subdivision.
TEST_F(ReportsPanels, ACycleInTheOrgTreeEndsTheWalk) {
  const int a = Element(-1, 1, "Loop A", -1);
  const int b = Element(a, 0, "Loop B", -1);
  {
    auto m = Db();
    auto row = m.Find<TLiteOrgTree>(a);
    row->ElementParentID = b;
    m.Update(*row);
  }
  TMainForm& p = OpenAtLevelZero();
  ClickMenu(p, 1);
  EXPECT_EQ(Nodes(p.PostsTree).find("Loop"), std::string::npos);
  t->Type(p.SearchPost, "loop");
  t->KeyUp(p.SearchPost, 13);
  EXPECT_EQ(Nodes(p.PostsTree), "-[0] Loop B\n");
}

// The index of the node with that text.
int NodeNamed(const web::TUniTreeView& tree, const std::string& text) {
  for (int i = 0; i < tree.Items.Count(); ++i)
    if (tree.Items[i]->Text() == text) return i;
  ADD_FAILURE() << "no node " << text;
  return -1;
}

// Each case opens one panel and does one click or double click; a case with inputs expects the
// reports menu on top with the element's name, kind code and id, one without expects the main page
// to stay on top.
TEST_F(ReportsPanels, EachPanelLaunchesOnlyFromTheEntriesAndGesturesItAccepts) {
  const int docFolder = Category<TLiteDocCategories>("Doc folder");
  const int doc = Item(&TLiteDocument::DocumentName, "Contract");
  Put(TLiteDocumentCategory{0, doc, docFolder});
  const int competence = Item(&TLiteCompetencies::CompetenceName, "Welding");
  TLiteProcesses process{};
  process.ProcessName = "Delivery";
  process.CategoryId = -1;
  const int delivery = Put(process);
  TLiteProcessFunctionsBlocks block{};
  block.ProcessId = delivery;
  // The doubled space and line break are collapsed, so the node and the menu show "Load the
  // truck".
  block.FunctionName = "Load  the\ntruck";
  const int function = Put(block);
  const int ref = Reference("Tools", 2, 1);
  const int hammer = Put(TLiteUserElements{0, "Hammer", ref, -1, 1});
  Put(TLiteUserReferencesAccess{0, ref, org.Anna, 4});
  // Org elements, roles and templates by their access rows; everything else at level 4.
  TModuleAccessLevels levels = AllLevels(4);
  levels.OrgStructureAccess = 0;
  levels.RolesAccess = 0;
  levels.ReportsAccess = 0;
  TMainForm& p = OpenReports("Anna", "anna1", levels);

  struct Inputs {
    std::string name, code, id;
  };
  const auto none = std::optional<Inputs>();
  const std::string posts = "posts", roles = "roles";
  // A user-reference element's kind code is the reference id plus 21, e.g. a reference with id 3
  // gives code 24.
  const struct Case {
    std::string what;
    int menu;
    std::function<void()> act;
    std::optional<Inputs> menuInputs;
  } cases[] = {
      {"post", 1, [&] { t->DblClickNode(p.PostsTree, NodeNamed(p.PostsTree, "Manager")); },
       Inputs{"Manager", "1", std::to_string(org.Manager)}},
      {"post, single click", 1, [&] { t->ClickNode(p.PostsTree, NodeNamed(p.PostsTree, "Manager")); }, none},
      {"subdivision in the posts tree", 1, [&] { t->DblClickNode(p.PostsTree, NodeNamed(p.PostsTree, "Sales")); },
       none},
      {"company in the posts tree", 1, [&] { t->DblClickNode(p.PostsTree, NodeNamed(p.PostsTree, "Acme")); }, none},
      {"disabled post", 1, [&] { t->DblClickNode(p.PostsTree, NodeNamed(p.PostsTree, "Chemist")); }, none},
      {"disabled post selected on the server", 1,
       [&] {
         // Selecting the disabled node on the server and calling the handler directly must still
         // open nothing, so the refusal does not rest on the browser.
         t->Run([&] {
           p.PostsTree.SetSelected(p.PostsTree.Items[NodeNamed(p.PostsTree, "Chemist")]);
           p.PostsTreeDblClick();
         });
       },
       none},
      {"empty space", 1, [&] { t->DblClickNode(p.PostsTree, -1); }, none},
      {"subdivision row", 2, [&] { t->DblClickCell(p.SubdivisionsList, 1, 0); },
       Inputs{"Sales", "2", std::to_string(org.Sales)}},
      {"grid without a current row", 2, [&] { t->Run([&] { p.SubdivisionsListDblClick(); }); }, none},
      {"company row", 3, [&] { t->DblClickCell(p.CompaniesList, 1, 0); },
       Inputs{"Acme", "3", std::to_string(org.Company)}},
      {"worker row", 4, [&] { t->DblClickCell(p.WorkersList, 2, 1); },
       Inputs{"Ivan Sidorov", "4", std::to_string(org.Ivan)}},
      {"document, single click", 5, [&] { t->ClickNode(p.DocumentsTree, NodeNamed(p.DocumentsTree, "Contract")); },
       Inputs{"Contract", "5", std::to_string(doc)}},
      {"document folder", 5, [&] { t->ClickNode(p.DocumentsTree, NodeNamed(p.DocumentsTree, "Doc folder")); }, none},
      {"no-category node", 5, [&] { t->ClickNode(p.DocumentsTree, 0); }, none},
      {"competence", 11,
       [&] { t->DblClickNode(p.CompetenciesTree, NodeNamed(p.CompetenciesTree, "Welding")); },
       Inputs{"Welding", "11", std::to_string(competence)}},
      {"competence, single click", 11,
       [&] { t->ClickNode(p.CompetenciesTree, NodeNamed(p.CompetenciesTree, "Welding")); }, none},
      {"role", 9, [&] { t->DblClickNode(p.RolesTree, NodeNamed(p.RolesTree, "Clerk")); },
       Inputs{"Clerk", "9", std::to_string(Clerk)}},
      {"role group", 9, [&] { t->DblClickNode(p.RolesTree, NodeNamed(p.RolesTree, "Office")); }, none},
      {"disabled role", 9, [&] { t->DblClickNode(p.RolesTree, NodeNamed(p.RolesTree, "Guard")); }, none},
      {"process", 10, [&] { t->DblClickNode(p.ProcessesTree, NodeNamed(p.ProcessesTree, "Delivery")); },
       Inputs{"Delivery", "10", std::to_string(delivery)}},
      {"function", 20, [&] { t->DblClickNode(p.FunctionsTree, NodeNamed(p.FunctionsTree, "Load the truck")); },
       Inputs{"Load the truck", "20", std::to_string(function)}},
      {"process in the functions tree", 20,
       [&] { t->DblClickNode(p.FunctionsTree, NodeNamed(p.FunctionsTree, "Delivery")); }, none},
      {"user-reference element", ref + 21,
       [&] { t->DblClickNode(p.UserReferenceTree, NodeNamed(p.UserReferenceTree, "Hammer")); },
       Inputs{"Hammer", std::to_string(ref + 21), std::to_string(hammer)}},
      {"user-reference no-category node", ref + 21, [&] { t->DblClickNode(p.UserReferenceTree, 0); }, none},
  };
  // The panel is reopened for each case so the act runs against the right tree or grid.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClickMenu(p, c.menu);
    c.act();
    if (!c.menuInputs) {
      EXPECT_EQ(t->Top(), &p);
      continue;
    }
    auto& menu = t->Form<TReportsMenuForm>();
    ASSERT_EQ(t->Top(), &menu);
    EXPECT_EQ(menu.ElementName.Text(), c.menuInputs->name);
    EXPECT_EQ(menu.TemplateObject.Text(), c.menuInputs->code);
    EXPECT_EQ(menu.ElementId.Text(), c.menuInputs->id);
    // Closing the menu puts the main page back on top for the next case.
    t->Click(menu.Button_Close);
  }

  // A template without element goes straight to the viewer.
  ClickMenu(p, 0);
  // Row 1 of the name-sorted no-element list is Yearly; it opens the viewer directly, with object
  // "0" and element id "-1".
  t->DblClickCell(p.NoLinkList, 1, 1);
  auto& viewer = t->Form<TReportForm>();
  ASSERT_EQ(t->Top(), &viewer);
  EXPECT_EQ(viewer.Caption(), "Yearly");
  EXPECT_EQ(viewer.TemplateObject.Text(), "0");
  EXPECT_EQ(viewer.ElementId.Text(), "-1");
  EXPECT_EQ(viewer.TemplateId.Text(), std::to_string(Yearly));
}

// Each case drops one table and opens the panel that reads it; the drops add up, so later cases
// run with earlier tables already gone, and each load must still hide the mask and send a "msg"
// command holding the localized database error.
TEST_F(ReportsPanels, ADatabaseErrorEndsEachLoadWithAnErrorBoxAndNoMask) {
  TMainForm& p = OpenAtLevelZero();
  const struct {
    int code;
    const char* table;
  } cases[] = {{10, "LITE_PROCESSES"}, {9, "LITE_ROLES"}, {0, "LITE_TEMPLATES"}, {4, "LITE_WORKER"}, {1, "LITE_ORG_TREE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    {
      auto m = Db();
      m.Connection().Execute(std::string("DROP TABLE ") + c.table);
    }
    ClickMenu(p, c.code);
    EXPECT_FALSE(p.MaskVisible());
    EXPECT_TRUE(t->HasCommand("msg"));
    EXPECT_NE(t->LastAnswer().find(Module().Lng_DatabaseError), std::string::npos);
    EXPECT_EQ(t->LastAnswer().find(c.table), std::string::npos);  // for the error log only
  }
}

}  // namespace
