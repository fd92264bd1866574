/*
 * Builds the tree nodes for one category catalogue. A table with one row per kind supplies each
 * kind's reader of categories, items and link rows, and its access test. LoadCategoryTree turns
 * those flat rows into a no-category node, folder nodes and item nodes, each item node pointing to
 * its parent by node index. Documents with a search text skip the folders and give a flat list of
 * matching items. One TAccessSnapshot is taken per load and checked for each item.
 */
#include "core/reports/CategoryTrees.h"

#include <iterator>
#include <optional>
#include <unordered_map>

#include "core/entities/Entities.h"
#include "core/texts/TextSearch.h"

namespace {

struct CategoryRow {
  int Id, ParentId;
  std::string Name;
};
// CategoryId is -1 when the reader was given no category member, so only scheme kinds carry a real
// value.
struct ItemRow {
  int Id;
  std::string Name;
  int CategoryId;  // schemes only
};
struct LinkRow {
  int ItemId, CategoryId;
};

// What one load reads (the flat document search: items only). Rows come ordered as the database orders them (categories
// and items), link rows by Id.
struct CatalogueRows {
  std::vector<CategoryRow> Categories;
  std::vector<ItemRow> Items;
  std::vector<LinkRow> Links;
};

// Every category of a kind by name (user-reference ones by ElementOrder), ties by Id.
template <class C>
std::vector<CategoryRow> ReadCategories(orm::TCriteria<C> q, const char* order) {
  std::vector<CategoryRow> out;
  for (C& c : q.Select({"CategoryParentID", "CategoryName"}).OrderBy(order).OrderBy("Id").List())
    out.push_back({c.Id, c.CategoryParentID, std::move(c.CategoryName)});
  return out;
}

// Every item by its name, ties by Id; `category` is the scheme's own CategoryId member, or null.
template <class I>
std::vector<ItemRow> ReadItems(orm::TCriteria<I> q, std::string I::*name, int I::*category = nullptr) {
  const std::string nameMember = orm::MemberName(name);
  std::vector<std::string> members{nameMember};
  // Only scheme kinds select the category column; for other kinds the fallback below sets
  // ItemRow.CategoryId to -1.
  if (category) members.push_back(orm::MemberName(category));
  std::vector<ItemRow> out;
  for (I& i : q.Select(members).OrderBy(nameMember).OrderBy("Id").List())
    out.push_back({i.Id, std::move(i.*name), category ? i.*category : -1});
  return out;
}

// Reads every link row of type L ordered by Id. The item column is chosen by member pointer, and
// the category is always L::CategoryId, so linksOf in LoadCategoryTree sees each item's categories
// in link-row order.
template <class L>
std::vector<LinkRow> ReadLinks(orm::TObjectManager& m, int L::*item) {
  std::vector<LinkRow> out;
  for (const L& l : m.Find<L>().Select({orm::MemberName(item), "CategoryId"}).OrderBy("Id").List())
    out.push_back({l.*item, l.CategoryId});
  return out;
}

// A catalogue whose items link to categories through rows of their own.
template <class C, class I, class L>
CatalogueRows LinkedCatalogue(orm::TObjectManager& m, bool categories, std::string I::*name, int L::*item) {
  CatalogueRows r;
  // Items are always read. With categories false, as in the flat document search, Categories and
  // Links stay empty and their two queries are not made.
  r.Items = ReadItems(m.Find<I>(), name);
  if (categories) {
    r.Categories = ReadCategories(m.Find<C>(), "CategoryName");
    r.Links = ReadLinks(m, item);
  }
  return r;
}

// A scheme catalogue: each item names its one category.
template <class C, class I>
CatalogueRows SchemeCatalogue(orm::TObjectManager& m, bool categories, std::string I::*name) {
  CatalogueRows r;
  // Passing &I::CategoryId fills each ItemRow's CategoryId. Links stays empty, because a scheme
  // item names its category itself.
  r.Items = ReadItems(m.Find<I>(), name, &I::CategoryId);
  if (categories) r.Categories = ReadCategories(m.Find<C>(), "CategoryName");
  return r;
}

// Items and categories are limited to referenceId, and categories follow ElementOrder rather than
// name.
CatalogueRows UserReferenceCatalogue(orm::TObjectManager& m, bool categories, int referenceId) {
  CatalogueRows r;
  r.Items = ReadItems(m.Find<TLiteUserElements>().Where(orm::Eq(&TLiteUserElements::ElementReferenceId, referenceId)),
                      &TLiteUserElements::ElementName);
  if (categories) {
    r.Categories = ReadCategories(m.Find<TLiteUserElementCategories>().Where(
                                      orm::Eq(&TLiteUserElementCategories::CategoryReferenceId, referenceId)),
                                  "ElementOrder");
    // The link rows carry no reference: rows of other references' elements are skipped with the unknown items.
    r.Links = ReadLinks(m, &TLiteUserElementCategory::UserElementId);
  }
  return r;
}

// One row of the kinds table: what LoadCategoryTree needs to read, test and picture a kind. Read
// is given captureless lambdas, so each converts to a plain function pointer. Only the
// user-reference entry uses referenceId.
struct KindInfo {
  TCategoryTreeKind Kind;
  int Code;  // -1 for the user reference, whose code is its Id + UserReferenceBase
  bool OwnCategory;                   // the item's CategoryId names its category (no link rows)
  std::optional<TAccessKind> Access;  // none for the user reference, whose elements fold its own level
  CatalogueRows (*Read)(orm::TObjectManager&, bool categories, int referenceId);
};

// One row per kind, in the order of TCategoryTreeKind.
const KindInfo kKinds[] = {
    {TCategoryTreeKind::Documents, Code(TReportObjectCode::Document), false, TAccessKind::Document,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteDocCategories, TLiteDocument, TLiteDocumentCategory>(
           m, c, &TLiteDocument::DocumentName, &TLiteDocumentCategory::DocumentId);
     }},
    {TCategoryTreeKind::Subjects, Code(TReportObjectCode::Subject), false, TAccessKind::Subject,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteSubjectCategories, TLiteSubjects, TLiteSubjectCategory>(
           m, c, &TLiteSubjects::SubjectName, &TLiteSubjectCategory::SubjectId);
     }},
    {TCategoryTreeKind::Soft, Code(TReportObjectCode::SoftDB), false, TAccessKind::Soft,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteSoftCategories, TLiteSoft, TLiteSoftCategory>(m, c, &TLiteSoft::SoftName,
                                                                                 &TLiteSoftCategory::SoftId);
     }},
    {TCategoryTreeKind::Resources, Code(TReportObjectCode::Resource), false, TAccessKind::Resource,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteResourceCategories, TLiteResources, TLiteResourcesCategory>(
           m, c, &TLiteResources::ResourceName, &TLiteResourcesCategory::ResourceId);
     }},
    {TCategoryTreeKind::Competencies, Code(TReportObjectCode::Competence), false, TAccessKind::Competence,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteCompetenceCategories, TLiteCompetencies, TLiteCompetenceCategory>(
           m, c, &TLiteCompetencies::CompetenceName, &TLiteCompetenceCategory::CompetenceID);
     }},
    {TCategoryTreeKind::Professions, Code(TReportObjectCode::Profession), false, TAccessKind::Profession,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteProfessionCategories, TLiteProfessions, TLiteProfessionCategory>(
           m, c, &TLiteProfessions::ProfessionName, &TLiteProfessionCategory::ProfessionID);
     }},
    {TCategoryTreeKind::PersonalQualities, Code(TReportObjectCode::PersonalQuality), false,
     TAccessKind::PersonalQuality,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLitePersonalQualityCategories, TLitePersonalQualities, TLitePersonalQualityCategory>(
           m, c, &TLitePersonalQualities::PersonalQualityName, &TLitePersonalQualityCategory::PersonalQualityID);
     }},
    {TCategoryTreeKind::Infos, Code(TReportObjectCode::Info), false, TAccessKind::Info,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteInfoCategories, TLiteInfo, TLiteInfoCategory>(m, c, &TLiteInfo::InfoName,
                                                                                 &TLiteInfoCategory::InfoId);
     }},
    {TCategoryTreeKind::Environments, Code(TReportObjectCode::Environment), false, TAccessKind::Environment,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteEnvironmentCategories, TLiteEnvironments, TLiteEnvironmentCategory>(
           m, c, &TLiteEnvironments::EnvironmentName, &TLiteEnvironmentCategory::EnvironmentId);
     }},
    {TCategoryTreeKind::ResponsibleGroups, Code(TReportObjectCode::ResponsibleGroup), false,
     TAccessKind::ResponsibleGroup,
     [](orm::TObjectManager& m, bool c, int) {
       return LinkedCatalogue<TLiteResponsibleGroupCategories, TLiteResponsibleGroups, TLiteResponsibleGroupCategory>(
           m, c, &TLiteResponsibleGroups::ResponsibleGroupName, &TLiteResponsibleGroupCategory::ResponsibleGroupId);
     }},
    {TCategoryTreeKind::Interactions, Code(TReportObjectCode::Interaction), true, TAccessKind::Interaction,
     [](orm::TObjectManager& m, bool c, int) {
       return SchemeCatalogue<TLiteInteractionCategories, TLiteInteractions>(m, c, &TLiteInteractions::InteractionName);
     }},
    {TCategoryTreeKind::Movements, Code(TReportObjectCode::Movement), true, TAccessKind::Movement,
     [](orm::TObjectManager& m, bool c, int) {
       return SchemeCatalogue<TLiteMovementCategories, TLiteMovements>(m, c, &TLiteMovements::MovementName);
     }},
    {TCategoryTreeKind::OrgCharts, Code(TReportObjectCode::OrgChart), true, TAccessKind::OrgChart,
     [](orm::TObjectManager& m, bool c, int) {
       return SchemeCatalogue<TLiteOrgChartCategories, TLiteOrgCharts>(m, c, &TLiteOrgCharts::OrgChartName);
     }},
    {TCategoryTreeKind::UserReference, -1, false, std::nullopt,
     [](orm::TObjectManager& m, bool c, int ref) { return UserReferenceCatalogue(m, c, ref); }},
};
// This catches a kind added to the enum without a row. The order of the rows is not checked, yet
// InfoOf depends on it.
static_assert(std::size(kKinds) == CategoryTreeKindCount);

// Indexes the table by the enum's value; for example, OrgCharts (12) gives the thirteenth row.
const KindInfo& InfoOf(TCategoryTreeKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// Turns each category into a forest row with the folder image, keeping its Id and ParentId.
// AppendForest then adds these rows after the nodes already present, which here is the no-category
// node.
void AddFolders(TTreeNodes& nodes, std::vector<CategoryRow>&& categories) {
  std::vector<TForestRow> rows;
  rows.reserve(categories.size());
  for (CategoryRow& c : categories)
    rows.push_back({c.Id, c.ParentId, std::move(c.Name), Code(TReportObjectCode::CategoryFolderImage)});
  AppendForest(nodes, std::move(rows));
}

}  // namespace

// Gives -1 for UserReference, as its table row sets.
int CategoryTreeCode(TCategoryTreeKind kind) { return InfoOf(kind).Code; }

TTreeNodes LoadCategoryTree(const TAccessRights& rights, const TCategoryTreeRequest& r) {
  const KindInfo& kind = InfoOf(r.Kind);
  const bool userReference = r.Kind == TCategoryTreeKind::UserReference;
  // Only documents with a search text take the flat path; every other request builds the tree.
  const bool flatSearch = r.Kind == TCategoryTreeKind::Documents && !r.Search.empty();
  // Org charts alone drop non-matching items during placement and prune the tree afterwards.
  const bool filtered = r.Kind == TCategoryTreeKind::OrgCharts;
  // User-reference elements take the request's picture; every other kind uses its own code as the
  // item image.
  const int itemImage = userReference ? r.ReferenceImage : kind.Code;

  TAccessSnapshot access(rights);
  // Fixed kinds test their access kind per item, while the user reference tests element access
  // within ReferenceId. A result of 0 or more admits the item.
  auto accessible = [&](const ItemRow& item) {
    return (kind.Access ? access.GetAccess(*kind.Access, item.Id) : access.GetElementAccess(item.Id, r.ReferenceId)) >=
           0;
  };
  auto m = rights.Database().Manager();
  TTreeNodes nodes;

  if (flatSearch) {
    // Reads with categories false, so only items come back. Matches become roots with parent -1,
    // and no no-category node is added.
    const CatalogueRows rows = kind.Read(m, false, r.ReferenceId);
    for (const ItemRow& item : rows.Items)
      if (accessible(item) && Find(item.Name, r.Search, r.Strict) != 0)
        nodes.push_back({-1, item.Name, itemImage, item.Id});
    return nodes;
  }

  const bool folders = !userReference || r.BuildFolders;
  const bool items = !userReference || r.PlaceItems;
  // With neither folders nor items requested, only the no-category node is returned, before
  // anything is read.
  if (!items && !folders) return {{-1, r.NoCategoryText, Code(TReportObjectCode::NoCategoryImage), -1}};
  CatalogueRows rows = kind.Read(m, true, r.ReferenceId);
  // The no-category node must sit at index 0, because placement below treats node 0 as the home of
  // unlinked items and gives it SelectedIndex -1.
  nodes.push_back({-1, r.NoCategoryText, Code(TReportObjectCode::NoCategoryImage), -1});
  // Folder nodes follow from index 1. Placement matches items to them through each node's
  // SelectedIndex.
  if (folders) AddFolders(nodes, std::move(rows.Categories));

  if (items) {
    // Items by the category that receives them, each in item order and once per category; link rows of items
    // that were not read are skipped.
    std::unordered_map<int, std::size_t> itemAt;
    // emplace keeps the first index when two items share an Id, so a later duplicate receives no
    // links.
    for (std::size_t i = 0; i < rows.Items.size(); ++i) itemAt.emplace(rows.Items[i].Id, i);
    std::vector<std::vector<int>> linksOf(rows.Items.size());
    // Link rows whose item was not read are dropped here, as are other references' elements for
    // the user reference.
    for (const LinkRow& l : rows.Links)
      if (const auto it = itemAt.find(l.ItemId); it != itemAt.end()) linksOf[it->second].push_back(l.CategoryId);
    std::unordered_map<int, std::vector<std::size_t>> byCategory;
    std::vector<std::size_t> unlinked;
    for (std::size_t i = 0; i < rows.Items.size(); ++i) {
      if (!accessible(rows.Items[i])) continue;
      // For org charts, an item whose name Find does not match (result 0) is never placed.
      if (filtered && Find(rows.Items[i].Name, r.Search, r.Strict) == 0) continue;
      if (kind.OwnCategory) {
        // Scheme items go under their own CategoryId. An id of -1 meets node 0, whose
        // SelectedIndex is -1.
        byCategory[rows.Items[i].CategoryId].push_back(i);
      } else if (linksOf[i].empty()) {
        unlinked.push_back(i);
      } else {
        for (int category : linksOf[i]) {
          auto& list = byCategory[category];
          // Indexes grow monotonically, so a repeated link to the same category shows up as
          // list.back() == i and is skipped. For example, item 3 with links 5, 5, 7 is listed once
          // under 5 and once under 7.
          if (list.empty() || list.back() != i) list.push_back(i);
        }
      }
    }
    const auto empty = std::vector<std::size_t>{};
    // Walks, from last to first, only the nodes present before placement, so item nodes appended
    // inside the loop are never visited. Each item node's parent is the index n of the node it is
    // placed under.
    for (std::size_t n = nodes.size(); n-- > 0;) {
      const std::vector<std::size_t>* list = &empty;
      // Linked kinds place items without links under node 0. Scheme kinds reach node 0 through the
      // lookup below with key -1.
      if (n == 0 && !kind.OwnCategory) {
        list = &unlinked;
      } else if (const auto it = byCategory.find(nodes[n].SelectedIndex); it != byCategory.end()) {
        list = &it->second;
      }
      for (std::size_t i : *list)
        nodes.push_back({static_cast<int>(n), rows.Items[i].Name, itemImage, rows.Items[i].Id});
    }
  }

  // Runs only after every item has been placed, so it sees the final tree. With an empty search,
  // nothing is pruned.
  if (filtered && !r.Search.empty()) PruneChildless(nodes, itemImage);
  return nodes;
}
