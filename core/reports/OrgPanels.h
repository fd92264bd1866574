#pragma once
// What the reports tab lists of the org structure, the roles, the workers and the templates without element.
// Each load reads its rows and the user's access rows once, whatever the organisation's size; nothing is kept
// between loads. Orderings are the database's, ties by Id. Every function throws what the database throws.
#include <string>
#include <vector>

#include "core/access/AccessRights.h"
#include "core/reports/CategoryTrees.h"

// Templates stored without element (TemplateObject 0) that the user may see, by name; their status is not
// tested.
struct TTemplateRow {
  int Id = -1;
  std::string Name;
};
std::vector<TTemplateRow> ReadNoElementTemplates(const TAccessRights& rights);

// The org tree by ElementOrder (image = ElementType, selected index = Id), or with a non-empty search the posts
// alone whose names match, by name, as roots. A node is enabled when the user's inherited access is 0 or more.
TTreeNodes LoadPostsTree(const TAccessRights& rights, const std::string& search, bool strict);

// The role tree by RoleOrder: image Role, a role group (RoleType 0) RoleGroupImage; enabled by inherited access.
TTreeNodes LoadRolesTree(const TAccessRights& rights);

// Subdivisions (with the name of their stored company) or companies that the user may see, by name.
struct TOrgRow {
  int Id = -1;
  std::string Name, CompanyName;
};
std::vector<TOrgRow> ReadSubdivisionRows(const TAccessRights& rights);
std::vector<TOrgRow> ReadCompanyRows(const TAccessRights& rights);

// The workers' subdivision filter: `allText` with Id -1, then every subdivision by name as "Name (Company)", or
// "Name" when its company's name is empty. No access test.
struct TFilterEntry {
  int Id = -1;
  std::string Text;
};
std::vector<TFilterEntry> ReadSubdivisionFilter(const TSessionDatabase& database, const std::string& allText);

// Workers by name whose access is 0 or more and, for a subdivision other than -1, with a current post in it;
// with their posts, subdivisions and companies as the name lookups join them.
struct TWorkerRow {
  int Id = -1;
  std::string Name, Posts, Subdivisions, Companies;
};
std::vector<TWorkerRow> ReadWorkerRows(const TAccessRights& rights, int subdivisionId);
