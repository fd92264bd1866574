// The documents tab: the documents the user's worker is responsible for or uses, in their categories.
#include "core/ownwork/OwnWorkTrees.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/session/MainModule.h"
#include "pages/DocumentUnit.h"
#include "pages/FillTree.h"
#include "pages/Main.h"

// Both the toolbar's re-read button and the search bar's button run the same re-read. The search
// result panel starts hidden and is shown only while there is search text.
void TMainForm::SetUpDocumentsTab() {
  Button_ReReadMyDocuments.OnClick = [this] { Button_ReReadMyDocumentsClick(); };
  SearchDocumentsBar.Button.OnClick = [this] { Button_ReReadMyDocumentsClick(); };
  SearchDocuments.OnChange = [this] { SearchDocumentsChange(); };
  SearchDocuments.OnKeyUp = [this](int Key, web::TShiftState Shift) { SearchDocumentsKeyUp(Key, Shift); };
  MyDocumentsTree.OnDblClick = [this] { MyDocumentsTreeDblClick(); };
  Panel_MyDocumentsToolBar.SetAlign(web::alTop);
  Panel_SearchDocs.SetAlign(web::alTop);
  Panel_SearchDocs.SetVisible(false);
  MyDocumentsTree.SetAlign(web::alClient);
  MyDocumentsTree.SetImages(&TemplatesTreeImages);
}

// The cache file depends on the start path, language, user and kind, so each user and language has
// a separate file per tab.
std::filesystem::path TMainForm::ViewCacheFileOf(TViewCacheKind kind) const {
  const TUniMainModule& m = CurrentMainModule();
  return ViewCacheFile(m.StartPath, m.CurrentLanguage, m.CurrentUserId, kind);
}

// Fills the documents tree either from the view cache or by building it from the user's rights for
// the pending worker. The request carries the category and relation texts, the search text and the
// strict flag.
void TMainForm::LoadDocumentsData() {
  TUniMainModule& m = CurrentMainModule();
  const TOwnDocumentsRequest request{m.Lng_NoCategory, m.Lng_Responsible3, m.Lng_Uses, SearchDocuments.Text(),
                                     CheckBox_SearchDocumentsStrict.Checked()};
  // Passes cached as false whenever search text is set, when caching is off, or when
  // BuildsForStoredWorker does not hold.
  const bool cached = m.EnableDBCache && request.Search.empty() && BuildsForStoredWorker();
  MyDocumentsTree.Items.BeginUpdate();
  const TViewCacheKind kind = TViewCacheKind::Documents;
  // The lambda captures m and request by reference, and it is used only within the FillCachedTree
  // call below.
  auto build = [&](TTreeNodes& nodes) { BuildOwnDocumentsTree(m.Rights(), PendingWorkerId(), request, nodes); };
  // When FillCachedTree reports true, the search panel's visibility is brought back in line with
  // the search text.
  if (FillCachedTree(MyDocumentsTree, ViewCacheFileOf(kind), kind, cached, build)) SearchDocumentsChange();
  MyDocumentsTree.Items.EndUpdate();
}

// Deletes the documents cache file before starting the timer, so the reload does not find the old
// tree on disk.
void TMainForm::Button_ReReadMyDocumentsClick() {
  DeleteViewCache(ViewCacheFileOf(TViewCacheKind::Documents));
  ShowMask(CurrentMainModule().Lng_Loading);
  LoadDocumentsTimer.SetEnabled(true);
}

// The panel is hidden first and shown again only for non-empty text.
void TMainForm::SearchDocumentsChange() {
  Panel_SearchDocs.SetVisible(false);
  if (!SearchDocuments.Text().empty()) Panel_SearchDocs.SetVisible(true);
}

// Clearing the text reloads the unfiltered tree, and Enter (key code 13) runs the search.
void TMainForm::SearchDocumentsKeyUp(int Key, web::TShiftState /*Shift*/) {
  if (SearchDocuments.Text().empty()) Button_ReReadMyDocumentsClick();
  if (Key == 13) Button_ReReadMyDocumentsClick();
}

// Only nodes with the Document code open a card, and the stored id goes to the card when the user
// still has access.
std::optional<int> TMainForm::DocumentCardOf(const web::TUniTreeNode& node) const {
  if (node.ImageIndex() != Code(TReportObjectCode::Document)) return std::nullopt;
  // A restored tree may list a document whose access was taken away since; the card checks nothing itself.
  if (CurrentMainModule().Rights().GetDocAccess(node.SelectedIndex()) < 0) return std::nullopt;
  return node.SelectedIndex();
}

// Nothing opens when no node is selected or DocumentCardOf refuses the node.
void TMainForm::MyDocumentsTreeDblClick() {
  if (const web::TUniTreeNode* node = MyDocumentsTree.Selected())
    if (const auto id = DocumentCardOf(*node)) ::OpenDocumentCard(*id);
}

