// The reports tab's panels of the org structure, the roles, the workers and the templates without element.
#include "core/reports/OrgPanels.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "pages/ReportsTrees.h"

// Refills the grid of templates with no element from the user's rights, one row per template with
// the id text and then the name. ShowMask comes before the guard is created, and the guard lives
// until the method returns.
void TMainForm::Button_ReReadNoLinkListClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  NoLinkList.BeginUpdate();
  EmptyGrid(NoLinkList);
  for (const TTemplateRow& t : ReadNoElementTemplates(CurrentMainModule().Rights()))
    AddGridRow(NoLinkList, {std::to_string(t.Id), t.Name});
  NoLinkList.EndUpdate();
}

// FillTree replaces the posts tree with one loaded for the rights, the search text and the strict
// flag. The tree is fully expanded before EndUpdate, so the expansion happens within the same
// update.
void TMainForm::Button_ReReadPostsClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  PostsTree.Items.BeginUpdate();
  FillTree(PostsTree, LoadPostsTree(CurrentMainModule().Rights(), SearchPost.Text(), SearchPostBar.Strict.Checked()));
  PostsTree.FullExpand();
  PostsTree.Items.EndUpdate();
}

// An emptied search box or Enter (key code 13) reloads the tree once.
void TMainForm::SearchPostKeyUp(int Key, web::TShiftState) {
  if (SearchPost.Text().empty() || Key == 13) Button_ReReadPostsClick();
}

// Each row holds the id text, the subdivision's name and its company, matching the titles of
// columns 1 and 2.
void TMainForm::Button_ReReadSubdivisionsClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  SubdivisionsList.BeginUpdate();
  EmptyGrid(SubdivisionsList);
  for (const TOrgRow& r : ReadSubdivisionRows(CurrentMainModule().Rights()))
    AddGridRow(SubdivisionsList, {std::to_string(r.Id), r.Name, r.CompanyName});
  SubdivisionsList.EndUpdate();
}

// Each row holds the id text and the company name.
void TMainForm::Button_ReReadCompaniesClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  CompaniesList.BeginUpdate();
  EmptyGrid(CompaniesList);
  for (const TOrgRow& r : ReadCompanyRows(CurrentMainModule().Rights()))
    AddGridRow(CompaniesList, {std::to_string(r.Id), r.Name});
  CompaniesList.EndUpdate();
}

// Keeps the combo box items and SubdivisionsListFilter in step, so item i of the box has its id at
// index i of the list. Item 0 is selected afterwards, and Button_ReReadWorkersClick never maps
// index 0 to an id.
void TMainForm::FillSubdivisionsFilter() {
  TUniMainModule& m = CurrentMainModule();
  Box_Subdivisions.Items.Clear();
  SubdivisionsListFilter.clear();
  for (const TFilterEntry& e : ReadSubdivisionFilter(m.Database(), m.Lng_AllSubdivisions)) {
    Box_Subdivisions.Items.Add(e.Text);
    SubdivisionsListFilter.push_back(std::to_string(e.Id));
  }
  Box_Subdivisions.SetItemIndex(0);
}

void TMainForm::Button_ReReadWorkersClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  // The framework keeps the index within the items; anything else (none chosen) is the first entry.
  const int index = Box_Subdivisions.ItemIndex();
  // Index 0, a negative index or one past the list gives -1. Index 2 gives the number stored at
  // SubdivisionsListFilter[2], which FillSubdivisionsFilter wrote with std::to_string.
  const int subdivision = index > 0 && index < static_cast<int>(SubdivisionsListFilter.size())
                              ? std::stoi(SubdivisionsListFilter[static_cast<std::size_t>(index)])
                              : -1;
  WorkersList.BeginUpdate();
  EmptyGrid(WorkersList);
  for (const TWorkerRow& w : ReadWorkerRows(CurrentMainModule().Rights(), subdivision))
    AddGridRow(WorkersList, {std::to_string(w.Id), w.Name, w.Posts, w.Subdivisions, w.Companies});
  WorkersList.EndUpdate();
}

// Any change of the subdivision choice reloads the workers grid at once.
void TMainForm::Box_SubdivisionsChange() { Button_ReReadWorkersClick(); }

// FillTree replaces the roles tree with one loaded for the rights, and the tree is expanded within
// the same update.
void TMainForm::Button_ReReadRolesClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  RolesTree.Items.BeginUpdate();
  FillTree(RolesTree, LoadRolesTree(CurrentMainModule().Rights()));
  RolesTree.FullExpand();
  RolesTree.Items.EndUpdate();
}
