// The functions tab: the process categories, processes and functions in which the user's worker takes part.
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/MainModule.h"
#include "core/ProcessTreeRows.h"
#include "core/Responsibility.h"
#include "pages/FunctionUnit.h"
#include "pages/Main.h"
#include "pages/ProcessCategoryUnit.h"
#include "pages/ProcessUnit.h"

namespace {

// Image indices of TemplatesTreeImages.
constexpr int ProcessImage = 10, FunctionImage = 20, FolderImage = CategoryFolderImage;

std::string Suffix(const std::string& text) { return " [" + text + "]"; }

// The category folders below `root` (null: at the top), depth first as the original builder recursed: each
// folder's subfolders right after it, siblings by ElementOrder. Each category is visited once, so a damaged
// chain cannot loop; a category whose chain never reaches -1 is never reached.
void ProcessAddToTree3(web::TUniTreeNodes& items, const TProcessTreeRows& rows) {
  struct Level {
    web::TUniTreeNode* parent;
    const std::vector<const TProcessTreeRows::Category*>* children;
    size_t next;
  };
  std::unordered_map<int, bool> visited;
  std::vector<Level> stack{{nullptr, &rows.ChildCategories(-1), 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.children->size()) {
      stack.pop_back();
      continue;
    }
    const TProcessTreeRows::Category& c = *(*level.children)[level.next++];
    if (visited[c.Id]) continue;
    visited[c.Id] = true;
    web::TUniTreeNode* folder = items.AddChild(level.parent, c.Name);
    folder->SetImageIndex(FolderImage);
    folder->SetSelectedIndex(c.Id);
    folder->SetEnabled(false);
    stack.push_back({folder, &rows.ChildCategories(c.Id), 0});
  }
}

}  // namespace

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

void TMainForm::LoadFunctionsData() {
  TUniMainModule& m = CurrentMainModule();
  const TSessionDatabase db = m.Database();
  const std::string& search = SearchFunctions.Text();
  const bool searching = !search.empty();
  const bool strict = CheckBox_SearchFunctionsStrict.Checked();
  const bool inFunctions = CheckBox_SearchInFunctions2.Checked();
  const bool cached = m.EnableDBCache && !searching;
  web::TUniTreeNodes& items = MyFunctionsTree.Items;
  items.BeginUpdate();
  items.Clear();
  if (cached && RestoreFunctionsCache(ViewCacheFileOf(TViewCacheKind::Functions), items)) {
    items.EndUpdate();
    return;
  }

  web::TUniTreeNode* noCategory = items.AddChild(nullptr, m.Lng_NoCategory);
  noCategory->SetImageIndex(NoCategoryImage);
  noCategory->SetSelectedIndex(-1);
  noCategory->SetEnabled(false);

  const TProcessTreeRows rows = ReadProcessTreeRows(db);
  ProcessAddToTree3(items, rows);

  // Processes, from the last folder back to the no-category node.
  for (int i = items.Count() - 1; i >= 0; --i) {
    web::TUniTreeNode* folder = items[i];
    for (const TProcessTreeRows::Process* p : rows.ProcessesIn(folder->SelectedIndex())) {
      if (searching && !inFunctions && !m.Find(p->Name, search, strict)) continue;
      web::TUniTreeNode* node = items.AddChild(folder, p->Name);
      node->SetImageIndex(ProcessImage);
      node->SetSelectedIndex(p->Id);
      node->SetEnabled(false);
    }
  }

  // Functions, from the last process back; each node remembers its block's FunctionID.
  std::vector<std::pair<web::TUniTreeNode*, const std::optional<std::string>*>> functions;
  for (int i = items.Count() - 1; i >= 0; --i) {
    web::TUniTreeNode* process = items[i];
    if (process->ImageIndex() != ProcessImage) continue;
    const auto blocks = rows.BlocksOfProcess.find(process->SelectedIndex());
    if (blocks == rows.BlocksOfProcess.end()) continue;
    for (const TProcessTreeRows::Block& b : blocks->second) {
      if (!b.FunctionName) continue;
      std::string name = m.NormalizeText(*b.FunctionName);
      if (searching && inFunctions && !m.Find(name, search, strict)) continue;
      web::TUniTreeNode* node = items.AddChild(process, std::move(name));
      node->SetImageIndex(FunctionImage);
      node->SetSelectedIndex(b.Id);
      functions.emplace_back(node, &b.FunctionID);
    }
  }

  const TResponsibility worker = ResolveResponsibility(db, PendingWorkerId());

  // A function in neither set goes; one without a FunctionID stays as it is.
  std::vector<bool> unmarked(static_cast<size_t>(items.Count()), false);
  for (const auto& [node, functionId] : functions) {
    if (!*functionId) continue;
    const bool executes = worker.Executes(**functionId), controls = worker.Controls(**functionId);
    if (executes) node->SetText(node->Text() + Suffix(m.Lng_Executes));
    if (controls) node->SetText(node->Text() + Suffix(m.Lng_Controller3));
    if (!executes && !controls) unmarked[static_cast<size_t>(node->AbsoluteIndex())] = true;
  }
  items.Prune([&](const web::TUniTreeNode& n) { return unmarked[static_cast<size_t>(n.AbsoluteIndex())]; });

  // Folders, then processes, in node-list order.
  for (int image : {FolderImage, ProcessImage})
    for (int i = 0; i < items.Count(); ++i) {
      web::TUniTreeNode* n = items[i];
      if (n->ImageIndex() != image) continue;
      bool responsible = false;
      if (image == FolderImage) {
        const TProcessTreeRows::Category* c = rows.FindCategory(n->SelectedIndex());
        responsible = c && worker.IsResponsible(c->Responsible, c->ResponsibleType);
      } else {
        const TProcessTreeRows::Process* p = rows.FindProcess(n->SelectedIndex());
        responsible = p && worker.IsResponsible(p->Responsible, p->ResponsibleType);
      }
      n->SetText(n->Text() + Suffix(responsible ? m.Lng_Responsible3 : m.Lng_TakesPart));
      if (responsible) n->SetEnabled(true);
    }

  // A childless folder or process goes when disabled, and under a search also when enabled; children are asked
  // first, so a chain left empty goes whole.
  items.Prune([searching](const web::TUniTreeNode& n) {
    return n.ImageIndex() != FunctionImage && !n.HasChildren() && (searching || !n.Enabled());
  });

  if (cached) WriteFunctionsCache(ViewCacheFileOf(TViewCacheKind::Functions), items);
  SearchFunctionsChange();
  items.EndUpdate();
}

void TMainForm::Button_ReReadMyFunctionsClick() {
  DeleteViewCache(ViewCacheFileOf(TViewCacheKind::Functions));
  ShowMask("Loading...");
  LoadFunctionsTimer.SetEnabled(true);
}

void TMainForm::SearchFunctionsChange() {
  Panel_SearchProcesses.SetVisible(false);
  if (!SearchFunctions.Text().empty()) Panel_SearchProcesses.SetVisible(true);
}

void TMainForm::SearchFunctionsKeyUp(int Key, web::TShiftState /*Shift*/) {
  if (SearchFunctions.Text().empty()) Button_ReReadMyFunctionsClick();
  if (Key == 13) Button_ReReadMyFunctionsClick();
}

std::optional<TMainForm::TFunctionsTreeCard> TMainForm::FunctionsTreeCardOf(const web::TUniTreeNode& node) const {
  using K = TFunctionsTreeCard::TKind;
  switch (node.ImageIndex()) {
    case FunctionImage: return TFunctionsTreeCard{K::Function, node.SelectedIndex()};
    case ProcessImage:
      if (node.Enabled()) return TFunctionsTreeCard{K::Process, node.SelectedIndex()};
      break;
    case FolderImage:
      if (node.Enabled()) return TFunctionsTreeCard{K::Category, node.SelectedIndex()};
      break;
  }
  return std::nullopt;
}

void TMainForm::MyFunctionsTreeDblClick() {
  if (const web::TUniTreeNode* node = MyFunctionsTree.Selected())
    if (auto card = FunctionsTreeCardOf(*node)) OpenFunctionsTreeCard(*card);
}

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
