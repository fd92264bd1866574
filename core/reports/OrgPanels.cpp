/*
 * Reads the org structure, roles, workers and no-element templates for the reports tab, building
 * one TAccessSnapshot per call where access matters. OrgByName gives org elements ordered by name.
 * AccessibleOrgRows and ReadSubdivisionFilter filter those by type and find each element's company
 * name through an Id-to-name map. The two tree loaders instead pass ordered, parent-linked rows to
 * AppendForest, setting each node's enabled flag from inherited access. ReadWorkerRows adds name
 * lookups for posts, subdivisions and companies.
 */
#include "core/reports/OrgPanels.h"

#include <unordered_map>

#include "core/entities/Entities.h"
#include "core/lookups/NameLookups.h"
#include "core/texts/TextSearch.h"

namespace {

// Org elements of one type (every type when -1) by name, ties by Id.
std::vector<TLiteOrgTree> OrgByName(const TSessionDatabase& database, int type) {
  auto m = database.Manager();
  auto q = m.Find<TLiteOrgTree>();
  // A type of 0 or more filters in the query; -1 reads every element.
  if (type >= 0) q.Where(orm::Eq(&TLiteOrgTree::ElementType, type));
  return q.Select({"ElementType", "ElementName", "ElementCompanyID"}).OrderBy("ElementName").OrderBy("Id").List();
}

std::vector<TOrgRow> AccessibleOrgRows(const TAccessRights& rights, int type, bool withCompany) {
  // Every type is read, not only the wanted one, so that the map below can resolve
  // ElementCompanyID to a company's name.
  const std::vector<TLiteOrgTree> all = OrgByName(rights.Database(), -1);
  std::unordered_map<int, const std::string*> names;
  // These pointers into `all` stay valid because `all` is not changed after this point.
  for (const auto& e : all) names.emplace(e.Id, &e.ElementName);
  TAccessSnapshot access(rights);
  std::vector<TOrgRow> out;
  for (const auto& e : all) {
    if (e.ElementType != type || access.GetFullOrgAccess(e.Id) < 0) continue;
    TOrgRow row{e.Id, e.ElementName, {}};
    if (withCompany)
      if (const auto it = names.find(e.ElementCompanyID); it != names.end()) row.CompanyName = *it->second;
    out.push_back(std::move(row));
  }
  return out;
}

}  // namespace

std::vector<TTemplateRow> ReadNoElementTemplates(const TAccessRights& rights) {
  auto m = rights.Database().Manager();
  TAccessSnapshot access(rights);
  std::vector<TTemplateRow> out;
  // Only templates whose TemplateObject equals the NoLink code are read. Each is kept when its
  // template access is 0 or more.
  for (auto& t : m.Find<TLiteTemplates>()
                     .Where(orm::Eq(&TLiteTemplates::TemplateObject, Code(TReportObjectCode::NoLink)))
                     .Select({"TemplateName"})
                     .OrderBy("TemplateName")
                     .OrderBy("Id")
                     .List())
    if (access.GetTemplateAccess(t.Id) >= 0) out.push_back({t.Id, std::move(t.TemplateName)});
  return out;
}

TTreeNodes LoadPostsTree(const TAccessRights& rights, const std::string& search, bool strict) {
  TAccessSnapshot access(rights);
  TTreeNodes nodes;
  // With a search text, matching posts come back as flat roots. Access only sets their enabled
  // flag and never hides them.
  if (!search.empty()) {
    for (const auto& e : OrgByName(rights.Database(), Code(TOrgElementType::Post)))
      if (Find(e.ElementName, search, strict) != 0)
        nodes.push_back({-1, e.ElementName, e.ElementType, e.Id, access.GetFullOrgAccess(e.Id) >= 0});
    return nodes;
  }
  auto m = rights.Database().Manager();
  std::vector<TForestRow> rows;
  // Without a search, every element is read in ElementOrder and handed to AppendForest with its
  // ElementParentID. The element type serves as the node image.
  for (auto& e : m.Find<TLiteOrgTree>()
                     .Select({"ElementParentID", "ElementType", "ElementName"})
                     .OrderBy("ElementOrder")
                     .OrderBy("Id")
                     .List())
    rows.push_back({e.Id, e.ElementParentID, std::move(e.ElementName), e.ElementType, access.GetFullOrgAccess(e.Id) >= 0});
  AppendForest(nodes, std::move(rows));
  return nodes;
}

TTreeNodes LoadRolesTree(const TAccessRights& rights) {
  TAccessSnapshot access(rights);
  auto m = rights.Database().Manager();
  std::vector<TForestRow> rows;
  // RoleType 0 gets the group image, and any other type gets the role image.
  for (auto& r : m.Find<TLiteRoles>().Select({"ParentId", "RoleType", "RoleName"}).OrderBy("RoleOrder").OrderBy("Id").List())
    rows.push_back({r.Id, r.ParentId, std::move(r.RoleName),
                    Code(r.RoleType == 0 ? TReportObjectCode::RoleGroupImage : TReportObjectCode::Role),
                    access.GetFullRoleAccess(r.Id) >= 0});
  TTreeNodes nodes;
  AppendForest(nodes, std::move(rows));
  return nodes;
}

std::vector<TOrgRow> ReadSubdivisionRows(const TAccessRights& rights) {
  return AccessibleOrgRows(rights, Code(TOrgElementType::Subdivision), true);
}
std::vector<TOrgRow> ReadCompanyRows(const TAccessRights& rights) {
  return AccessibleOrgRows(rights, Code(TOrgElementType::Company), false);
}

std::vector<TFilterEntry> ReadSubdivisionFilter(const TSessionDatabase& database, const std::string& allText) {
  // Every type is read so each subdivision's company name can be found. No access snapshot is
  // taken.
  const std::vector<TLiteOrgTree> all = OrgByName(database, -1);
  std::unordered_map<int, const std::string*> names;
  for (const auto& e : all) names.emplace(e.Id, &e.ElementName);
  std::vector<TFilterEntry> out{{-1, allText}};
  for (const auto& e : all) {
    if (e.ElementType != Code(TOrgElementType::Subdivision)) continue;
    const auto company = names.find(e.ElementCompanyID);
    // A missing or empty company name gives the plain name; for example, subdivision A with
    // company B gives "A (B)".
    if (company != names.end() && !company->second->empty())
      out.push_back({e.Id, e.ElementName + " (" + *company->second + ")"});
    else
      out.push_back({e.Id, e.ElementName});
  }
  return out;
}

std::vector<TWorkerRow> ReadWorkerRows(const TAccessRights& rights, int subdivisionId) {
  auto m = rights.Database().Manager();
  const auto workers = m.Find<TLiteWorker>().Select({"WorkerName"}).OrderBy("WorkerName").OrderBy("Id").List();
  TAccessSnapshot access(rights);
  // The summaries are built once from one set of lookups and then answer for each worker.
  const TNameLookups single(rights.Database());
  const TWorkerSummaries summaries(single);
  std::vector<TWorkerRow> out;
  for (const auto& w : workers) {
    if (access.GetWorkerAccess(w.Id) < 0) continue;
    // A subdivisionId of -1 keeps every accessible worker; otherwise IsWorkerInSubdivision
    // decides.
    if (subdivisionId != -1 && !summaries.IsWorkerInSubdivision(w.Id, subdivisionId)) continue;
    out.push_back({w.Id, w.WorkerName, summaries.GetWorkerPostsNames(w.Id), summaries.GetWorkerSubdivisionNames(w.Id),
                   summaries.GetWorkerCompanyNames(w.Id)});
  }
  return out;
}
