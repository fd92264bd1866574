// The reports tab's launches: an element chosen in a panel opens the report menu for it; a template of the
// no-element list opens the report viewer. Every test is made on the server's own node or row.
#include <iterator>
#include <string>

#include "core/reports/CategoryTrees.h"
#include "core/reports/ReportObjectCodes.h"
#include "pages/Main.h"
#include "pages/ReportUnit.h"
#include "pages/ReportsMenuUnit.h"

namespace {

// Wildcard for Launch::Image; ImageLaunches tests it as a range instead of by equality.
inline constexpr int AnyReferenceImage = -1;  // an image above 20 and below 42
// Sentinel for Launch::Code: the code is read from the menu at launch time.
inline constexpr int MenuNodeCode = -1;       // the selected menu node's selected index

// One launchable panel. Exactly one of Tree and Grid is set, as TreeRow and GridRow build them.
// Handler is the form method wired to the panel's click, and RowOf uses it to find the row again.
struct Launch {
  web::TUniTreeView TMainForm::*Tree;
  web::TUniStringGrid TMainForm::*Grid;
  // Trees only: true launches on a single click instead of a double click. Grids always use double
  // click.
  bool SingleClick;
  int Image;  // the node image that launches (trees)
  int Code;   // the TemplateObject handed over; 0 opens the viewer
  void (TMainForm::*Handler)();
};

constexpr Launch TreeRow(web::TUniTreeView TMainForm::*tree, bool single, int image, int code,
                         void (TMainForm::*handler)()) {
  return {tree, nullptr, single, image, code, handler};
}
// Grids have no image test, so Image is -1 and SingleClick is false.
constexpr Launch GridRow(web::TUniStringGrid TMainForm::*grid, int code, void (TMainForm::*handler)()) {
  return {nullptr, grid, false, -1, code, handler};
}

using M = TMainForm;
using C = TReportObjectCode;
// Rows are found by handler, not by report code, so their order need not follow TReportObjectCode.
// The posts tree tests an org element image rather than a report code, and the user reference row
// uses both sentinels.
constexpr Launch Launches[] = {
    TreeRow(&M::PostsTree, false, Code(TOrgElementType::Post), Code(C::Post), &M::PostsTreeDblClick),
    GridRow(&M::SubdivisionsList, Code(C::Subdivision), &M::SubdivisionsListDblClick),
    GridRow(&M::CompaniesList, Code(C::Company), &M::CompaniesListDblClick),
    GridRow(&M::WorkersList, Code(C::Worker), &M::WorkersListDblClick),
    TreeRow(&M::DocumentsTree, true, Code(C::Document), Code(C::Document), &M::DocumentsTreeClick),
    TreeRow(&M::SubjectsTree, true, Code(C::Subject), Code(C::Subject), &M::SubjectsTreeClick),
    TreeRow(&M::SoftTree, true, Code(C::SoftDB), Code(C::SoftDB), &M::SoftTreeClick),
    TreeRow(&M::ResourcesTree, true, Code(C::Resource), Code(C::Resource), &M::ResourcesTreeClick),
    TreeRow(&M::RolesTree, false, Code(C::Role), Code(C::Role), &M::RolesTreeDblClick),
    TreeRow(&M::ProcessesTree, false, Code(C::Process), Code(C::Process), &M::ProcessesTreeDblClick),
    TreeRow(&M::CompetenciesTree, false, Code(C::Competence), Code(C::Competence), &M::CompetenciesTreeDblClick),
    TreeRow(&M::ProfessionsTree, false, Code(C::Profession), Code(C::Profession), &M::ProfessionsTreeDblClick),
    TreeRow(&M::PersonalQualitiesTree, false, Code(C::PersonalQuality), Code(C::PersonalQuality),
            &M::PersonalQualitiesTreeDblClick),
    TreeRow(&M::InfosTree, false, Code(C::Info), Code(C::Info), &M::InfosTreeDblClick),
    TreeRow(&M::EnvironmentsTree, false, Code(C::Environment), Code(C::Environment), &M::EnvironmentsTreeDblClick),
    TreeRow(&M::ResponsibleGroupsTree, false, Code(C::ResponsibleGroup), Code(C::ResponsibleGroup),
            &M::ResponsibleGroupsTreeDblClick),
    TreeRow(&M::InteractionsTree, false, Code(C::Interaction), Code(C::Interaction), &M::InteractionsTreeDblClick),
    TreeRow(&M::MovementsTree, false, Code(C::Movement), Code(C::Movement), &M::MovementsTreeDblClick),
    TreeRow(&M::OrgChartsTree, false, Code(C::OrgChart), Code(C::OrgChart), &M::OrgChartsTreeDblClick),
    TreeRow(&M::FunctionsTree, false, Code(C::Function), Code(C::Function), &M::FunctionsTreeDblClick),
    TreeRow(&M::UserReferenceTree, false, AnyReferenceImage, MenuNodeCode, &M::UserReferenceTreeDblClick),
    GridRow(&M::NoLinkList, Code(C::NoLink), &M::NoLinkListDblClick),
};
// One row for each fixed report kind plus one for the user reference tree; only the count is
// checked.
static_assert(std::size(Launches) == FixedReportObjectCodes + 1);

// Linear search by member-function pointer; returns -1 when the handler is not in the table. Each
// handler at the end of this file passes a pointer that appears in the table.
constexpr int RowOf(void (TMainForm::*handler)()) {
  for (int i = 0; i < static_cast<int>(std::size(Launches)); ++i)
    if (Launches[i].Handler == handler) return i;
  return -1;
}

// For the user reference row, any image from UserReferenceBase up to but not including
// NoCategoryImage launches; for other rows the node's image must equal the row's.
bool ImageLaunches(int image, int wanted) {
  if (wanted == AnyReferenceImage)
    return image >= Code(TReportObjectCode::UserReferenceBase) && image < Code(TReportObjectCode::NoCategoryImage);
  return image == wanted;
}

}  // namespace

void TMainForm::SetUpReportLaunches() {
  for (const Launch& l : Launches) {
    const auto handler = l.Handler;
    // The member-function pointer is captured by value, so each lambda calls its own row's
    // handler.
    auto run = [this, handler] { (this->*handler)(); };
    if (l.Grid)
      (this->*l.Grid).OnDblClick = run;
    else if (l.SingleClick)
      (this->*l.Tree).OnClick = run;
    else
      (this->*l.Tree).OnDblClick = run;
  }
}

// Opens the report menu, or for the no-link list the report viewer, for the row or node currently
// selected in the panel of the given Launches row.
void TMainForm::LaunchFromPanel(int row) {
  const Launch& l = Launches[row];
  if (l.Grid) {
    const web::TUniStringGrid& grid = this->*l.Grid;
    const int current = grid.Row();
    // A current row outside the grid, as in an empty grid with RowCount 0, opens nothing.
    if (current < 0 || current >= grid.RowCount()) return;
    // A no-link template opens the viewer straight away with the code text and -1 as the element.
    // Every other grid opens the menu with column 1, the numeric code as text, and column 0.
    if (l.Code == Code(C::NoLink)) {
      OpenReport(grid.Cells(1, current), CodeText(C::NoLink), "-1", grid.Cells(0, current));
    } else {
      OpenReportsMenu({grid.Cells(1, current), std::to_string(l.Code), grid.Cells(0, current)});
    }
    return;
  }
  const web::TUniTreeNode* node = (this->*l.Tree).Selected();
  // A missing node, or a node whose image is not the row's, does not launch.
  if (!node || !ImageLaunches(node->ImageIndex(), l.Image)) return;
  // Double-click trees also skip disabled nodes; single-click trees do not check whether the node
  // is enabled.
  if (!l.SingleClick && !node->Enabled()) return;
  int code = l.Code;
  // For user references the code is the menu node's selected index, that is, the reference id plus
  // UserReferenceBase.
  if (code == MenuNodeCode) {
    const web::TUniTreeNode* menu = TemplatesTree.Selected();
    if (!menu) return;
    code = menu->SelectedIndex();
  }
  // For example, a role node with image Code(C::Role) and selected index 15 sends its text, the
  // role code as text and "15".
  OpenReportsMenu({node->Text(), std::to_string(code), std::to_string(node->SelectedIndex())});
}

// Each handler finds its own row in Launches and delegates. The table, not these bodies, decides
// tree or grid and what is tested.
void TMainForm::PostsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::PostsTreeDblClick)); }
void TMainForm::SubdivisionsListDblClick() { LaunchFromPanel(RowOf(&TMainForm::SubdivisionsListDblClick)); }
void TMainForm::CompaniesListDblClick() { LaunchFromPanel(RowOf(&TMainForm::CompaniesListDblClick)); }
void TMainForm::WorkersListDblClick() { LaunchFromPanel(RowOf(&TMainForm::WorkersListDblClick)); }
void TMainForm::DocumentsTreeClick() { LaunchFromPanel(RowOf(&TMainForm::DocumentsTreeClick)); }
void TMainForm::SubjectsTreeClick() { LaunchFromPanel(RowOf(&TMainForm::SubjectsTreeClick)); }
void TMainForm::SoftTreeClick() { LaunchFromPanel(RowOf(&TMainForm::SoftTreeClick)); }
void TMainForm::ResourcesTreeClick() { LaunchFromPanel(RowOf(&TMainForm::ResourcesTreeClick)); }
void TMainForm::RolesTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::RolesTreeDblClick)); }
void TMainForm::ProcessesTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::ProcessesTreeDblClick)); }
void TMainForm::CompetenciesTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::CompetenciesTreeDblClick)); }
void TMainForm::ProfessionsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::ProfessionsTreeDblClick)); }
void TMainForm::PersonalQualitiesTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::PersonalQualitiesTreeDblClick)); }
void TMainForm::InfosTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::InfosTreeDblClick)); }
void TMainForm::EnvironmentsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::EnvironmentsTreeDblClick)); }
void TMainForm::ResponsibleGroupsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::ResponsibleGroupsTreeDblClick)); }
void TMainForm::InteractionsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::InteractionsTreeDblClick)); }
void TMainForm::MovementsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::MovementsTreeDblClick)); }
void TMainForm::OrgChartsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::OrgChartsTreeDblClick)); }
void TMainForm::FunctionsTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::FunctionsTreeDblClick)); }
void TMainForm::UserReferenceTreeDblClick() { LaunchFromPanel(RowOf(&TMainForm::UserReferenceTreeDblClick)); }
void TMainForm::NoLinkListDblClick() { LaunchFromPanel(RowOf(&TMainForm::NoLinkListDblClick)); }
