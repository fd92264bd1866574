#include "core/ownwork/ProcessTreeRows.h"

#include "core/entities/ProcessEntities.h"

namespace {

template <class T>
const std::vector<const T*>& Group(const std::unordered_map<int, std::vector<const T*>>& map, int key) {
  static const std::vector<const T*> none;
  const auto it = map.find(key);
  return it == map.end() ? none : it->second;
}

template <class T>
const T* ById(const std::unordered_map<int, const T*>& map, int id) {
  const auto it = map.find(id);
  return it == map.end() ? nullptr : it->second;
}

}  // namespace

const std::vector<const TProcessTreeRows::Category*>& TProcessTreeRows::ChildCategories(int ParentId) const {
  return Group(childCategories_, ParentId);
}
const std::vector<const TProcessTreeRows::Process*>& TProcessTreeRows::ProcessesIn(int CategoryId) const {
  return Group(processesIn_, CategoryId);
}
const TProcessTreeRows::Category* TProcessTreeRows::FindCategory(int Id) const { return ById(categoryById_, Id); }
const TProcessTreeRows::Process* TProcessTreeRows::FindProcess(int Id) const { return ById(processById_, Id); }

void TProcessTreeRows::Index() {
  childCategories_.clear();
  processesIn_.clear();
  categoryById_.clear();
  processById_.clear();
  for (const Category& c : Categories) {
    childCategories_[c.ParentId].push_back(&c);
    categoryById_[c.Id] = &c;
  }
  for (const Process& p : Processes) {
    processesIn_[p.CategoryId].push_back(&p);
    processById_[p.Id] = &p;
  }
}

TProcessTreeRows ReadProcessTreeRows(const TSessionDatabase& database) {
  TProcessTreeRows rows;
  auto m = database.Manager();
  for (auto& c : m.Find<TLiteProcessCategories>()
                     .OrderBy("ElementOrder")
                     .OrderBy("Id")
                     .Select({"CategoryParentID", "CategoryName", "CategoryResponsible", "CategoryResposponsibleType"})
                     .List())
    rows.Categories.push_back(
        {c.Id, c.CategoryParentID, c.CategoryResponsible, c.CategoryResposponsibleType, std::move(c.CategoryName)});
  for (auto& p : m.Find<TLiteProcesses>()
                     .OrderBy("ElementOrder")
                     .OrderBy("Id")
                     .Select({"ProcessName", "CategoryId", "ProcessResposponsible", "ProcessResposponsibleType"})
                     .List())
    rows.Processes.push_back(
        {p.Id, p.CategoryId, p.ProcessResposponsible, p.ProcessResposponsibleType, std::move(p.ProcessName)});
  // Row by row into one block: the entity is large and there may be tens of thousands of them.
  const auto& blocks = orm::MappingOf<TLiteProcessFunctionsBlocks>();
  const std::vector<std::string> members{"ProcessId", "FunctionName", "FunctionID"};
  const auto columns = orm::TObjectManager::SelectedColumns(blocks, members);
  TLiteProcessFunctionsBlocks b;
  m.SelectEach(blocks, nullptr, {{"Id", true}}, members, [&](std::vector<orm::Value>& row) {
    orm::TObjectManager::Fill(b, columns, row);
    rows.BlocksOfProcess[b.ProcessId].push_back({b.Id, std::move(b.FunctionName), std::move(b.FunctionID)});
  });
  rows.Index();
  return rows;
}
