/*
 * Builds a worker's assignment list from three kinds of reads: the held posts, the org elements of
 * those posts (for their stored subdivision) and the posts directly under those subdivisions (to
 * tell head from member), then the roles played. Names come from two TNameSnapshot loads, one for
 * posts and subdivisions together and one for roles, so each kind of name costs one statement. The
 * output lists posts first, then subdivisions, then roles.
 */
#include "core/lookups/Assignments.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/access/Responsibility.h"
#include "core/entities/CatalogueEntities.h"
#include "core/entities/OrgEntities.h"
#include "core/lookups/NameLookups.h"
#include "core/reports/ReportObjectCodes.h"

std::vector<TAssignment> ReadAssignments(const TSessionDatabase& database, int WorkerId) {
  using orm::Eq;
  using orm::In;
  auto m = database.Manager();

  const std::vector<int> posts = ReadHeldPosts(database, WorkerId);

  // A post without an org element row gets no entry here and so adds no subdivision.
  std::unordered_map<int, int> subdivisionOf;
  for (const auto& e : m.Find<TLiteOrgTree>().Where(In("Id", posts)).Select({"ElementSubdivisionID"}).List())
    subdivisionOf[e.Id] = e.ElementSubdivisionID;
  std::vector<int> noted;
  for (int p : posts)
    if (auto it = subdivisionOf.find(p); it != subdivisionOf.end()) noted.push_back(it->second);
  // Repeats go keeping the last occurrence: walk backwards, keep first sightings, turn round.
  std::vector<int> subdivisions;
  std::unordered_set<int> seen;
  // Example: noted 5, 7, 5 gives 5, 7 walking backwards and 7, 5 after the reverse.
  for (auto it = noted.rbegin(); it != noted.rend(); ++it)
    if (*it != -1 && seen.insert(*it).second) subdivisions.push_back(*it);
  std::reverse(subdivisions.begin(), subdivisions.end());

  const std::unordered_set<int> held(posts.begin(), posts.end());
  std::unordered_set<int> headed;
  // Only the held posts among these count, so a held post in a nested subdivision does not make
  // the outer subdivision headed.
  for (const auto& e : m.Find<TLiteOrgTree>()
                           .Where(In("ElementParentID", subdivisions) && Eq("ElementType", Code(TOrgElementType::Post)))
                           .Select({"ElementParentID"})
                           .List())
    if (held.contains(e.Id)) headed.insert(e.ElementParentID);

  const std::vector<int> roles = ReadRolesPlayed(database, WorkerId);

  const TNameLookups single(database);
  // Posts and subdivisions share one org snapshot, so their names come from a single statement.
  std::vector<int> orgIds = posts;
  orgIds.insert(orgIds.end(), subdivisions.begin(), subdivisions.end());
  const TNameSnapshot orgNames(single, TNameKind::Org, orgIds);
  const TNameSnapshot roleNames(single, TNameKind::Role, roles);

  std::vector<TAssignment> out;
  for (int p : posts) out.push_back({TAssignment::TKind::Post, p, orgNames.Name(p)});
  for (int s : subdivisions)
    out.push_back({headed.contains(s) ? TAssignment::TKind::Head : TAssignment::TKind::Member, s, orgNames.Name(s)});
  for (int r : roles) out.push_back({TAssignment::TKind::Role, r, roleNames.Name(r)});
  return out;
}
