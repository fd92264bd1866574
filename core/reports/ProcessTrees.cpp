/*
 * Builds the node lists of the reports tab's process trees, where each node names its parent by
 * index; children are appended here after their parents. PlaceProcesses reads the category folders
 * into nodes after a no-category root, then appends each visible process under the node of its
 * category. LoadProcessesTree returns that tree for an empty search. Otherwise it returns a flat,
 * name-ordered list of the processes matched by name, then by a normalized function-block name,
 * then by a diagram hint. LoadFunctionsTree appends the matching function blocks under each placed
 * process and, with a search, prunes the empty branches.
 */
#include "core/reports/ProcessTrees.h"

#include <unordered_map>

#include "core/entities/Entities.h"
#include "core/reports/ProcessDiagramSearch.h"
#include "core/texts/NormalizeText.h"
#include "core/texts/TextSearch.h"

namespace {

struct ProcessRow {
  int Id, CategoryId;
  std::string Name;
};

// The processes the user may see, by `order` and then Id.
std::vector<ProcessRow> AccessibleProcesses(orm::TObjectManager& m, TAccessSnapshot& access, const char* order) {
  std::vector<ProcessRow> out;
  // Id follows `order` so that rows with equal keys come out in a fixed order; a process whose
  // GetProcessAccess is negative is left out.
  for (auto& p : m.Find<TLiteProcesses>().Select({"ProcessName", "CategoryId"}).OrderBy(order).OrderBy("Id").List())
    if (access.GetProcessAccess(p.Id) >= 0) out.push_back({p.Id, p.CategoryId, std::move(p.ProcessName)});
  return out;
}

struct NamedBlock {
  int Id;
  std::string Name;
};

// The named function blocks of every process, by process, each process's blocks in Id order.
std::unordered_map<int, std::vector<NamedBlock>> NamedBlocks(orm::TObjectManager& m) {
  std::unordered_map<int, std::vector<NamedBlock>> out;
  // Row by row into one block: the entity is large and there are tens of thousands of them.
  const auto& blocks = orm::MappingOf<TLiteProcessFunctionsBlocks>();
  const std::vector<std::string> members{"ProcessId", "FunctionName"};
  const auto columns = orm::TObjectManager::SelectedColumns(blocks, members);
  TLiteProcessFunctionsBlocks b;
  // Streamed in Id order, so each process's vector is filled in Id order as rows arrive; the one
  // entity `b` is reused for every row.
  m.SelectEach(blocks, nullptr, {{"Id", true}}, members, [&](std::vector<orm::Value>& row) {
    // Cleared first so the check below reflects only this row; a block whose FunctionName is null
    // is skipped.
    b.FunctionName.reset();
    orm::TObjectManager::Fill(b, columns, row);
    if (b.FunctionName) out[b.ProcessId].push_back({b.Id, std::move(*b.FunctionName)});
  });
  return out;
}

// The no-category node, the folders by ElementOrder, and under every node the processes of its category in
// ElementOrder.
TTreeNodes PlaceProcesses(orm::TObjectManager& m, TAccessSnapshot& access,
                                              const std::string& noCategoryText) {
  std::vector<TForestRow> folders;
  for (auto& c : m.Find<TLiteProcessCategories>()
                     .Select({"CategoryParentID", "CategoryName"})
                     .OrderBy("ElementOrder")
                     .OrderBy("Id")
                     .List())
    folders.push_back(
        {c.Id, c.CategoryParentID, std::move(c.CategoryName), Code(TReportObjectCode::CategoryFolderImage)});
  // The root has parent -1 and key -1, so processes whose CategoryId is -1 are placed under it.
  TTreeNodes nodes{{-1, noCategoryText, Code(TReportObjectCode::NoCategoryImage), -1}};
  AppendForest(nodes, std::move(folders));

  std::unordered_map<int, std::vector<ProcessRow>> byCategory;
  for (ProcessRow& p : AccessibleProcesses(m, access, "ElementOrder")) byCategory[p.CategoryId].push_back(std::move(p));
  // Fixed before the loop, so only the root and folder nodes are visited, never the process nodes
  // pushed inside it. Each process takes as parent the index n of its category's node, and a
  // process whose CategoryId has no node is not placed.
  const std::size_t folderNodes = nodes.size();
  for (std::size_t n = 0; n < folderNodes; ++n) {
    const auto it = byCategory.find(nodes[n].SelectedIndex);
    if (it == byCategory.end()) continue;
    for (const ProcessRow& p : it->second)
      nodes.push_back({static_cast<int>(n), p.Name, Code(TReportObjectCode::Process), p.Id});
  }
  return nodes;
}

}  // namespace

TTreeNodes LoadProcessesTree(const TAccessRights& rights, const TProcessTreeRequest& r) {
  auto m = rights.Database().Manager();
  TAccessSnapshot access(rights);
  if (r.Search.empty()) return PlaceProcesses(m, access, r.NoCategoryText);

  const std::vector<ProcessRow> processes = AccessibleProcesses(m, access, "ProcessName");
  std::vector<bool> matched(processes.size(), false);
  // Process names are searched as stored; Find returning nonzero counts as a match.
  for (std::size_t i = 0; i < processes.size(); ++i) matched[i] = Find(processes[i].Name, r.Search, r.Strict) != 0;

  // Only processes not matched by name are tried against function names, and only those still
  // unmatched go to the diagram search.
  if (r.SearchInFunctions) {
    const auto blocks = NamedBlocks(m);
    std::unordered_map<int, std::size_t> unmatched;  // process Id -> index
    for (std::size_t i = 0; i < processes.size(); ++i) {
      if (matched[i]) continue;
      if (const auto it = blocks.find(processes[i].Id); it != blocks.end())
        for (const auto& b : it->second)
          if (Find(NormalizeText(b.Name), r.Search, r.Strict) != 0) {
            matched[i] = true;
            break;
          }
      if (!matched[i]) unmatched.emplace(processes[i].Id, i);
    }
    // The diagram read is skipped when every process already matched; each returned Id is one of
    // the candidates, so `at` maps it back to its index.
    if (!unmatched.empty())
      for (int id : ProcessesWithMatchingHint(m, unmatched, r.Search, r.Strict)) matched[unmatched.at(id)] = true;
  }

  // Parent -1 for every node gives a flat list in ProcessName order.
  TTreeNodes nodes;
  for (std::size_t i = 0; i < processes.size(); ++i)
    if (matched[i]) nodes.push_back({-1, processes[i].Name, Code(TReportObjectCode::Process), processes[i].Id});
  return nodes;
}

TTreeNodes LoadFunctionsTree(const TAccessRights& rights, const TProcessTreeRequest& r) {
  auto m = rights.Database().Manager();
  TAccessSnapshot access(rights);
  TTreeNodes nodes = PlaceProcesses(m, access, r.NoCategoryText);
  const auto blocks = NamedBlocks(m);
  // Only the nodes from PlaceProcesses are scanned; function nodes pushed below are not revisited,
  // and each takes its process node's index as parent.
  const std::size_t placed = nodes.size();
  for (std::size_t n = 0; n < placed; ++n) {
    // Process nodes are told apart by their picture; their SelectedIndex is the process Id that
    // keys `blocks`.
    if (nodes[n].ImageIndex != Code(TReportObjectCode::Process)) continue;
    const auto it = blocks.find(nodes[n].SelectedIndex);
    if (it == blocks.end()) continue;
    for (const auto& b : it->second) {
      // The node shows the normalized name, the same text the search ran on.
      std::string name = NormalizeText(b.Name);
      if (Find(name, r.Search, r.Strict) != 0)
        nodes.push_back({static_cast<int>(n), std::move(name), Code(TReportObjectCode::Function), b.Id});
    }
  }
  // An empty search keeps every folder and process; with a search, PruneChildless drops the
  // branches that hold no function node.
  if (!r.Search.empty()) PruneChildless(nodes, Code(TReportObjectCode::Function));
  return nodes;
}
