#include "core/ownwork/OwnWorkTrees.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "core/access/Responsibility.h"
#include "core/ownwork/OwnDocuments.h"
#include "core/ownwork/ProcessTreeRows.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/texts/NormalizeText.h"
#include "core/texts/TextSearch.h"

namespace {

// `text`, then " [" + `repeated` + "]" `times` times, then " [" + *last + "]" when given, in a string of just
// that size: the tree control keeps the text it is given, spare capacity and all.
std::string Suffixed(std::string_view text, std::string_view repeated, int times, const std::string* last = nullptr) {
  const std::size_t size = text.size() + static_cast<std::size_t>(times) * (repeated.size() + 3) +
                           (last ? last->size() + 3 : 0);
  std::string out(size, ' ');
  std::size_t at = text.copy(out.data(), text.size());
  auto put = [&](std::string_view suffix) {
    out[at++] = ' ';
    out[at++] = '[';
    at += suffix.copy(out.data() + at, suffix.size());
    out[at++] = ']';
  };
  for (int k = 0; k < times; ++k) put(repeated);
  if (last) put(*last);
  return out;
}

// The category folders at the root of the tree: each folder's subfolders right after it, siblings in the rows'
// order; a category whose chain of parents does not end at -1 gets no folder.
template <class Category>
void AddFolders(TTreeNodes& nodes, const std::vector<Category>& categories, bool enabled) {
  std::vector<TForestRow> rows;
  rows.reserve(categories.size());
  for (const Category& c : categories)
    rows.push_back({c.Id, c.ParentId, c.Name, Code(TReportObjectCode::CategoryFolderImage), enabled});
  AppendForest(nodes, std::move(rows));
}

}  // namespace

void BuildOwnFunctionsTree(const TSessionDatabase& database, int WorkerId, const TOwnFunctionsRequest& r,
                           TTreeNodes& nodes) {
  const bool searching = !r.Search.empty();
  nodes.clear();
  nodes.push_back({-1, r.NoCategory, Code(TReportObjectCode::NoCategoryImage), -1, false});
  const TProcessTreeRows rows = ReadProcessTreeRows(database);
  // Room for every row at once: grown step by step, a list of tens of thousands of nodes is moved at each
  // growth, onto memory touched afresh.
  std::size_t blocks = 0;
  for (const auto& [process, of] : rows.BlocksOfProcess) blocks += of.size();
  nodes.reserve(1 + rows.Categories.size() + rows.Processes.size() + blocks);
  AddFolders(nodes, rows.Categories, false);

  // Processes, from the last folder back to the no-category node.
  for (std::size_t i = nodes.size(); i-- > 0;)
    for (const TProcessTreeRows::Process* p : rows.ProcessesIn(nodes[i].SelectedIndex)) {
      if (searching && !r.InFunctions && !Find(p->Name, r.Search, r.Strict)) continue;
      nodes.push_back({static_cast<int>(i), p->Name, Code(TReportObjectCode::Process), p->Id, false});
    }

  // Functions, from the last process back; the nodes from `placed` on are functions, each with its block's
  // FunctionID.
  const std::size_t placed = nodes.size();
  std::vector<const std::optional<std::string>*> functionIds;
  for (std::size_t i = placed; i-- > 0;) {
    if (nodes[i].ImageIndex != Code(TReportObjectCode::Process)) continue;
    const auto blocks = rows.BlocksOfProcess.find(nodes[i].SelectedIndex);
    if (blocks == rows.BlocksOfProcess.end()) continue;
    for (const TProcessTreeRows::Block& b : blocks->second) {
      if (!b.FunctionName) continue;
      std::string name = NormalizeText(*b.FunctionName);
      if (searching && r.InFunctions && !Find(name, r.Search, r.Strict)) continue;
      if (name.capacity() > std::max(name.size(), std::string().capacity())) name = Suffixed(name, {}, 0);
      nodes.push_back({static_cast<int>(i), std::move(name), Code(TReportObjectCode::Function), b.Id, true});
      functionIds.push_back(&b.FunctionID);
    }
  }

  const TResponsibility worker = ResolveResponsibility(database, WorkerId);

  // A function in neither set goes; one without a FunctionID stays as it is.
  std::vector<bool> unmarked(nodes.size(), false);
  for (std::size_t k = 0; k < functionIds.size(); ++k) {
    const std::optional<std::string>& id = *functionIds[k];
    if (!id) continue;
    TTreeNode& n = nodes[placed + k];
    const bool executes = worker.Executes(*id), controls = worker.Controls(*id);
    if (executes || controls)
      n.Text = Suffixed(n.Text, r.Executes, executes ? 1 : 0, controls ? &r.Controller3 : nullptr);
    else
      unmarked[placed + k] = true;
  }

  // Folders and processes.
  for (TTreeNode& n : nodes) {
    bool responsible = false;
    if (n.ImageIndex == Code(TReportObjectCode::CategoryFolderImage)) {
      const TProcessTreeRows::Category* c = rows.FindCategory(n.SelectedIndex);
      responsible = c && worker.IsResponsible(c->Responsible, c->ResponsibleType);
    } else if (n.ImageIndex == Code(TReportObjectCode::Process)) {
      const TProcessTreeRows::Process* p = rows.FindProcess(n.SelectedIndex);
      responsible = p && worker.IsResponsible(p->Responsible, p->ResponsibleType);
    } else {
      continue;
    }
    n.Text = Suffixed(n.Text, responsible ? r.Responsible3 : r.TakesPart, 1);
    if (responsible) n.Enabled = true;
  }

  // The unmarked functions go, then every childless folder or process that is disabled, and under a search
  // every childless one; children are asked first, so a chain left empty goes whole.
  Prune(nodes, [&](std::size_t i, bool hasChildren) {
    const TTreeNode& n = nodes[i];
    return unmarked[i] ||
           (n.ImageIndex != Code(TReportObjectCode::Function) && !hasChildren && (searching || !n.Enabled));
  });
}

void BuildOwnDocumentsTree(const TAccessRights& rights, int WorkerId, const TOwnDocumentsRequest& r,
                           TTreeNodes& nodes) {
  nodes.clear();
  nodes.push_back({-1, r.NoCategory, Code(TReportObjectCode::NoCategoryImage), -1, true});
  const TOwnDocuments rows = ReadOwnDocuments(rights, WorkerId);
  AddFolders(nodes, rows.Categories, true);

  // Documents, from the last folder back to the no-category node. A document that concerns the worker in no
  // way would be removed again at once, so it is not added.
  for (std::size_t i = nodes.size(); i-- > 0;)
    for (const TOwnDocuments::Document* d : rows.DocumentsIn(nodes[i].SelectedIndex)) {
      if (!r.Search.empty() && !Find(d->Name, r.Search, r.Strict)) continue;
      const TOwnDocuments::Marks marks = rows.MarksOf(d->Id);
      if (marks.Responsible == 0 && !marks.Uses) continue;
      std::string text = Suffixed(d->Name, r.Responsible3, marks.Responsible, marks.Uses ? &r.Uses : nullptr);
      nodes.push_back({static_cast<int>(i), std::move(text), Code(TReportObjectCode::Document), d->Id, true});
    }
  // Every childless folder goes, a chain left empty going whole, and the no-category node when empty.
  PruneChildless(nodes, Code(TReportObjectCode::Document));
}
