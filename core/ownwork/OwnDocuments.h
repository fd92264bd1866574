#pragma once
// The rows of the documents tab of one load: the document categories, the documents the user may see placed in
// them, and for each document how it concerns the user's worker (named responsible, used by the worker's
// functions). Each table is read once, whatever the catalogue's size.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/access/AccessRights.h"

struct TOwnDocuments {
  TOwnDocuments() = default;
  TOwnDocuments(TOwnDocuments&&) = default;
  TOwnDocuments& operator=(TOwnDocuments&&) = default;
  TOwnDocuments(const TOwnDocuments&) = delete;
  TOwnDocuments& operator=(const TOwnDocuments&) = delete;

  struct Category {
    int Id = 0, ParentId = -1;
    std::string Name;
  };
  struct Document {
    int Id = 0;
    std::string Name;
  };
  // How a document concerns the worker: the number of times the worker is named responsible for it (a post
  // held twice counts twice) and whether one of the worker's functions uses it.
  struct Marks {
    int Responsible = 0;
    bool Uses = false;
  };

  // By CategoryName, then Id, as the database orders them.
  std::vector<Category> Categories;
  // By DocumentName, then Id; only those whose GetDocAccess is 0 or more.
  std::vector<Document> Documents;

  // The categories whose parent is `ParentId`, in order.
  const std::vector<const Category*>& ChildCategories(int ParentId) const;
  // The visible documents linked to category `CategoryId`, in order; for -1 those without any category row.
  const std::vector<const Document*>& DocumentsIn(int CategoryId) const;
  Marks MarksOf(int DocumentId) const;

 private:
  friend TOwnDocuments ReadOwnDocuments(const TAccessRights& rights, int WorkerId);
  std::unordered_map<int, std::vector<const Category*>> childCategories_;
  std::unordered_map<int, std::vector<const Document*>> documentsIn_;
  std::unordered_map<int, Marks> marks_;
};

// The category Id and the Ids of every category below it, each once (a loop of categories ends the walk).
// `children` maps a category to the Ids of its child categories.
std::vector<int> CategoryWithDescendants(int CategoryId, const std::unordered_map<int, std::vector<int>>& children);

// For worker `WorkerId` as the personal tab holds it: -1 (none) holds no posts, but its roles are the rows
// stored under -1 and a responsible row of type worker compares its ElementId with -1. The FunctionID and
// block identifier lookups are the database's comparisons. A database error comes as db::DbError.
TOwnDocuments ReadOwnDocuments(const TAccessRights& rights, int WorkerId);
