// The reports tab: the menu of element kinds and user references, and the switch between the panels.
#include <iterator>

#include "core/reports/ReportObjectCodes.h"
#include "core/reports/UserReferences.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "pages/ReportsImages.h"

namespace {

// The panel to show for a fixed kind and the method that fills it; TemplatesTreeClick indexes the
// table below by the menu node's image.
struct ReportPanel {
  web::TUniPanel TMainForm::*Panel;
  void (TMainForm::*Loader)();
};

// The panel and the loader of each fixed kind, by ReportObjectCode.
constexpr ReportPanel ReportPanels[] = {
    {&TMainForm::Panel_NoLink, &TMainForm::Button_ReReadNoLinkListClick},
    {&TMainForm::Panel_Posts, &TMainForm::Button_ReReadPostsClick},
    {&TMainForm::Panel_Subdivisions, &TMainForm::Button_ReReadSubdivisionsClick},
    {&TMainForm::Panel_Companies, &TMainForm::Button_ReReadCompaniesClick},
    {&TMainForm::Panel_Workers, &TMainForm::Button_ReReadWorkersClick},
    {&TMainForm::Panel_Documents, &TMainForm::Button_ReReadDocumentsClick},
    {&TMainForm::Panel_Subjects, &TMainForm::Button_ReReadSubjectsClick},
    {&TMainForm::Panel_Soft, &TMainForm::Button_ReReadSoftClick},
    {&TMainForm::Panel_Resources, &TMainForm::Button_ReReadResourcesClick},
    {&TMainForm::Panel_Roles, &TMainForm::Button_ReReadRolesClick},
    {&TMainForm::Panel_ProcessesTree, &TMainForm::Button_ReReadProcessesTreeClick},
    {&TMainForm::Panel_Competencies, &TMainForm::Button_ReReadCompetenciesClick},
    {&TMainForm::Panel_Professions, &TMainForm::Button_ReReadProfessionsClick},
    {&TMainForm::Panel_PersonalQualities, &TMainForm::Button_ReReadPersonalQualitiesClick},
    {&TMainForm::Panel_Infos, &TMainForm::Button_ReReadInfosClick},
    {&TMainForm::Panel_Environments, &TMainForm::Button_ReReadEnvironmentsClick},
    {&TMainForm::Panel_ResponsibleGroups, &TMainForm::Button_ReReadResponsibleGroupsClick},
    {&TMainForm::Panel_Interactions, &TMainForm::Button_ReReadInteractionsClick},
    {&TMainForm::Panel_Movements, &TMainForm::Button_ReReadMovementsClick},
    {&TMainForm::Panel_OrgCharts, &TMainForm::Button_ReReadOrgChartsClick},
    {&TMainForm::Panel_Functions, &TMainForm::Button_ReReadFunctionsClick},
};
// Only the count is checked; the order must follow the TReportObjectCode values, because the code
// is the index.
static_assert(std::size(ReportPanels) == FixedReportObjectCodes);

}  // namespace

void TMainForm::SetUpReportsTab() {
  PanelRight.SetAlign(web::alClient);
  // The image lists are filled before any tree is pointed at them.
  AddTemplatesTreeImages(TemplatesTreeImages);
  AddPostsImages(PostsImages);
  TemplatesTree.SetImages(&TemplatesTreeImages);
  TemplatesTree.SetAlign(web::alClient);
  TemplatesTree.SetEventMask(CurrentMainModule().Lng_Loading);
  TemplatesTree.OnClick = [this] { TemplatesTreeClick(); };
  Button_ReReadReferences.OnClick = [this] { Button_ReReadReferencesClick(); };
  // All category and process trees share the templates images, so a node's image index is the same
  // report code that the menu and the launch table use; only the posts tree has its own list.
  for (web::TUniTreeView* tree :
       {&DocumentsTree, &SubjectsTree, &SoftTree, &ResourcesTree, &CompetenciesTree, &ProfessionsTree,
        &PersonalQualitiesTree, &InfosTree, &EnvironmentsTree, &ResponsibleGroupsTree, &InteractionsTree,
        &MovementsTree, &OrgChartsTree, &UserReferenceTree, &RolesTree, &ProcessesTree, &FunctionsTree}) {
    tree->SetImages(&TemplatesTreeImages);
    tree->SetAlign(web::alClient);
  }
  PostsTree.SetImages(&PostsImages);
  PostsTree.SetAlign(web::alClient);
  for (web::TUniPanel* bar : {&Panel_ReferencesToolBar, &Panel_DocumentsToolBar, &Panel_OrgChartsToolBar,
                              &Panel_PostsToolBar, &Panel_ProcessesToolBar, &Panel_FunctionsToolBar,
                              &Panel_WorkersToolBar})
    bar->SetAlign(web::alTop);
  // Grids start empty. Column 0 keeps its width and the others get 250; LaunchFromPanel reads
  // columns 0 and 1 of the selected row.
  for (web::TUniStringGrid* grid : {&NoLinkList, &SubdivisionsList, &CompaniesList, &WorkersList}) {
    grid->SetAlign(web::alClient);
    grid->SetShowTitles(true);
    grid->SetRowSelect(true);
    grid->SetStriped(true);
    grid->SetRowCount(0);
    for (int col = 1; col < grid->ColCount(); ++col) grid->SetColWidths(col, 250);
  }
  // Each control that triggers a reload gets the loading text as its event mask.
  for (web::TUniButton* b :
       {&Button_ReReadDocuments, &SearchDocuments2Bar.Button, &Button_ReReadOrgCharts, &SearchOrgChartsBar.Button,
        &Button_ReReadPosts, &SearchPostBar.Button, &Button_ReReadProcessesTree, &SearchProcessesBar.Button,
        &Button_ReReadFunctions, &SearchFunctions2Bar.Button})
    b->SetEventMask(CurrentMainModule().Lng_Loading);
  Box_Subdivisions.SetEventMask(CurrentMainModule().Lng_Loading);
  for (web::TUniEdit* e : {&SearchDocuments2, &SearchOrgCharts, &SearchPost, &SearchProcesses, &SearchFunctions2})
    e->SetSearchMask(CurrentMainModule().Lng_Loading);
  Button_ReReadPosts.OnClick = [this] { Button_ReReadPostsClick(); };
  SearchPostBar.Button.OnClick = [this] { Button_ReReadPostsClick(); };
  SearchPost.OnKeyUp = [this](int key, web::TShiftState shift) { SearchPostKeyUp(key, shift); };
  Box_Subdivisions.OnChange = [this] { Box_SubdivisionsChange(); };
  Button_ReReadProcessesTree.OnClick = [this] { Button_ReReadProcessesTreeClick(); };
  SearchProcessesBar.Button.OnClick = [this] { Button_ReReadProcessesTreeClick(); };
  SearchProcesses.OnKeyUp = [this](int key, web::TShiftState shift) { SearchProcessesKeyUp(key, shift); };
  Button_ReReadFunctions.OnClick = [this] { Button_ReReadFunctionsClick(); };
  SearchFunctions2Bar.Button.OnClick = [this] { Button_ReReadFunctionsClick(); };
  SearchFunctions2.OnKeyUp = [this](int key, web::TShiftState shift) { SearchFunctions2KeyUp(key, shift); };
  // Wires the launch handler of every row in Launches, on single or double click as the row says.
  SetUpReportLaunches();
  Button_ReReadDocuments.OnClick = [this] { Button_ReReadDocumentsClick(); };
  SearchDocuments2Bar.Button.OnClick = [this] { Button_ReReadDocumentsClick(); };
  SearchDocuments2.OnKeyUp = [this](int key, web::TShiftState shift) { SearchDocuments2KeyUp(key, shift); };
  Button_ReReadOrgCharts.OnClick = [this] { Button_ReReadOrgChartsClick(); };
  SearchOrgChartsBar.Button.OnClick = [this] { Button_ReReadOrgChartsClick(); };
  SearchOrgCharts.OnKeyUp = [this](int key, web::TShiftState shift) { SearchOrgChartsKeyUp(key, shift); };
}

// Rebuilds the menu. It first adds the fixed kinds whose module access level is not 1, each node
// carrying its code as both image and selected index. Then, unless ReportsAccess is 1, it adds the
// user references read from the database.
void TMainForm::Button_ReReadReferencesClick() {
  TUniMainModule& m = CurrentMainModule();
  const TModuleAccessLevels levels = m.AccessLevels();
  TemplatesTree.Items.BeginUpdate();
  TemplatesTree.Items.Clear();
  for (const TReportObjectKind& kind : ReportObjectKinds()) {
    if (levels.*kind.ModuleLevel == 1) continue;
    web::TUniTreeNode* node = TemplatesTree.Items.Add(nullptr, m.*kind.MenuText);
    node->SetImageIndex(kind.Code);
    node->SetSelectedIndex(kind.Code);
  }
  if (levels.ReportsAccess != 1) {
    for (const TLiteUserReferences& ref : ReadUserReferencesForMenu(m.Database())) {
      web::TUniTreeNode* node = TemplatesTree.Items.Add(nullptr, ref.ReferenceName);
      node->SetImageIndex(UserReferenceImageIndex(ref.IconType));
      // The image comes from the reference's icon type, while the selected index stores id +
      // UserReferenceBase, which LoadCategoryPanel and LaunchFromPanel read back.
      node->SetSelectedIndex(ref.Id + Code(TReportObjectCode::UserReferenceBase));
    }
  }
  TemplatesTree.Items.EndUpdate();
  // Runs the panel switch against the rebuilt menu, so the panel shown matches whatever is now
  // selected, or none.
  TemplatesTreeClick();
}

// Hides every panel, then shows the one named by the selected menu node's image and runs its
// loader; with no selection all panels stay hidden.
void TMainForm::TemplatesTreeClick() {
  for (const ReportPanel& p : ReportPanels) (this->*p.Panel).SetVisible(false);
  Panel_UserReference.SetVisible(false);
  const web::TUniTreeNode* node = TemplatesTree.Selected();
  if (!node) return;
  const int image = node->ImageIndex();
  // Images 0 to FixedReportObjectCodes - 1 are fixed kinds and index ReportPanels directly.
  // Negative images, and images from FixedReportObjectCodes up to UserReferenceBase, show no
  // panel.
  if (image >= 0 && image < FixedReportObjectCodes) {
    const ReportPanel& p = ReportPanels[image];
    (this->*p.Panel).SetVisible(true);
    // The workers panel gets its subdivisions filter filled before the workers list is loaded.
    if (image == Code(TReportObjectCode::Worker)) FillSubdivisionsFilter();
    (this->*p.Loader)();
  } else if (image >= Code(TReportObjectCode::UserReferenceBase)) {
    // All user references share one panel, titled with the menu node's text; LoadCategoryPanel
    // works out which reference to show from the selected node.
    Panel_UserReference.SetVisible(true);
    Panel_UserReference.SetTitle(node->Text());
    Button_ReReadUserReferenceClick();
  }
}
