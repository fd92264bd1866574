#pragma once
// The catalogues that the reports tab shows as category trees: the categories as folders, nested as they are,
// and under each folder the items linked to it that the user may see. One loader serves every kind; the kinds
// differ in the tables read, in how an item names its category (link rows, or a category of its own) and in
// their access test.
//
// A load reads the kind's categories, its items, its link rows and the user's access rows once each, whatever
// the catalogue's size; nothing is kept between loads.
#include <string>
#include <vector>

#include "core/AccessRights.h"

enum class TCategoryTreeKind {
  Documents,
  Subjects,
  Soft,
  Resources,
  Competencies,
  Professions,
  PersonalQualities,
  Infos,
  Environments,
  ResponsibleGroups,
  Interactions,
  Movements,
  OrgCharts,
  UserReference,
};
inline constexpr int CategoryTreeKindCount = 14;

// Pictures of the reports tab's trees beside the element kinds (0 to 20) and the reference icons (21 to 41).
inline constexpr int NoCategoryImage = 42;
inline constexpr int CategoryFolderImage = 43;
inline constexpr int RoleGroupImage = 44;

// The ReportObjectCode of a fixed kind (the user reference's is its Id + 21).
int CategoryTreeCode(TCategoryTreeKind kind);

// One node of a loaded tree. The nodes come in the order they are made; Parent is the index of an earlier node,
// -1 at the root. SelectedIndex is the category's or the item's Id, -1 for the no-category node.
struct TCategoryTreeNode {
  int Parent = -1;
  std::string Text;
  int ImageIndex = 0;
  int SelectedIndex = -1;
  bool Enabled = true;
  bool operator==(const TCategoryTreeNode&) const = default;
};

// A row of a forest stored as (Id, parent Id): roots have ParentId -1.
struct TForestRow {
  int Id = -1, ParentId = -1;
  std::string Text;
  int ImageIndex = 0;
  bool Enabled = true;
};

// Appends the rows root-down, each row's children directly after it in row order, under `rootParent` (a node
// index, -1 for the root). A row whose parent chain does not end at -1 (a missing parent, a loop) is never
// reached.
void AppendForest(std::vector<TCategoryTreeNode>& nodes, const std::vector<TForestRow>& rows, int rootParent = -1);

// Removes every node whose image is not `keepImage` and that has no children left, walking from the last node
// to the first (parents precede their children, so one walk removes every such branch).
std::vector<TCategoryTreeNode> PruneChildless(const std::vector<TCategoryTreeNode>& nodes, int keepImage);

struct TCategoryTreeRequest {
  TCategoryTreeKind Kind = TCategoryTreeKind::Documents;
  std::string NoCategoryText;
  // Documents: a non-empty text gives a flat list of the matching documents. Org charts: only matching charts
  // are placed and, with a non-empty text, every branch without one is pruned. Other kinds: not used.
  std::string Search;
  bool Strict = false;
  // User reference: the reference's Id, the picture of its elements (its menu node's), and whether folders are
  // built and items placed at all.
  int ReferenceId = -1;
  int ReferenceImage = 21;
  bool BuildFolders = true;
  bool PlaceItems = true;
};

// Throws what the database throws.
std::vector<TCategoryTreeNode> LoadCategoryTree(const TAccessRights& rights, const TCategoryTreeRequest& request);
