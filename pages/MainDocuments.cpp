// The documents tab: the documents the user's worker is responsible for or uses, in their categories.
#include <unordered_set>
#include <vector>

#include "core/MainModule.h"
#include "core/OwnDocuments.h"
#include "pages/DocumentUnit.h"
#include "pages/Main.h"

namespace {

constexpr int DocumentImage = 5, FolderImage = CategoryFolderImage;

std::string Suffix(const std::string& text) { return " [" + text + "]"; }

// The category folders, depth first as the original builder recursed: each folder's subfolders right after
// it, siblings by CategoryName. Each category is visited once; one whose chain never reaches -1 is never reached.
void DocsAddToTree2(web::TUniTreeNodes& items, const TOwnDocuments& rows) {
  struct Level {
    web::TUniTreeNode* parent;
    const std::vector<const TOwnDocuments::Category*>* children;
    size_t next;
  };
  std::unordered_set<int> visited;
  std::vector<Level> stack{{nullptr, &rows.ChildCategories(-1), 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.children->size()) {
      stack.pop_back();
      continue;
    }
    const TOwnDocuments::Category& c = *(*level.children)[level.next++];
    if (!visited.insert(c.Id).second) continue;
    web::TUniTreeNode* folder = items.AddChild(level.parent, c.Name);
    folder->SetImageIndex(FolderImage);
    folder->SetSelectedIndex(c.Id);
    stack.push_back({folder, &rows.ChildCategories(c.Id), 0});
  }
}

}  // namespace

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

std::filesystem::path TMainForm::ViewCacheFileOf(TViewCacheKind kind) const {
  const TUniMainModule& m = CurrentMainModule();
  return ViewCacheFile(m.StartPath, m.CurrentLanguage, m.CurrentUserId, kind);
}

void TMainForm::LoadDocumentsData() {
  TUniMainModule& m = CurrentMainModule();
  const std::string& search = SearchDocuments.Text();
  const bool searching = !search.empty();
  const bool strict = CheckBox_SearchDocumentsStrict.Checked();
  const bool cached = m.EnableDBCache && !searching;
  web::TUniTreeNodes& items = MyDocumentsTree.Items;
  items.BeginUpdate();
  items.Clear();
  if (cached && RestoreDocumentsCache(ViewCacheFileOf(TViewCacheKind::Documents), items)) {
    items.EndUpdate();
    return;
  }

  web::TUniTreeNode* noCategory = items.AddChild(nullptr, m.Lng_NoCategory);
  noCategory->SetImageIndex(NoCategoryImage);
  noCategory->SetSelectedIndex(-1);

  const TOwnDocuments rows = ReadOwnDocuments(m.Rights(), PendingWorkerId());
  DocsAddToTree2(items, rows);

  // Documents, from the last folder back to the no-category node. A document that concerns the worker in no
  // way would be removed again at once, so it is not added.
  for (int i = items.Count() - 1; i >= 0; --i) {
    web::TUniTreeNode* folder = items[i];
    if (folder->ImageIndex() == DocumentImage) continue;
    for (const TOwnDocuments::Document* d : rows.DocumentsIn(folder->SelectedIndex())) {
      if (searching && !m.Find(d->Name, search, strict)) continue;
      const TOwnDocuments::Marks marks = rows.MarksOf(d->Id);
      if (marks.Responsible == 0 && !marks.Uses) continue;
      std::string text = d->Name;
      for (int k = 0; k < marks.Responsible; ++k) text += Suffix(m.Lng_Responsible3);
      if (marks.Uses) text += Suffix(m.Lng_Uses);
      web::TUniTreeNode* node = items.AddChild(folder, std::move(text));
      node->SetImageIndex(DocumentImage);
      node->SetSelectedIndex(d->Id);
    }
  }
  // Every childless folder goes, a chain left empty going whole, and the no-category node when empty.
  items.Prune([](const web::TUniTreeNode& n) { return n.ImageIndex() != DocumentImage && !n.HasChildren(); });

  if (cached) WriteDocumentsCache(ViewCacheFileOf(TViewCacheKind::Documents), items);
  SearchDocumentsChange();
  items.EndUpdate();
}

void TMainForm::Button_ReReadMyDocumentsClick() {
  DeleteViewCache(ViewCacheFileOf(TViewCacheKind::Documents));
  ShowMask("Loading...");
  LoadDocumentsTimer.SetEnabled(true);
}

void TMainForm::SearchDocumentsChange() {
  Panel_SearchDocs.SetVisible(false);
  if (!SearchDocuments.Text().empty()) Panel_SearchDocs.SetVisible(true);
}

void TMainForm::SearchDocumentsKeyUp(int Key, web::TShiftState /*Shift*/) {
  if (SearchDocuments.Text().empty()) Button_ReReadMyDocumentsClick();
  if (Key == 13) Button_ReReadMyDocumentsClick();
}

std::optional<int> TMainForm::DocumentCardOf(const web::TUniTreeNode& node) const {
  if (node.ImageIndex() != DocumentImage) return std::nullopt;
  // A restored tree may list a document whose access was taken away since; the card checks nothing itself.
  if (CurrentMainModule().Rights().GetDocAccess(node.SelectedIndex()) < 0) return std::nullopt;
  return node.SelectedIndex();
}

void TMainForm::MyDocumentsTreeDblClick() {
  if (const web::TUniTreeNode* node = MyDocumentsTree.Selected())
    if (const auto id = DocumentCardOf(*node)) ::OpenDocumentCard(*id);
}

