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

#include "core/access/AccessRights.h"
#include "core/reports/ReportObjectCodes.h"
#include "core/trees/TreeNodes.h"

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


// The ReportObjectCode of a fixed kind (the user reference's is its Id + 21).
int CategoryTreeCode(TCategoryTreeKind kind);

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
  int ReferenceImage = Code(TReportObjectCode::UserReferenceBase);
  bool BuildFolders = true;
  bool PlaceItems = true;
};

// Throws what the database throws.
TTreeNodes LoadCategoryTree(const TAccessRights& rights, const TCategoryTreeRequest& request);
