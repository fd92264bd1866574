// The reports tab's process panels: the processes tree with its search, and the functions tree.
#include "core/reports/ProcessTrees.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "pages/ReportsTrees.h"

// Reloads the processes tree with the current search text, its strict flag and the
// search-in-functions box; the fill runs between BeginUpdate and EndUpdate so the tree takes it as
// one change.
void TMainForm::Button_ReReadProcessesTreeClick() {
  TUniMainModule& m = CurrentMainModule();
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  ProcessesTree.Items.BeginUpdate();
  const TProcessTreeRequest request{m.Lng_NoCategory, SearchProcesses.Text(), SearchProcessesBar.Strict.Checked(),
                                    Checkbox_SearchInFunctions.Checked()};
  FillTree(ProcessesTree, LoadProcessesTree(m.Rights(), request));
  ProcessesTree.Items.EndUpdate();
}

void TMainForm::SearchProcessesKeyUp(int Key, web::TShiftState) {
  // Reloads only when the field is empty, which restores the full tree, or on Enter (key code 13),
  // so typing does not query on every key.
  if (SearchProcesses.Text().empty() || Key == 13) Button_ReReadProcessesTreeClick();
}

void TMainForm::Button_ReReadFunctionsClick() {
  TUniMainModule& m = CurrentMainModule();
  ShowMask(CurrentMainModule().Lng_Loading);
  web::MaskGuard guard(*this);
  FunctionsTree.Items.BeginUpdate();
  // Same request as the processes tree but without the fourth field, so that field keeps its
  // default here.
  const TProcessTreeRequest request{m.Lng_NoCategory, SearchFunctions2.Text(), SearchFunctions2Bar.Strict.Checked()};
  FillTree(FunctionsTree, LoadFunctionsTree(m.Rights(), request));
  FunctionsTree.Items.EndUpdate();
}

void TMainForm::SearchFunctions2KeyUp(int Key, web::TShiftState) {
  if (SearchFunctions2.Text().empty() || Key == 13) Button_ReReadFunctionsClick();
}
