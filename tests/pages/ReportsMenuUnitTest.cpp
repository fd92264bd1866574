// The reports menu over the fixture's templates: the kind table, the rules, status, access, order; the click
// that opens the viewer.
#include <gtest/gtest.h>

#include "tests/pages/ReportsFixture.h"

namespace pages_test {
namespace {

using Names = std::vector<std::string>;

// ReportsMenu adds nothing to ReportsFixture, so every test below starts from the fixture's own
// data and helpers under this suite's name.
class ReportsMenu : public ReportsFixture {};

// Each case opens the menu for one kind code and element id and compares the listed template names
// with the expected list in the order Menu returns them, so both membership and order are checked.
TEST_F(ReportsMenu, ListsTheTemplatesThatApplyToTheElement) {
  SignInWithTemplateRows();
  const auto id = [](int v) { return std::to_string(v); };
  // The kind stays a string so text that is not exactly a known code, such as "05" or "abc",
  // reaches the menu as typed; kind "12" with element "5" expects "Profession" because kind 12
  // reads templates stored under 19.
  const struct { const char* what; std::string kind, element; Names listed; } cases[] = {
      {"a post under a subdivision of the company", "1", id(org.Manager),
       {"Post Manager", "Post every", "Post of Acme", "Post of Sales"}},
      {"a post right under the company: no subdivision, so (1, -1) matches", "1", id(Director),
       {"Post every", "Post of Acme", "Post without subdivision"}},
      {"a post of a subdivision outside any company", "1", id(org.Engineer), {"Post every"}},
      {"a document in category 7", "5", id(DocInCategory7), {"Doc of category 7"}},
      {"a document in another category", "5", id(DocInCategory8), {}},
      {"a document without categories gets own rules only", "5", id(DocWithoutCategory), {"Doc own"}},
      {"a process in category 3", "10", id(Process), {"Process of category 3"}},
      {"a process of no category", "10", "4242", {}},
      {"kind 12 reads stored kind 19", "12", "5", {"Profession"}},
      {"kind 14 reads stored kind 12", "14", "5", {"Oral information"}},
      {"a user reference's element: every offered template", "25", "1", {"Reference", "Same", "Same"}},
      {"no such kind: 0", "0", "1", {}},
      {"no such kind: 05", "05", id(DocWithoutCategory), {}},
      {"no such kind: abc", "abc", "1", {}},
      {"a kind listing everything, with no template stored", "9", "1", {}},
  };
  // Each case closes the menu and checks it is gone, so the next Menu call opens a new form
  // instead of reusing one left open.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Menu(c.kind, c.element), c.listed);
    auto& menu = t->Form<TReportsMenuForm>();
    // A hidden mask and a stopped ReadTimer show that loading finished, including when nothing was
    // listed.
    EXPECT_FALSE(menu.MaskVisible());
    EXPECT_FALSE(menu.ReadTimer.Enabled());
    t->Click(menu.Button_Close);
    EXPECT_EQ(t->Find<TReportsMenuForm>(), nullptr);
  }
}

// For each kind, two templates are stored under the kind's stored code: one whose rule is the
// group type with category 7, one whose rule is the own type naming element 56. Element 55 must
// then be found only through its category link and element 56 only through the own rule.
TEST_F(ReportsMenu, EveryKindReadsItsOwnRuleAndItsGroups) {
  // Element 55 is linked to category 7 in every catalogue kind; 56 is named by each kind's own rule.
  {
    auto m = Db();
    auto link = [&](auto row) { m.Save(row); };
    // Element 55 is linked to category 7 in each of these link tables, so whichever of them a kind
    // reads, 55 falls in category 7.
    link(TLiteSubjectCategory{0, 55, 7});
    link(TLiteSoftCategory{0, 55, 7});
    link(TLiteResourcesCategory{0, 55, 7});
    link(TLiteCompetenceCategory{0, 55, 7});
    link(TLiteProfessionCategory{0, 55, 7});
    link(TLitePersonalQualityCategory{0, 55, 7});
    link(TLiteInfoCategory{0, 55, 7});
    link(TLiteEnvironmentCategory{0, 55, 7});
    link(TLiteResponsibleGroupCategory{0, 55, 7});
    link(TLiteDocumentCategory{0, 55, 7});
  }
  // kind is what Menu receives and stored is the TemplateObject saved on the template; they differ
  // for kinds 12 to 16, e.g. kind 14 stores under 12 with own rule 19 and group rule 20.
  const struct { int kind, stored, own, group; } kinds[] = {
      {5, 5, 5, 6},     {6, 6, 7, 8},     {7, 7, 9, 10},    {8, 8, 11, 12},   {11, 11, 17, 18},
      {12, 19, 25, 26}, {13, 20, 27, 28}, {14, 12, 19, 20}, {15, 13, 21, 22}, {16, 14, 23, 24}};
  for (const auto& k : kinds) {
    const std::string kind = std::to_string(k.kind);
    Template("Group of " + kind, k.stored, {{k.group, 7}});
    Template("Own of " + kind, k.stored, {{k.own, 56}});
  }
  // Rule type 2 here names a company and type 1 a subdivision itself; Sales is expected to list
  // both templates, sorted by name, and Support neither.
  Template("Subdivision of Acme", 2, {{2, org.Company}});
  Template("Sales itself", 2, {{1, org.Sales}});
  Template("Acme itself", 3, {{2, org.Company}});
  Template("Worker itself", 4, {{4, org.Ivan}});
  SignInWithTemplateRows();
  // The fixture's own templates of these kinds aside.
  auto listed = [&](const std::string& kind, const std::string& element) {
    // Keeps only names with the "Group of " or "Own of " prefix and closes the menu, so each call
    // starts with no menu open.
    Names names;
    for (const std::string& n : Menu(kind, element))
      if (n.starts_with("Group of ") || n.starts_with("Own of ")) names.push_back(n);
    t->Click(t->Form<TReportsMenuForm>().Button_Close);
    return names;
  };
  for (const auto& k : kinds) {
    const std::string kind = std::to_string(k.kind);
    SCOPED_TRACE(kind);
    // Element 55 must bring only the group template and 56 only the own one; a rule naming 56 does
    // not reach 55.
    EXPECT_EQ(listed(kind, "55"), (Names{"Group of " + kind}));
    EXPECT_EQ(listed(kind, "56"), (Names{"Own of " + kind}));
  }
  const auto id = [](int v) { return std::to_string(v); };
  const struct { std::string kind, element; Names listed; } org_cases[] = {
      {"2", id(org.Sales), {"Sales itself", "Subdivision of Acme"}},
      {"2", id(org.Support), {}},
      {"3", id(org.Company), {"Acme itself"}},
      {"4", id(org.Ivan), {"Worker itself"}},
      {"4", id(org.Olga), {}}};
  for (const auto& c : org_cases) {
    SCOPED_TRACE(c.kind + "/" + c.element);
    EXPECT_EQ(Menu(c.kind, c.element), c.listed);
    t->Click(t->Form<TReportsMenuForm>().Button_Close);
  }
}

// Kind 25 lists every offered template whatever the element, so an id that matches nothing still
// fills the list; the two "Same" templates keep the order of their entries in Templates.
TEST_F(ReportsMenu, EqualNamesKeepIdOrderAndTheIdsStayOnTheServer) {
  SignInWithTemplateRows();
  Menu("25", "987654");
  auto& menu = t->Form<TReportsMenuForm>();
  const std::vector<int> expected = {Templates["Reference"][0], Templates["Same"][0], Templates["Same"][1]};
  // ReportsListIds holds the template ids in the listed order, so a row index picked in the
  // browser maps to an id kept on the server.
  EXPECT_EQ(menu.ReportsListIds, expected);
  const std::string html = t->AnswerHtml();
  ASSERT_NE(html.find("Reference"), std::string::npos);
  EXPECT_EQ(html.find("987654"), std::string::npos);  // hidden edits are never rendered
}

TEST_F(ReportsMenu, ModuleLevelDecidesWithoutRows) {
  SignIn();  // level 4: every offered template, the denied row does not count
  EXPECT_EQ(Menu("1", std::to_string(Director)),
            (Names{"Post denied", "Post every", "Post of Acme", "Post without subdivision"}));
}

TEST_F(ReportsMenu, ANonNumericElementIsAnErrorForAKindWithRules) {
  SignInWithTemplateRows();
  // For kind 5 the element "x7" gives an empty list and exactly one dialog whose text names the
  // bad input.
  EXPECT_TRUE(Menu("5", "x7").empty());
  ASSERT_EQ(t->Dialogs().size(), 1u);
  EXPECT_NE(t->Dialogs()[0].Text.find("x7"), std::string::npos);
  EXPECT_FALSE(t->Form<TReportsMenuForm>().MaskVisible());
}

// Clicking the first row opens TReportForm captioned with the template's name and filled with the
// kind, element id and template id from the menu.
TEST_F(ReportsMenu, ClickOpensTheViewerOverTheMenu) {
  SignInWithTemplateRows();
  Menu("5", std::to_string(DocInCategory7));
  auto& menu = t->Form<TReportsMenuForm>();
  t->Select(menu.ReportsList, 0);
  t->Click(menu.ReportsList);
  auto& viewer = t->Form<TReportForm>();
  EXPECT_EQ(viewer.Caption(), "Doc of category 7");
  EXPECT_EQ(viewer.TemplateObject.Text(), "5");
  EXPECT_EQ(viewer.ElementId.Text(), std::to_string(DocInCategory7));
  EXPECT_EQ(viewer.TemplateId.Text(), std::to_string(Templates["Doc of category 7"][0]));
  // The viewer must be on top with the menu right under it, not replacing it.
  const auto open = t->OpenForms();
  ASSERT_GE(open.size(), 3u);  // main page, menu, viewer
  EXPECT_EQ(open[open.size() - 2], &menu);
  EXPECT_EQ(open.back(), &viewer);
}

TEST_F(ReportsMenu, MenuAndViewerFitTheBrowser) {
  SignInWithTemplateRows();
  Menu("25", "1");
  auto& menu = t->Form<TReportsMenuForm>();
  t->Select(menu.ReportsList, 0);
  t->Click(menu.ReportsList);
  auto& viewer = t->Form<TReportForm>();
  // Each row agrees with every size being the smaller of a fixed size and the browser's: menu
  // 520x380, viewer 620x580, so a 480x360 browser gives both 480x360, and a 600x500 one gives the
  // viewer 600x500 while the menu stays 520x380.
  const struct { int width, height, menuWidth, menuHeight, viewerWidth, viewerHeight; } cases[] = {
      {1280, 900, 520, 380, 620, 580}, {480, 360, 480, 360, 480, 360}, {600, 500, 520, 380, 600, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    t->Resize(c.width, c.height);
    EXPECT_EQ(menu.Width(), c.menuWidth);
    EXPECT_EQ(menu.Height(), c.menuHeight);
    EXPECT_EQ(viewer.Width(), c.viewerWidth);
    EXPECT_EQ(viewer.Height(), c.viewerHeight);
  }
}

}  // namespace
}  // namespace pages_test
