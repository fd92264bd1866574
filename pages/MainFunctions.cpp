// The functions tab: the process categories, processes and functions in which the user's worker takes part.
#include "core/ownwork/OwnWorkTrees.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/session/MainModule.h"
#include "pages/FillTree.h"
#include "pages/FunctionUnit.h"
#include "pages/Main.h"
#include "pages/ProcessCategoryUnit.h"
#include "pages/ProcessUnit.h"

// Both the toolbar's re-read button and the search bar's button run the same re-read. The search
// result panel starts hidden, and the tree uses the shared template images so its codes match
// TReportObjectCode.
void TMainForm::SetUpFunctionsTab() {
  Button_ReReadMyFunctions.OnClick = [this] { Button_ReReadMyFunctionsClick(); };
  SearchFunctionsBar.Button.OnClick = [this] { Button_ReReadMyFunctionsClick(); };
  SearchFunctions.OnChange = [this] { SearchFunctionsChange(); };
  SearchFunctions.OnKeyUp = [this](int Key, web::TShiftState Shift) { SearchFunctionsKeyUp(Key, Shift); };
  MyFunctionsTree.OnDblClick = [this] { MyFunctionsTreeDblClick(); };
  Panel_MyFunctionsToolBar.SetAlign(web::alTop);
  Panel_SearchProcesses.SetAlign(web::alTop);
  Panel_SearchProcesses.SetVisible(false);
  MyFunctionsTree.SetAlign(web::alClient);
  MyFunctionsTree.SetImages(&TemplatesTreeImages);
}

// The request carries the texts for the missing category and for each kind of part the worker can
// take. It also carries the search text, the strict flag and whether the search also looks inside
// functions.
void TMainForm::LoadFunctionsData() {
  TUniMainModule& m = CurrentMainModule();
  const TOwnFunctionsRequest request{m.Lng_NoCategory,
                                     m.Lng_Executes,
                                     m.Lng_Controller3,
                                     m.Lng_Responsible3,
                                     m.Lng_TakesPart,
                                     SearchFunctions.Text(),
                                     CheckBox_SearchFunctionsStrict.Checked(),
                                     CheckBox_SearchInFunctions2.Checked()};
  // Passes cached as false whenever search text is set, when caching is off, or when
  // BuildsForStoredWorker does not hold.
  const bool cached = m.EnableDBCache && request.Search.empty() && BuildsForStoredWorker();
  MyFunctionsTree.Items.BeginUpdate();
  const TViewCacheKind kind = TViewCacheKind::Functions;
  // Unlike the documents tree, this one is built from the database rather than from the rights
  // object.
  auto build = [&](TTreeNodes& nodes) { BuildOwnFunctionsTree(m.Database(), PendingWorkerId(), request, nodes); };
  // When FillCachedTree reports true, the search panel is brought back in line with the current
  // search text.
  if (FillCachedTree(MyFunctionsTree, ViewCacheFileOf(kind), kind, cached, build)) SearchFunctionsChange();
  MyFunctionsTree.Items.EndUpdate();
}

// Deletes the functions cache file before starting the timer, so the reload does not find the old
// tree on disk.
void TMainForm::Button_ReReadMyFunctionsClick() {
  DeleteViewCache(ViewCacheFileOf(TViewCacheKind::Functions));
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadFunctionsTimer.SetEnabled(true);
}

// The panel is hidden first and shown again only for non-empty search text.
void TMainForm::SearchFunctionsChange() {
  Panel_SearchProcesses.SetVisible(false);
  if (!SearchFunctions.Text().empty()) Panel_SearchProcesses.SetVisible(true);
}

// Clearing the text reloads the unfiltered tree, and Enter (key code 13) runs the search.
void TMainForm::SearchFunctionsKeyUp(int Key, web::TShiftState /*Shift*/) {
  if (SearchFunctions.Text().empty()) Button_ReReadMyFunctionsClick();
  if (Key == 13) Button_ReReadMyFunctionsClick();
}

// Picks which card a node opens from its image code. Function nodes open whether or not they are
// enabled. Process and category-folder nodes open only when enabled, so a disabled process node
// gives nullopt. Any other code gives nullopt.
std::optional<TMainForm::TFunctionsTreeCard> TMainForm::FunctionsTreeCardOf(const web::TUniTreeNode& node) const {
  using K = TFunctionsTreeCard::TKind;
  switch (node.ImageIndex()) {
    case Code(TReportObjectCode::Function): return TFunctionsTreeCard{K::Function, node.SelectedIndex()};
    case Code(TReportObjectCode::Process):
      if (node.Enabled()) return TFunctionsTreeCard{K::Process, node.SelectedIndex()};
      break;
    case Code(TReportObjectCode::CategoryFolderImage):
      if (node.Enabled()) return TFunctionsTreeCard{K::Category, node.SelectedIndex()};
      break;
  }
  return std::nullopt;
}

// Nothing opens when no node is selected or the node has no card.
void TMainForm::MyFunctionsTreeDblClick() {
  if (const web::TUniTreeNode* node = MyFunctionsTree.Selected())
    if (auto card = FunctionsTreeCardOf(*node)) OpenFunctionsTreeCard(*card);
}

// The id becomes text, e.g. 42 becomes "42", and goes into the matching form's id field before
// that form is shown modally. Each card kind has its own form.
void TMainForm::OpenFunctionsTreeCard(const TFunctionsTreeCard& card) {
  const std::string id = std::to_string(card.Id);
  switch (card.Kind) {
    case TFunctionsTreeCard::TKind::Function: {
      TFunctionForm& f = FunctionForm();
      f.FunctionId.SetText(id);
      f.ShowModal();
      break;
    }
    case TFunctionsTreeCard::TKind::Process: {
      TProcessForm& f = ProcessForm();
      f.ProcessId.SetText(id);
      f.ShowModal();
      break;
    }
    case TFunctionsTreeCard::TKind::Category: {
      TProcessCategoryForm& f = ProcessCategoryForm();
      f.CategoryId.SetText(id);
      f.ShowModal();
      break;
    }
  }
}
