/*
 * Builds and runs a modal picker of workers. Showing the form resets the session's
 * SelectedWorkerId to -1. It then fills the subdivision box and SubdivisionsListFilter side by
 * side and starts a 500 ms timer that switches itself off and does the first load. Each load, and
 * each change of the box, refills the grid with the workers the user's rights reach, narrowed to
 * the chosen subdivision. Choosing a row stores its Id in SelectedWorkerId and closes with mrOk,
 * unless that worker is already linked to a user.
 */
#include "pages/SelectWorkerUnit.h"

#include "core/lookups/WorkerChoice.h"
#include "core/session/MainModule.h"
#include "core/texts/TextNumbers.h"
#include "platform/text/WithName.h"
#include "platform/web/Strings.h"

TSelectWorkerForm& SelectWorkerForm() { return SessionForm<TSelectWorkerForm>(); }

TSelectWorkerForm::TSelectWorkerForm() {
  OnCreate = [this] { UniFormCreate(); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this] { UniFormClose(); };
  LoadTimer.OnTimer = [this] { LoadTimerTimer(); };
  Box_Subdivisions.OnChange = [this] { Box_SubdivisionsChange(); };
  WorkersList.OnClick = [this] { WorkersListClick(); };
  WorkersList.OnDblClick = [this] { WorkersListDblClick(); };
  Button_Choose.OnClick = [this] { Button_ChooseClick(); };
  Button_Close.OnClick = [this] { Button_CloseClick(); };

  Panel_ToolBar.SetAlign(web::alTop);
  Box_Subdivisions.SetFieldLabel("Фильтр");
  Box_Subdivisions.SetEventMask(CurrentMainModule().Lng_Loading);
  WorkersList.SetAlign(web::alClient);
  WorkersList.SetColCount(6);
  // Column 0 is zero wide: it keeps the worker Id out of sight, and Button_ChooseClick reads it
  // back from the selected row.
  WorkersList.SetColWidths(0, 0);
  WorkersList.SetColWidths(1, 200);
  for (int c = 2; c <= 5; ++c) WorkersList.SetColWidths(c, 150);
  WorkersList.SetRowSelect(true);
  WorkersList.SetStriped(true);
  Panel_Bottom.SetAlign(web::alBottom);
  Button_Choose.SetAlign(web::alLeft);
  Button_Close.SetAlign(web::alRight);
  LoadTimer.SetInterval(500);
}

void TSelectWorkerForm::UniFormCreate() {
  const TUniMainModule& m = CurrentMainModule();
  SetCaption(m.Lng_Workers);
  WorkersList.SetColumnTitle(1, m.Lng_ShortWorkerName);
  WorkersList.SetColumnTitle(2, m.Lng_Post);
  WorkersList.SetColumnTitle(3, m.Lng_Subdivision);
  WorkersList.SetColumnTitle(4, m.Lng_Company);
  WorkersList.SetColumnTitle(5, m.Lng_User);
  Button_Choose.SetCaption(m.Lng_Select);
  Button_Close.SetCaption(m.Lng_Cancel);
}

void TSelectWorkerForm::UniFormShow() {
  TUniMainModule& m = CurrentMainModule();
  // Reset on each show, so a cancelled picker leaves -1 rather than an earlier choice.
  m.SelectedWorkerId = -1;
  Box_Subdivisions.Items.Clear();
  SubdivisionsListFilter.clear();
  Box_Subdivisions.Items.Add(m.Lng_AllSubdivisions);
  // Entry 0 and "-1" are added as a pair, as is each subdivision below, so box index i always
  // finds its Id at SubdivisionsListFilter[i].
  SubdivisionsListFilter.push_back("-1");
  const TSessionDatabase db = m.Database();
  const TOrgTreeSnapshot tree(db);
  for (const TLiteOrgTree& s : ReadSubdivisions(db)) {
    const std::string company = tree.GetPostOrSubdivisionCompanyName(s.Id);
    Box_Subdivisions.Items.Add(company.empty() ? s.ElementName : s.ElementName + " (" + company + ")");
    SubdivisionsListFilter.push_back(std::to_string(s.Id));
  }
  Box_Subdivisions.SetItemIndex(0);
  // The first load waits for the timer instead of running here, so the form appears before the
  // workers are read.
  LoadTimer.SetEnabled(true);
  Button_Choose.SetEnabled(false);
}

void TSelectWorkerForm::UniFormClose() { SubdivisionsListFilter.clear(); }

void TSelectWorkerForm::LoadTimerTimer() {
  LoadTimer.SetEnabled(false);
  Button_ReReadWorkersClick();
}

void TSelectWorkerForm::Box_SubdivisionsChange() { Button_ReReadWorkersClick(); }

void TSelectWorkerForm::Button_ReReadWorkersClick() {
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  TUniMainModule& m = CurrentMainModule();
  WorkersList.BeginUpdate();
  WorkersList.Clear();
  WorkersList.SetRow(-1);
  Button_Choose.SetEnabled(false);

  const int index = Box_Subdivisions.ItemIndex();
  // Index 0 (all), -1 (nothing chosen) or an index past the filter list gives -1; an entry that is
  // no number also gives -1 through StrToIntDef.
  const int subdivision =
      index > 0 && index < static_cast<int>(SubdivisionsListFilter.size()) ? StrToIntDef(SubdivisionsListFilter[index], -1) : -1;

  const auto workers = ReadWorkersByName(m.Database());
  const TAccessRights rights = m.Rights();
  TAccessSnapshot access(rights);
  std::vector<const TLiteWorker*> kept;
  for (const TLiteWorker& w : workers)
    if (access.GetWorkerAccess(w.Id) > 0) kept.push_back(&w);

  // Ids and linked users are gathered first, so the summaries and user names are looked up once
  // for the whole list rather than per row; -1 means no linked user and is left out.
  std::vector<int> ids, users;
  for (const TLiteWorker* w : kept) {
    ids.push_back(w->Id);
    if (w->WorkerUserId != -1) users.push_back(w->WorkerUserId);
  }
  const TNameLookups lookups = m.Lookups();
  const TWorkerSummaries summaries(lookups, ids);
  const TNameSnapshot userNames(lookups, TNameKind::User, users);

  int row = 0;
  for (const TLiteWorker* w : kept) {
    // The subdivision test runs only when a real entry (index above 0) is chosen; with index 0
    // every kept worker is shown.
    if (index > 0 && !summaries.IsWorkerInSubdivision(w->Id, subdivision)) continue;
    WorkersList.SetRowCount(row + 1);
    WorkersList.SetCells(0, row, std::to_string(w->Id));
    WorkersList.SetCells(1, row, w->WorkerName);
    WorkersList.SetCells(2, row, summaries.GetWorkerPostsNames(w->Id));
    WorkersList.SetCells(3, row, summaries.GetWorkerSubdivisionNames(w->Id));
    WorkersList.SetCells(4, row, summaries.GetWorkerCompanyNames(w->Id));
    WorkersList.SetCells(5, row, w->WorkerUserId == -1 ? std::string() : userNames.Name(w->WorkerUserId));
    ++row;
  }
  WorkersList.EndUpdate();
}

void TSelectWorkerForm::WorkersListClick() { Button_Choose.SetEnabled(WorkersList.Row() >= 0); }

void TSelectWorkerForm::WorkersListDblClick() { Button_ChooseClick(); }

void TSelectWorkerForm::Button_ChooseClick() {
  const int row = WorkersList.Row();
  if (row < 0 || row >= WorkersList.RowCount()) return;
  TUniMainModule& m = CurrentMainModule();
  const int id = StrToIntDef(WorkersList.Cells(0, row), -1);
  // A worker whose linked user is present and not -1 is refused: the message names that user, and
  // the form stays open with no result.
  if (const auto holder = LinkedUserOf(m.Database(), id); holder && *holder != -1) {
    GetSession().ShowMessage(text::WithName(m.Lng_WorkerUserWarning, m.GetUserNameByID(*holder)));
    return;
  }
  m.SelectedWorkerId = id;
  SetModalResult(web::mrOk);
}

void TSelectWorkerForm::Button_CloseClick() { SetModalResult(web::mrCancel); }
