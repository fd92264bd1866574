/*
 * Reads the documents tab in one pass per table: categories, visible documents and category link
 * rows first, then the worker's posts, roles and resolved functions. Categories and documents are
 * stored by value in vectors, and the private maps hold pointers into those vectors. Because of
 * that, the vectors must not grow once those pointers are taken, and a move of the result keeps
 * them valid. Usage marks come from document blocks and from group blocks that cover a category
 * subtree. Responsibility counts come from the responsible rows.
 */
#include "core/ownwork/OwnDocuments.h"

#include <algorithm>
#include <unordered_set>

#include "core/access/Responsibility.h"
#include "core/entities/ProcessEntities.h"

namespace {

// Static empty lists, so a lookup that misses can still return a reference that stays valid after
// the call returns.
const std::vector<const TOwnDocuments::Category*> NoCategories;
const std::vector<const TOwnDocuments::Document*> NoDocuments;

// The non-null texts, each once, in the order first met.
template <class E, class M>
std::vector<std::string> DistinctTexts(std::vector<E>&& rows, M E::*member) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  // The set stores its own copy before the text is moved out, so a later duplicate is still
  // detected even though the row's text is left moved-from.
  for (E& r : rows)
    if (auto& v = r.*member; v && seen.insert(*v).second) out.push_back(std::move(*v));
  return out;
}

// Counts every occurrence rather than testing membership, so a post held twice gives two
// responsibilities.
int CountOf(const std::vector<int>& v, int x) { return static_cast<int>(std::count(v.begin(), v.end(), x)); }

}  // namespace

// Uses find rather than operator[], so a const lookup never adds an empty entry.
const std::vector<const TOwnDocuments::Category*>& TOwnDocuments::ChildCategories(int ParentId) const {
  const auto it = childCategories_.find(ParentId);
  return it == childCategories_.end() ? NoCategories : it->second;
}

const std::vector<const TOwnDocuments::Document*>& TOwnDocuments::DocumentsIn(int CategoryId) const {
  const auto it = documentsIn_.find(CategoryId);
  return it == documentsIn_.end() ? NoDocuments : it->second;
}

TOwnDocuments::Marks TOwnDocuments::MarksOf(int DocumentId) const {
  const auto it = marks_.find(DocumentId);
  // A document with no entry reads as not responsible and not used.
  return it == marks_.end() ? Marks{} : it->second;
}

// Depth-first walk in preorder. Children are pushed in reverse so they pop in their listed order.
// Example: with {1:[2,3], 2:[4]}, starting from 1 gives 1, 2, 4, 3.
std::vector<int> CategoryWithDescendants(int CategoryId, const std::unordered_map<int, std::vector<int>>& children) {
  std::vector<int> out;
  std::unordered_set<int> seen;
  std::vector<int> pending{CategoryId};
  while (!pending.empty()) {
    const int c = pending.back();
    pending.pop_back();
    // The seen set stops both a category loop and a category reached twice.
    if (!seen.insert(c).second) continue;
    out.push_back(c);
    if (const auto it = children.find(c); it != children.end())
      for (auto child = it->second.rbegin(); child != it->second.rend(); ++child) pending.push_back(*child);
  }
  return out;
}

TOwnDocuments ReadOwnDocuments(const TAccessRights& rights, int WorkerId) {
  const TSessionDatabase& db = rights.Database();
  auto m = db.Manager();
  using orm::Eq;
  using orm::In;
  using orm::Ne;
  TOwnDocuments r;

  for (auto& c : m.Find<TLiteDocCategories>()
                     .OrderBy("CategoryName")
                     .OrderBy("Id")
                     .Select({"CategoryParentID", "CategoryName"})
                     .List())
    r.Categories.push_back({c.Id, c.CategoryParentID, std::move(c.CategoryName)});
  std::unordered_map<int, std::vector<int>> childIds;
  for (const auto& c : r.Categories) {
    // These pointers into r.Categories stay valid only because that vector is complete before this
    // loop and is never appended to again.
    r.childCategories_[c.ParentId].push_back(&c);
    childIds[c.ParentId].push_back(c.Id);
  }

  TAccessSnapshot access(rights);
  // A negative access value hides the document entirely, so it is placed in no category and gets
  // no pointer.
  for (auto& d : m.Find<TLiteDocument>().OrderBy("DocumentName").OrderBy("Id").Select({"DocumentName"}).List())
    if (access.GetDocAccess(d.Id) >= 0) r.Documents.push_back({d.Id, std::move(d.DocumentName)});

  // Link rows: the documents of each category (a pair linked twice counts once) and the documents with any row.
  const auto links = m.Find<TLiteDocumentCategory>().OrderBy("Id").Select({"DocumentId", "CategoryId"}).List();
  std::unordered_map<int, std::unordered_set<int>> categoriesOf;
  std::unordered_map<int, std::vector<int>> documentsOfCategory;
  for (const auto& l : links) {
    categoriesOf[l.DocumentId].insert(l.CategoryId);
    // This list can hold a document twice, which is harmless because use only sets a flag.
    documentsOfCategory[l.CategoryId].push_back(l.DocumentId);
  }
  for (const auto& d : r.Documents) {
    const auto it = categoriesOf.find(d.Id);
    if (it == categoriesOf.end()) {
      // Key -1 collects the visible documents that have no link row at all.
      r.documentsIn_[-1].push_back(&d);
      continue;
    }
    // A row naming -1 is a category that does not exist, not "none": it places the document nowhere.
    for (int c : it->second)
      if (c != -1) r.documentsIn_[c].push_back(&d);
  }

  std::vector<int> posts;
  // For -1, posts stay empty but roles are still read, so roles stored under -1 apply.
  if (WorkerId != -1) posts = ReadHeldPosts(db, WorkerId);
  std::vector<int> roles = ReadRolesPlayed(db, WorkerId);
  const TResponsibility worker = ResolveResponsibility(db, posts, roles);
  // Executed functions come first, then the controlled ones not already included, so no FunctionID
  // appears twice.
  std::vector<std::string> functions(worker.Executed.begin(), worker.Executed.end());
  for (const auto& f : worker.Controlled)
    if (!worker.Executed.contains(f)) functions.push_back(f);

  // Used documents: through document blocks, and through group blocks naming a category and all below it.
  auto use = [&](int documentId) {
    if (documentId != -1) r.marks_[documentId].Uses = true;
  };
  const std::vector<std::string> documentBlocks =
      DistinctTexts(m.Find<TLiteProcessDocumentIDFunctionIDBlocks>()
                        .Where(In("FunctionID", functions))
                        .Select({"DocumentBlockID"})
                        .List(),
                    &TLiteProcessDocumentIDFunctionIDBlocks::DocumentBlockID);
  for (const auto& b : m.Find<TLiteProcessDocumentsBlocks>()
                           .Where(In("BlockID", documentBlocks) && Ne("DocumentId", -1))
                           .Select({"DocumentId"})
                           .List())
    use(b.DocumentId);
  const std::vector<std::string> groupBlocks =
      DistinctTexts(m.Find<TLiteProcessDocumentGroupIDFunctionIDBlocks>()
                        .Where(In("FunctionID", functions))
                        .Select({"DocumentGroupBlockID"})
                        .List(),
                    &TLiteProcessDocumentGroupIDFunctionIDBlocks::DocumentGroupBlockID);
  std::unordered_set<int> groupsDone;
  for (const auto& g : m.Find<TLiteProcessDocumentGroupsBlocks>()
                           .Where(In("BlockID", groupBlocks) && Ne("DocumentGroupID", -1))
                           .Select({"DocumentGroupID"})
                           .List()) {
    // A group named by several blocks is walked only once.
    if (!groupsDone.insert(g.DocumentGroupID).second) continue;
    for (int c : CategoryWithDescendants(g.DocumentGroupID, childIds))
      if (const auto it = documentsOfCategory.find(c); it != documentsOfCategory.end())
        for (int d : it->second) use(d);
  }

  // Named responsible: as the worker (type 0), through each held-post entry (1), through each role entry (2).
  for (const auto& row : m.Find<TLiteDocumentResponsible>()
                             .Where((Eq("ElementTypeId", 0) && Eq("ElementId", WorkerId)) ||
                                    (Eq("ElementTypeId", 1) && In("ElementId", posts)) ||
                                    (Eq("ElementTypeId", 2) && In("ElementId", roles)))
                             .OrderBy("Id")
                             .Select({"DocumentId", "ElementId", "ElementTypeId"})
                             .List()) {
    // For example, with posts [7, 7], a type 1 row with ElementId 7 adds 2.
    const int times = row.ElementTypeId == 0   ? 1
                      : row.ElementTypeId == 1 ? CountOf(posts, row.ElementId)
                                               : CountOf(roles, row.ElementId);
    // A zero count adds no marks entry.
    if (times > 0) r.marks_[row.DocumentId].Responsible += times;
  }
  return r;
}
