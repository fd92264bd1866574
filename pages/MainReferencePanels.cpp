// The reports tab's category-tree panels: one loader over core's category trees, one handler per panel.
#include "core/reports/ReportObjectCodes.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "pages/ReportsTrees.h"

// Each panel's button handler only names its kind; LoadCategoryPanel picks the tree and builds the
// request.
void TMainForm::Button_ReReadDocumentsClick() { LoadCategoryPanel(TCategoryTreeKind::Documents); }
void TMainForm::Button_ReReadSubjectsClick() { LoadCategoryPanel(TCategoryTreeKind::Subjects); }
void TMainForm::Button_ReReadSoftClick() { LoadCategoryPanel(TCategoryTreeKind::Soft); }
void TMainForm::Button_ReReadResourcesClick() { LoadCategoryPanel(TCategoryTreeKind::Resources); }
void TMainForm::Button_ReReadCompetenciesClick() { LoadCategoryPanel(TCategoryTreeKind::Competencies); }
void TMainForm::Button_ReReadProfessionsClick() { LoadCategoryPanel(TCategoryTreeKind::Professions); }
void TMainForm::Button_ReReadPersonalQualitiesClick() { LoadCategoryPanel(TCategoryTreeKind::PersonalQualities); }
void TMainForm::Button_ReReadInfosClick() { LoadCategoryPanel(TCategoryTreeKind::Infos); }
void TMainForm::Button_ReReadEnvironmentsClick() { LoadCategoryPanel(TCategoryTreeKind::Environments); }
void TMainForm::Button_ReReadResponsibleGroupsClick() { LoadCategoryPanel(TCategoryTreeKind::ResponsibleGroups); }
void TMainForm::Button_ReReadInteractionsClick() { LoadCategoryPanel(TCategoryTreeKind::Interactions); }
void TMainForm::Button_ReReadMovementsClick() { LoadCategoryPanel(TCategoryTreeKind::Movements); }
void TMainForm::Button_ReReadOrgChartsClick() { LoadCategoryPanel(TCategoryTreeKind::OrgCharts); }
void TMainForm::Button_ReReadUserReferenceClick() { LoadCategoryPanel(TCategoryTreeKind::UserReference); }

void TMainForm::SearchDocuments2KeyUp(int Key, web::TShiftState) {
  // As with the other search fields, this reloads when the field is empty or on Enter (13).
  if (SearchDocuments2.Text().empty() || Key == 13) Button_ReReadDocumentsClick();
}

void TMainForm::SearchOrgChartsKeyUp(int Key, web::TShiftState) {
  if (SearchOrgCharts.Text().empty() || Key == 13) Button_ReReadOrgChartsClick();
}

void TMainForm::LoadCategoryPanel(TCategoryTreeKind kind) {
  // Member pointers in TCategoryTreeKind order, because the kind's value is the index into this
  // array. The assertion checks only the count, so a new kind must go here at the same position as
  // in the enum.
  static constexpr web::TUniTreeView TMainForm::*Trees[] = {
      &TMainForm::DocumentsTree,         &TMainForm::SubjectsTree,     &TMainForm::SoftTree,
      &TMainForm::ResourcesTree,         &TMainForm::CompetenciesTree, &TMainForm::ProfessionsTree,
      &TMainForm::PersonalQualitiesTree, &TMainForm::InfosTree,        &TMainForm::EnvironmentsTree,
      &TMainForm::ResponsibleGroupsTree, &TMainForm::InteractionsTree, &TMainForm::MovementsTree,
      &TMainForm::OrgChartsTree,         &TMainForm::UserReferenceTree};
  static_assert(std::size(Trees) == CategoryTreeKindCount);
  web::TUniTreeView& tree = this->*Trees[static_cast<std::size_t>(kind)];

  TUniMainModule& m = CurrentMainModule();
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  tree.Items.BeginUpdate();

  // Only Documents and OrgCharts have search fields; the other kinds leave Search and Strict at
  // the request's defaults.
  TCategoryTreeRequest request;
  request.Kind = kind;
  request.NoCategoryText = m.Lng_NoCategory;
  if (kind == TCategoryTreeKind::Documents) {
    request.Search = SearchDocuments2.Text();
    request.Strict = SearchDocuments2Bar.Strict.Checked();
  } else if (kind == TCategoryTreeKind::OrgCharts) {
    request.Search = SearchOrgCharts.Text();
    request.Strict = SearchOrgChartsBar.Strict.Checked();
  } else if (kind == TCategoryTreeKind::UserReference) {
    // The user reference tree follows the node selected in the menu tree. That node's selected
    // index holds the reference id plus UserReferenceBase, so subtracting the base gives the id
    // back: id 7 is stored as base + 7 and read here as 7. With nothing selected, no items are
    // placed, no folders are built, the id is -1 and the image is the base itself.
    const web::TUniTreeNode* menu = TemplatesTree.Selected();
    request.PlaceItems = menu != nullptr;
    request.BuildFolders = menu && menu->ImageIndex() >= Code(TReportObjectCode::UserReferenceBase);
    request.ReferenceId = menu ? menu->SelectedIndex() - Code(TReportObjectCode::UserReferenceBase) : -1;
    request.ReferenceImage = menu ? menu->ImageIndex() : Code(TReportObjectCode::UserReferenceBase);
  }
  FillTree(tree, LoadCategoryTree(m.Rights(), request));
  tree.Items.EndUpdate();
}
