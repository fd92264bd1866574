/*
 * Lists a worker's assignments in three groups: the posts of their staff rows with WorkerStatus 0,
 * the subdivisions of those posts, and their roles. Each table is read once with an In list over
 * the ids already gathered. A subdivision is marked Head when the worker holds one of its child
 * elements with ElementType 0, otherwise Member. Names for all ids come from two snapshots built
 * after the ids are known.
 */
#include "core/Assignments.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/CatalogueEntities.h"
#include "core/NameLookups.h"
#include "core/OrgEntities.h"

std::vector<TAssignment> ReadAssignments(const TSessionDatabase& database, int WorkerId) {
  using orm::Eq;
  using orm::In;
  auto m = database.Manager();

  // Ordering by Id fixes the order of the posts in the result.
  const auto staffRows = m.Find<TLiteWorkerStaff>()
                             .Where(Eq("WorkerId", WorkerId) && Eq("WorkerStatus", 0))
                             .OrderBy("Id")
                             .Select({"StaffId"})
                             .List();
  std::vector<int> staffIds;
  for (const auto& s : staffRows) staffIds.push_back(s.StaffId);
  std::unordered_map<int, int> postOfStaff;
  // Maps each staff Id to its org element; a staff row with no match here yields no post.
  for (const auto& s : m.Find<TLiteStaff>().Where(In("Id", staffIds)).Select({"OrgElementId"}).List())
    postOfStaff[s.Id] = s.OrgElementId;
  std::vector<int> posts;
  for (const auto& s : staffRows)
    if (auto it = postOfStaff.find(s.StaffId); it != postOfStaff.end()) posts.push_back(it->second);

  std::unordered_map<int, int> subdivisionOf;
  for (const auto& e : m.Find<TLiteOrgTree>().Where(In("Id", posts)).Select({"ElementSubdivisionID"}).List())
    subdivisionOf[e.Id] = e.ElementSubdivisionID;
  std::vector<int> noted;
  // A post with no tree row adds no subdivision.
  for (int p : posts)
    if (auto it = subdivisionOf.find(p); it != subdivisionOf.end()) noted.push_back(it->second);
  // Repeats go keeping the last occurrence: walk backwards, keep first sightings, turn round.
  std::vector<int> subdivisions;
  std::unordered_set<int> seen;
  for (auto it = noted.rbegin(); it != noted.rend(); ++it)
    if (*it != -1 && seen.insert(*it).second) subdivisions.push_back(*it);
  std::reverse(subdivisions.begin(), subdivisions.end());

  const std::unordered_set<int> held(posts.begin(), posts.end());
  std::unordered_set<int> headed;
  for (const auto& e : m.Find<TLiteOrgTree>()
                           .Where(In("ElementParentID", subdivisions) && Eq("ElementType", 0))
                           .Select({"ElementParentID"})
                           .List())
    if (held.contains(e.Id)) headed.insert(e.ElementParentID);

  std::vector<int> roles;
  // Roles come in row Id order, and repeats are kept.
  for (const auto& r :
       m.Find<TLiteRoleResponsible>().Where(Eq("WorkerId", WorkerId)).OrderBy("Id").Select({"RoleId"}).List())
    roles.push_back(r.RoleId);

  const TNameLookups single(database);
  std::vector<int> orgIds = posts;
  orgIds.insert(orgIds.end(), subdivisions.begin(), subdivisions.end());
  // One snapshot covers both the post and the subdivision ids, since both are org elements.
  const TNameSnapshot orgNames(single, TNameKind::Org, orgIds);
  const TNameSnapshot roleNames(single, TNameKind::Role, roles);

  std::vector<TAssignment> out;
  // Result order: posts, then subdivisions, then roles.
  for (int p : posts) out.push_back({TAssignment::TKind::Post, p, orgNames.Name(p)});
  for (int s : subdivisions)
    out.push_back({headed.contains(s) ? TAssignment::TKind::Head : TAssignment::TKind::Member, s, orgNames.Name(s)});
  for (int r : roles) out.push_back({TAssignment::TKind::Role, r, roleNames.Name(r)});
  return out;
}
