#pragma once
// The rows of the process tree of one load (categories, processes without their diagrams, function blocks), each
// table read once, in the orders the tree shows them.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/session/SessionDatabase.h"

// The lookups point into the rows: the value moves, never copies.
struct TProcessTreeRows {
  TProcessTreeRows() = default;
  TProcessTreeRows(TProcessTreeRows&&) = default;
  TProcessTreeRows& operator=(TProcessTreeRows&&) = default;
  TProcessTreeRows(const TProcessTreeRows&) = delete;
  TProcessTreeRows& operator=(const TProcessTreeRows&) = delete;

  struct Category {
    int Id = 0, ParentId = -1, Responsible = 0, ResponsibleType = 0;
    std::string Name;
  };
  struct Process {
    int Id = 0, CategoryId = -1, Responsible = 0, ResponsibleType = 0;
    std::string Name;
  };
  struct Block {
    int Id = 0;
    std::optional<std::string> FunctionName, FunctionID;
  };

  // By ElementOrder (then Id), as the database orders them.
  std::vector<Category> Categories;
  std::vector<Process> Processes;
  // The blocks of each process in Id order.
  std::unordered_map<int, std::vector<Block>> BlocksOfProcess;

  // The categories whose parent is `ParentId`, in order (none for an unknown Id).
  const std::vector<const Category*>& ChildCategories(int ParentId) const;
  // The processes whose CategoryId is `CategoryId`, in order.
  const std::vector<const Process*>& ProcessesIn(int CategoryId) const;
  const Category* FindCategory(int Id) const;
  const Process* FindProcess(int Id) const;

  // Fills the lookups; the loader calls it after filling the rows.
  void Index();

 private:
  std::unordered_map<int, std::vector<const Category*>> childCategories_;
  std::unordered_map<int, std::vector<const Process*>> processesIn_;
  std::unordered_map<int, const Category*> categoryById_;
  std::unordered_map<int, const Process*> processById_;
};

// Three statements; a database error comes as db::DbError.
TProcessTreeRows ReadProcessTreeRows(const TSessionDatabase& database);
