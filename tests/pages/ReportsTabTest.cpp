// The reports tab: the menu by module levels, the switch between the panels and the category-tree panels.
#include <regex>

#include "core/reports/CategoryTrees.h"
#include "tests/pages/ReportsTabFixture.h"

using namespace pages_test;

namespace {

using ReportsTab = ReportsTabFixture;

// Expands inclusive ranges in the order given. For example {{0, 9}, {11, 19}} yields 0 to 9 and
// then 11 to 19, which is 19 codes with 10 left out. An empty list yields an empty vector.
std::vector<int> Codes(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> out;
  for (const auto& [from, to] : ranges)
    for (int c = from; c <= to; ++c) out.push_back(c);
  return out;
}

// Each case signs in with its module levels and compares the menu's codes, in order, to the
// expected list. A user reference appears as its Id + 21, after the fixed codes 0 to 20.
TEST_F(ReportsTab, TheMenuFollowsTheModuleLevels) {
  const int early = Reference("Early", 3, 1);
  const int late = Reference("Late", 0, 2);
  const int tie = Reference("Tie", 0, 1);  // same ElementOrder as Early: by Id after it
  // The expected reference order is by ElementOrder and then by Id: Early (1), Tie (1, written
  // later), Late (2).
  const std::vector<int> refs = {early + 21, tie + 21, late + 21};
  // Appends the three reference codes after the fixed ones only for the cases whose menu includes
  // the references.
  auto with = [&](std::vector<int> codes, bool references) {
    if (references) codes.insert(codes.end(), refs.begin(), refs.end());
    return codes;
  };
  struct Case {
    const char* name;
    TModuleAccessLevels levels;
    std::vector<int> menu;
  };
  // Starts from every module at 4 and applies one change, so each case tests a single module
  // lowered.
  auto levels = [](auto change) {
    TModuleAccessLevels l = AllLevels(4);
    change(l);
    return l;
  };
  // Traced from the lists: every level 1 empties the menu. Reports at 1 keeps 1 to 20 with no 0
  // and no references. Processes at 1 drops 10 and 20. Org structure at 1 drops 1 to 3. Documents
  // at 1 drops 5.
  const Case cases[] = {
      {"every level 1", AllLevels(1), {}},
      {"every level 0", AllLevels(0), with(Codes({{0, 20}}), true)},
      {"levels 2 and 3 show", levels([](auto& l) {
         // Overwrites the base of 4 entirely, so this case checks that levels 2 and 3 give the
         // same full menu as 0.
         l = AllLevels(2);
         l.DocumentsAccess = 3;
       }),
       with(Codes({{0, 20}}), true)},
      {"reports 1", levels([](auto& l) { l.ReportsAccess = 1; }), Codes({{1, 20}})},
      {"processes 1", levels([](auto& l) { l.ProcessesAccess = 1; }), with(Codes({{0, 9}, {11, 19}}), true)},
      {"org structure 1", levels([](auto& l) { l.OrgStructureAccess = 1; }), with(Codes({{0, 0}, {4, 20}}), true)},
      {"documents 1", levels([](auto& l) { l.DocumentsAccess = 1; }), with(Codes({{0, 4}, {6, 20}}), true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMainForm& p = OpenReports("Anna", "anna1", c.levels);
    EXPECT_EQ(MenuCodes(p), c.menu);
    // Opening the tab selects no node, so no panel may be visible yet.
    EXPECT_TRUE(VisiblePanels(p).empty());
  }
}

TEST_F(ReportsTab, MenuNodesCarryTheirTextsAndPictures) {
  const int plain = Reference("Plain", 0, 1);
  const int seventh = Reference("Seventh", 7, 2);
  const int above = Reference("Above", 21, 3);
  const int below = Reference("Below", -1, 4);
  TMainForm& p = OpenReports();
  const TUniMainModule& m = Module();
  const auto& items = p.TemplatesTree.Items;
  // 21 fixed nodes plus the four references written above.
  ASSERT_EQ(items.Count(), 25);
  // A fixed node sits at the index equal to its code, takes its text from the module member the
  // kind names, and uses its code as its image.
  for (const TReportObjectKind& kind : ReportObjectKinds()) {
    EXPECT_EQ(items[kind.Code]->Text(), m.*kind.MenuText);
    EXPECT_EQ(items[kind.Code]->ImageIndex(), kind.Code);
  }
  EXPECT_EQ(items[5]->Text(), m.Lng_Documents);
  const struct {
    int id;
    const char* text;
    int image;
  } refs[] = {{plain, "Plain", 21}, {seventh, "Seventh", 28}, {above, "Above", 21}, {below, "Below", 21}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[21 + i]->Text(), refs[i].text);
    // The selected index carries the reference's row Id + 21, which is how a click finds its
    // reference.
    EXPECT_EQ(items[21 + i]->SelectedIndex(), refs[i].id + 21);
    EXPECT_EQ(items[21 + i]->ImageIndex(), refs[i].image) << refs[i].text;
  }
  EXPECT_EQ(p.TemplatesTreeImages.Count(), 45);
  EXPECT_EQ(p.PostsImages.Count(), 3);
  // Every picture is an SVG of plain elements whose attributes are all quoted.
  const std::regex svg(R"re(<svg( [a-zA-Z:-]+="[^"<>]*")*>(<[a-z]+( [a-zA-Z-]+="[^"<>]*")*/>)+</svg>)re");
  for (const web::TUniImageList* list : {&p.TemplatesTreeImages, &p.PostsImages})
    for (int i = 0; i < list->Count(); ++i) {
      // Strips the asset URL prefix so that the remaining name can be looked up in the
      // application's image store.
      const auto picture = t->App().Images().Get(list->Url(i).substr(std::string("/assets/img/").size()));
      ASSERT_TRUE(picture) << i;
      // regex_match must cover all the bytes, so whitespace or text between the elements fails the
      // match as well.
      EXPECT_TRUE(std::regex_match(picture->Bytes, svg)) << list->Name() << " " << i << ": " << picture->Bytes;
    }

  // An IconType outside 0 to 20 opens the user-reference panel, not a fixed one.
  ClickMenu(p, below + 21);
  EXPECT_EQ(VisiblePanels(p), std::vector<std::string>{"Panel_UserReference"});
  // The panel's title is the reference's own name.
  EXPECT_EQ(p.Panel_UserReference.Title(), "Below");
}

TEST_F(ReportsTab, AClickShowsOnePanelAndReloadsIt) {
  const int folder = Category<TLiteSubjectCategories>("Folder");
  TMainForm& p = OpenReports();
  ClickMenu(p, 6);
  EXPECT_EQ(VisiblePanels(p), std::vector<std::string>{"Panel_Subjects"});
  // The "No category" node is present even when no item lacks a category, and it comes first.
  EXPECT_EQ(Dump(p.SubjectsTree), "No category\nFolder\n");

  const int subject = Item(&TLiteSubjects::SubjectName, "Late subject");
  // A link row: Id 0 for a new row, then the item, then the category.
  Put(TLiteSubjectCategory{0, subject, folder});
  ClickMenu(p, 6);  // the same node again reads the database again
  EXPECT_EQ(Dump(p.SubjectsTree), "No category\nFolder\n  Late subject\n");

  // Clicking another node hides the previous panel, so exactly one stays visible.
  ClickMenu(p, 7);
  EXPECT_EQ(VisiblePanels(p), std::vector<std::string>{"Panel_Soft"});

  // A rebuild of the menu leaves no node selected and every panel hidden, and loads nothing.
  t->Click(p.Button_ReReadReferences);
  EXPECT_EQ(p.TemplatesTree.Selected(), nullptr);
  EXPECT_TRUE(VisiblePanels(p).empty());
  // Calls the click handler directly with nothing selected; it must neither show a panel nor fail.
  t->Run([&] { p.TemplatesTreeClick(); });
  EXPECT_TRUE(VisiblePanels(p).empty());
}

TEST_F(ReportsTab, ShowingTheTabAgainDoesNotRebuildTheMenu) {
  TMainForm& p = OpenReports();
  // The small organisation has no user references, so only the 21 fixed nodes are present.
  ASSERT_EQ(p.TemplatesTree.Items.Count(), 21);
  const int added = Reference("Added", 2, 1);
  t->ActivateTab(p.Tab_Personal);
  t->ActivateTab(p.Tab_Reports);
  // Switching tabs keeps the menu that was built first, so the reference written after sign-in is
  // not shown yet.
  EXPECT_EQ(p.TemplatesTree.Items.Count(), 21);
  t->Click(p.Button_ReReadReferences);
  // Only the re-read button rebuilds the menu, and the new reference is appended last.
  EXPECT_EQ(MenuCodes(p).back(), added + 21);
}

// Each of the fourteen kinds with its own tables and access rows. The kind at index k gets k + 2 items in one
// folder; the signed-in user's rows admit the last alone (item 1 has a row of -1), so a panel that read another
// kind's items or rows would show another item.
struct KindCase {
  // Which panel's loader is under test.
  TCategoryTreeKind kind;
  // Menu code; -1 for the user reference, whose code depends on its row Id and is worked out in
  // the loop.
  int code;
  const char* label;
  // Member pointer to the form's tree that this kind fills.
  web::TUniTreeView TMainForm::*tree;
};

// Writes one folder and index + 2 items named "Item k". Access rows go only to the first item and
// the last. With levels at 0, the middle items have no row and stay hidden, so only "Item index +
// 2" may appear.
template <class C, class I, class A>
void FillKind(ReportsTabFixture& f, int index, int user, std::string I::*name, int A::*key, auto link) {
  const int folder = f.template Category<C>(std::string("Folder"));
  for (int k = 1; k <= index + 2; ++k) {
    I item{};
    item.*name = "Item " + std::to_string(k);
    // Checked at compile time: scheme kinds keep the category on the item itself.
    if constexpr (requires { item.CategoryId; }) item.CategoryId = folder;
    const int id = f.Put(item);
    // Link kinds get a link row built by `link`. For scheme kinds this branch is discarded, which
    // is why 0 can be passed as `link` there.
    if constexpr (!requires { item.CategoryId; }) f.Put(link(id, folder));
    A row{};
    row.*key = id;
    row.UserId = user;
    if (k == 1) row.AccessId = -1;
    // The last item's row keeps its value-initialised AccessId, which admits it.
    if (k == 1 || k == index + 2) f.Put(row);
  }
}

TEST_F(ReportsTab, EveryKindReadsItsOwnTablesAndAccessRows) {
  const KindCase kinds[] = {
      {TCategoryTreeKind::Documents, 5, "documents", &TMainForm::DocumentsTree},
      {TCategoryTreeKind::Subjects, 6, "subjects", &TMainForm::SubjectsTree},
      {TCategoryTreeKind::Soft, 7, "soft", &TMainForm::SoftTree},
      {TCategoryTreeKind::Resources, 8, "resources", &TMainForm::ResourcesTree},
      {TCategoryTreeKind::Competencies, 11, "competencies", &TMainForm::CompetenciesTree},
      {TCategoryTreeKind::Professions, 12, "professions", &TMainForm::ProfessionsTree},
      {TCategoryTreeKind::PersonalQualities, 13, "qualities", &TMainForm::PersonalQualitiesTree},
      {TCategoryTreeKind::Infos, 14, "infos", &TMainForm::InfosTree},
      {TCategoryTreeKind::Environments, 15, "environments", &TMainForm::EnvironmentsTree},
      {TCategoryTreeKind::ResponsibleGroups, 16, "groups", &TMainForm::ResponsibleGroupsTree},
      {TCategoryTreeKind::Interactions, 17, "interactions", &TMainForm::InteractionsTree},
      {TCategoryTreeKind::Movements, 18, "movements", &TMainForm::MovementsTree},
      {TCategoryTreeKind::OrgCharts, 19, "org charts", &TMainForm::OrgChartsTree},
      {TCategoryTreeKind::UserReference, -1, "user reference", &TMainForm::UserReferenceTree},
  };
  const int u = org.Anna;
  // Returns a factory that builds a link row of the entity's type as {0, item, folder}; decltype
  // picks the type from the sample argument.
  auto links = [](auto entity) { return [](int item, int folder) { return decltype(entity){0, item, folder}; }; };
  // The index argument matches the kind's position in `kinds`, so kind k expects Item k + 2.
  FillKind<TLiteDocCategories, TLiteDocument, TLiteDocumentAccess>(
      *this, 0, u, &TLiteDocument::DocumentName, &TLiteDocumentAccess::DocumentId, links(TLiteDocumentCategory{}));
  FillKind<TLiteSubjectCategories, TLiteSubjects, TLiteSubjectAccess>(
      *this, 1, u, &TLiteSubjects::SubjectName, &TLiteSubjectAccess::SubjectId, links(TLiteSubjectCategory{}));
  FillKind<TLiteSoftCategories, TLiteSoft, TLiteSoftAccess>(*this, 2, u, &TLiteSoft::SoftName, &TLiteSoftAccess::SoftId,
                                                            links(TLiteSoftCategory{}));
  FillKind<TLiteResourceCategories, TLiteResources, TLiteResourcesAccess>(
      *this, 3, u, &TLiteResources::ResourceName, &TLiteResourcesAccess::ResourceId, links(TLiteResourcesCategory{}));
  FillKind<TLiteCompetenceCategories, TLiteCompetencies, TLiteCompetenceAccess>(
      *this, 4, u, &TLiteCompetencies::CompetenceName, &TLiteCompetenceAccess::CompetenceID,
      links(TLiteCompetenceCategory{}));
  FillKind<TLiteProfessionCategories, TLiteProfessions, TLiteProfessionAccess>(
      *this, 5, u, &TLiteProfessions::ProfessionName, &TLiteProfessionAccess::ProfessionID,
      links(TLiteProfessionCategory{}));
  FillKind<TLitePersonalQualityCategories, TLitePersonalQualities, TLitePersonalQualityAccess>(
      *this, 6, u, &TLitePersonalQualities::PersonalQualityName, &TLitePersonalQualityAccess::PersonalQualityID,
      links(TLitePersonalQualityCategory{}));
  FillKind<TLiteInfoCategories, TLiteInfo, TLiteInfoAccess>(*this, 7, u, &TLiteInfo::InfoName, &TLiteInfoAccess::InfoId,
                                                            links(TLiteInfoCategory{}));
  FillKind<TLiteEnvironmentCategories, TLiteEnvironments, TLiteEnvironmentAccess>(
      *this, 8, u, &TLiteEnvironments::EnvironmentName, &TLiteEnvironmentAccess::EnvironmentId,
      links(TLiteEnvironmentCategory{}));
  FillKind<TLiteResponsibleGroupCategories, TLiteResponsibleGroups, TLiteResponsibleGroupAccess>(
      *this, 9, u, &TLiteResponsibleGroups::ResponsibleGroupName, &TLiteResponsibleGroupAccess::ResponsibleGroupId,
      links(TLiteResponsibleGroupCategory{}));
  FillKind<TLiteInteractionCategories, TLiteInteractions, TLiteInteractionAccess>(
      *this, 10, u, &TLiteInteractions::InteractionName, &TLiteInteractionAccess::InteractionId, 0);
  FillKind<TLiteMovementCategories, TLiteMovements, TLiteMovementAccess>(*this, 11, u, &TLiteMovements::MovementName,
                                                                         &TLiteMovementAccess::MovementId, 0);
  FillKind<TLiteOrgChartCategories, TLiteOrgCharts, TLiteOrgChartAccess>(*this, 12, u, &TLiteOrgCharts::OrgChartName,
                                                                         &TLiteOrgChartAccess::OrgChartId, 0);
  // The user reference: its level for the user is 0, so the elements' own rows decide.
  const int ref = Reference("Gadgets", 4, 1);
  // Anna's level for the reference is 0, so the elements' own rows decide.
  Put(TLiteUserReferencesAccess{0, ref, u, 0});
  const int refFolder = Put(TLiteUserElementCategories{0, -1, "Folder", ref, 1});
  // 15 elements because the user reference is kind index 13 and gets 13 + 2 items, like the
  // others.
  for (int k = 1; k <= 15; ++k) {
    const int id = Put(TLiteUserElements{0, "Item " + std::to_string(k), ref, -1, k});
    Put(TLiteUserElementCategory{0, id, refFolder});
    if (k == 1 || k == 15) Put(TLiteUserElementAccess{0, id, u, k == 1 ? -1 : 0});
  }

  // Every module at 0, so every panel filters its items by the access rows.
  TMainForm& p = OpenReports("Anna", "anna1", AllLevels(0));
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    const KindCase& c = kinds[k];
    SCOPED_TRACE(c.label);
    ClickMenu(p, c.code >= 0 ? c.code : ref + 21);
    // The reference's IconType 4 gives image 21 + 4 = 25 for its items.
    const int image = c.code >= 0 ? c.code : 25;
    // The selected indexes are row Ids. Each kind's tables start empty here, so its folder has Id
    // 1 and Item k + 2 has Id k + 2.
    EXPECT_EQ(Dump(p.*c.tree, true), "[42:-1] No category\n[43:1] Folder\n  [" + std::to_string(image) + ":" +
                                         std::to_string(k + 2) + "] Item " + std::to_string(k + 2) + "\n");
  }
}

TEST_F(ReportsTab, ALinkKindPlacesItemsUnderEveryCategoryItIsLinkedTo) {
  using C = TLiteResourceCategories;
  const int beta = Category<C>("Beta");
  const int alpha = Category<C>("Alpha");
  const int child = Category<C>("Child", alpha);
  // Parent 9999 does not exist, so Orphan is never reached from a root and is left out.
  const int orphan = Category<C>("Orphan", 9999);
  // Loop A and Loop B end up as each other's parents. Neither is a root, so neither shows, and the
  // build must still finish.
  const int loopA = Category<C>("Loop A");
  const int loopB = Category<C>("Loop B", loopA);
  {
    auto m = Db();
    auto a = m.Find<C>(loopA);
    a->CategoryParentID = loopB;
    m.Update(*a);
  }
  // A folder with no items still appears as a root.
  Category<C>("Empty");
  auto item = [&](const std::string& name, std::vector<int> categories) {
    const int id = Item(&TLiteResources::ResourceName, name);
    for (int c : categories) Put(TLiteResourcesCategory{0, id, c});
    return id;
  };
  item("Two homes", {beta, alpha});
  item("Deep", {child, child});  // a repeated link row
  // An item with no link rows goes under "No category".
  item("Loose", {});
  item("Lost", {8888, orphan});  // a missing category and one that is never reached
  // Its only category sits in the unreachable loop, so it is not shown at all.
  item("Looped", {loopB});
  // A link row to a missing item adds nothing.
  Put(TLiteResourcesCategory{0, 7777, alpha});  // an item that does not exist
  TMainForm& p = OpenReports();
  ClickMenu(p, 8);
  // Folders with equal ElementOrder come by name, so Alpha precedes Beta although Beta was written
  // first. "Two homes" appears once under each linked folder, and "Lost" appears nowhere.
  EXPECT_EQ(Dump(p.ResourcesTree),
            "No category\n"
            "  Loose\n"
            "Alpha\n"
            "  Child\n"
            "    Deep\n"
            "  Two homes\n"
            "Beta\n"
            "  Two homes\n"
            "Empty\n");
  // Folders first in the node list, then the items, the last folder's first.
  const auto& items = p.ResourcesTree.Items;
  std::vector<std::string> order;
  // Traced: folders depth-first (Alpha, Child, Beta, Empty), then items folder by folder from the
  // last: Beta's Two homes, Child's Deep, Alpha's Two homes, and finally No category's Loose.
  for (int i = 0; i < items.Count(); ++i) order.push_back(items[i]->Text());
  EXPECT_EQ(order, (std::vector<std::string>{"No category", "Alpha", "Child", "Beta", "Empty", "Two homes", "Deep",
                                             "Two homes", "Loose"}));
}

TEST_F(ReportsTab, ASchemeKindPlacesItemsUnderTheirOwnCategory) {
  const int folder = Category<TLiteMovementCategories>("Routes");
  const int orphan = Category<TLiteMovementCategories>("Orphan", 4444);
  auto scheme = [&](const std::string& name, int category) {
    TLiteMovements s{};
    s.MovementName = name;
    s.CategoryId = category;
    Put(s);
  };
  scheme("Routed", folder);
  // -1 means no category, so the item sits under "No category".
  scheme("Free", -1);
  // A missing category drops the scheme instead of moving it to "No category".
  scheme("Missing category", 5555);
  // Its category is unreachable, so the scheme is not shown either.
  scheme("Under orphan", orphan);
  TMainForm& p = OpenReports();
  ClickMenu(p, 18);
  EXPECT_EQ(Dump(p.MovementsTree), "No category\n  Free\nRoutes\n  Routed\n");
}

TEST_F(ReportsTab, AUserReferenceShowsItsOwnElementsByTheirRights) {
  const int ref = Reference("Tools", 2, 1);
  const int other = Reference("Other", 0, 2);
  const int second = Put(TLiteUserElementCategories{0, -1, "A second", ref, 2});
  const int first = Put(TLiteUserElementCategories{0, -1, "Z first", ref, 1});  // by ElementOrder
  // A category of another reference must not appear in this reference's tree.
  Put(TLiteUserElementCategories{0, -1, "Not ours", other, 0});
  const int hammer = Put(TLiteUserElements{0, "Hammer", ref, -1, 1});
  const int saw = Put(TLiteUserElements{0, "Saw", ref, -1, 2});
  const int foreign = Put(TLiteUserElements{0, "Foreign", other, -1, 1});
  Put(TLiteUserElementCategory{0, hammer, first});
  Put(TLiteUserElementCategory{0, foreign, second});  // another reference's element: skipped
  // Level 0 for Anna, so Saw's row admits Saw and Hammer, which has no row, stays hidden for her.
  Put(TLiteUserReferencesAccess{0, ref, org.Anna, 0});
  Put(TLiteUserElementAccess{0, saw, org.Anna, 1});
  {
    auto m = Db();
    auto boris = m.Find<TLiteUsersList>(org.Boris);
    boris->UserType = 1;  // the administrator
    m.Update(*boris);
  }
  const struct {
    const char* user;
    const char* password;
    std::string tree;
  } cases[] = {
      {"Anna", "anna1",
       "[42:-1] No category\n  [23:" + std::to_string(saw) + "] Saw\n[43:" + std::to_string(first) +
           "] Z first\n[43:" + std::to_string(second) + "] A second\n"},
      {"Boris", "",
       "[42:-1] No category\n  [23:" + std::to_string(saw) + "] Saw\n[43:" + std::to_string(first) +
           "] Z first\n  [23:" + std::to_string(hammer) + "] Hammer\n[43:" + std::to_string(second) + "] A second\n"},
  };
  // Boris, as administrator, also sees Hammer under "Z first" without any row of his own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.user);
    TMainForm& p = OpenReports(c.user, c.password);
    ClickMenu(p, ref + 21);
    EXPECT_EQ(p.Panel_UserReference.Title(), "Tools");
    EXPECT_EQ(Dump(p.UserReferenceTree, true), c.tree);
    // Without a selected menu node the panel shows the no-category node alone.
    t->Click(p.Button_ReReadReferences);
    t->Run([&] { p.Button_ReReadUserReferenceClick(); });
    EXPECT_EQ(Dump(p.UserReferenceTree), "No category\n");
  }
}

TEST_F(ReportsTab, TheDocumentSearchListsMatchingDocumentsFlat) {
  const int folder = Category<TLiteDocCategories>("Reports");
  // Names with %, _ and a quote: the cases below require the search text to match literally, so
  // "100%" must not find "Plan 1000 done".
  for (const char* name : {"Annual report", "Report draft", "Plan 100% _done_", "O'Brien memo", "Plan 1000 done"}) {
    const int id = Item(&TLiteDocument::DocumentName, name);
    Put(TLiteDocumentCategory{0, id, folder});
  }
  TMainForm& p = OpenReports();
  ClickMenu(p, 5);
  // Items under a folder are listed by name.
  EXPECT_EQ(Dump(p.DocumentsTree),
            "No category\nReports\n  Annual report\n  O'Brien memo\n  Plan 100% _done_\n  Plan 1000 done\n"
            "  Report draft\n");
  // Traced: the search ignores case; strict compares the whole name, so "report" finds nothing.
  // Results are flat roots with no folders and no "No category".
  const struct {
    const char* text;
    bool strict;
    const char* shown;
  } cases[] = {
      {"REPORT", false, "Annual report\nReport draft\n"},
      {"report draft", true, "Report draft\n"},
      {"report", true, ""},
      {"100%", false, "Plan 100% _done_\n"},
      {"_", false, "Plan 100% _done_\n"},
      {"o'b", false, "O'Brien memo\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    t->Type(p.SearchDocuments2, c.text);
    t->Check(p.SearchDocuments2Bar.Strict, c.strict);
    t->Click(p.SearchDocuments2Bar.Button);
    EXPECT_EQ(Dump(p.DocumentsTree, false), c.shown);
  }
  // Every result uses the documents' image 5.
  for (const auto* n : p.DocumentsTree.Items.Roots()) EXPECT_EQ(n->ImageIndex(), 5);

  // Keys: Enter reloads, another key in a box with text does not, emptying the box gives the full tree.
  t->Check(p.SearchDocuments2Bar.Strict, false);
  t->Type(p.SearchDocuments2, "annual");
  // A key other than Enter does not reload, so the previous result stays.
  t->KeyUp(p.SearchDocuments2, 'L');
  EXPECT_EQ(Dump(p.DocumentsTree), "O'Brien memo\n");
  t->KeyUp(p.SearchDocuments2, 13);
  EXPECT_EQ(Dump(p.DocumentsTree), "Annual report\n");
  t->Type(p.SearchDocuments2, "");
  // Key 8 on an emptied box reloads the full tree: the roots "No category" and "Reports".
  t->KeyUp(p.SearchDocuments2, 8);
  EXPECT_EQ(p.DocumentsTree.Items.Roots().size(), 2u);
}

TEST_F(ReportsTab, TheOrgChartSearchPrunesBranchesWithoutAMatch) {
  const int top = Category<TLiteOrgChartCategories>("Top");
  const int inner = Category<TLiteOrgChartCategories>("Inner", top);
  const int deeper = Category<TLiteOrgChartCategories>("Deeper", inner);
  Category<TLiteOrgChartCategories>("Deepest", deeper);
  const int side = Category<TLiteOrgChartCategories>("Side");
  auto chart = [&](const std::string& name, int category) {
    TLiteOrgCharts c{};
    c.OrgChartName = name;
    c.CategoryId = category;
    Put(c);
  };
  chart("Sales chart", deeper);
  chart("Board chart", side);
  chart("Loose chart", -1);
  TMainForm& p = OpenReports();
  ClickMenu(p, 19);
  // The unfiltered tree keeps empty folders such as Deepest.
  EXPECT_EQ(Dump(p.OrgChartsTree),
            "No category\n  Loose chart\nSide\n  Board chart\nTop\n  Inner\n    Deeper\n      Deepest\n"
            "      Sales chart\n");
  t->Type(p.SearchOrgCharts, "sales");
  t->KeyUp(p.SearchOrgCharts, 13);
  // A search keeps only the path down to a match, pruning Side, Deepest and "No category".
  EXPECT_EQ(Dump(p.OrgChartsTree), "Top\n  Inner\n    Deeper\n      Sales chart\n");
  t->Type(p.SearchOrgCharts, "nothing like it");
  t->Click(p.SearchOrgChartsBar.Button);
  // With no match, not even "No category" remains.
  EXPECT_EQ(p.OrgChartsTree.Items.Count(), 0);
  t->Type(p.SearchOrgCharts, "");
  t->KeyUp(p.SearchOrgCharts, 8);
  EXPECT_EQ(p.OrgChartsTree.Items.Roots().size(), 3u);
}

TEST_F(ReportsTab, ADatabaseErrorEndsTheLoadWithAnErrorBoxAndNoMask) {
  TMainForm& p = OpenReports();
  {
    auto m = Db();
    // Removing the soft table makes the soft panel's read fail.
    m.Connection().Execute("DROP TABLE LITE_SOFT");
  }
  ClickMenu(p, 7);
  // The load mask must be hidden again after the failure.
  EXPECT_FALSE(p.MaskVisible());
  // The error reaches the browser as a message command carrying the translated database-error
  // text.
  EXPECT_TRUE(t->HasCommand("msg"));
  EXPECT_NE(t->LastAnswer().find(Module().Lng_DatabaseError), std::string::npos);
  EXPECT_EQ(t->LastAnswer().find("LITE_SOFT"), std::string::npos);  // for the error log only
}

TEST_F(ReportsTab, TheControlsThatStartALoadShowTheMaskInTheBrowser) {
  TMainForm& p = OpenReports();
  ClickMenu(p, 5);
  ClickMenu(p, 19);  // both tool bars are now rendered (the documents panel once, the org charts now)
  // The two renders together contain both tool bars.
  std::string html = t->Document();
  ClickMenu(p, 5);
  html += t->Document();
  for (const char* name : {"TemplatesTree", "Button_ReReadDocuments", "Button_SearchDocuments2",
                           "Button_ReReadOrgCharts", "Button_SearchOrgCharts"}) {
    const auto at = html.find(std::string("data-name=\"") + name + "\"");
    ASSERT_NE(at, std::string::npos) << name;
    // Takes the opening tag up to its closing '>' so that only that control's attributes are
    // searched.
    const std::string tag = html.substr(at, html.find('>', at) - at);
    EXPECT_NE(tag.find("data-mask=\"Loading...\""), std::string::npos) << name;
  }
  // Only the browser shows the mask; after the loads the server-side mask is not visible.
  EXPECT_FALSE(p.MaskVisible());
}

}  // namespace
