/*
 * Builds a TResponsibility for a worker. ReadHeldPosts and ReadRolesPlayed gather the posts and
 * roles, and the second ResolveResponsibility works out the responsible groups from the member
 * rows of those posts and roles. From the posts, roles and groups it then fills the executed and
 * controlled FunctionID sets. The groups must be complete before the controller query and the
 * group-block query, because both filter on r.Groups. FunctionIds and AddAll carry the texts into
 * the sets, dropping null FunctionIDs and merging repeats.
 */
#include "core/access/Responsibility.h"

#include <algorithm>
#include <unordered_map>

#include "core/entities/CatalogueEntities.h"
#include "core/entities/OrgEntities.h"
#include "core/entities/ProcessEntities.h"

namespace {

// Linear scan; serves IsResponsible and keeps r.Groups free of repeats without losing the order
// met.
bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Consumes ids: each non-null text is moved into the set, and a text already present is left as it
// was.
void AddAll(std::unordered_set<std::string>& set, std::vector<std::optional<std::string>>&& ids) {
  for (auto& id : ids)
    if (id) set.insert(std::move(*id));
}

// Takes the rows as an rvalue so each FunctionID text is moved, not copied; null entries stay here
// and are dropped by AddAll.
template <class E>
std::vector<std::optional<std::string>> FunctionIds(std::vector<E>&& rows) {
  std::vector<std::optional<std::string>> out;
  out.reserve(rows.size());
  for (E& r : rows) out.push_back(std::move(r.FunctionID));
  return out;
}

}  // namespace

// Type is matched against the enum's integers, so 2 or any code other than 0, 1 and 3 falls to
// false.
bool TResponsibility::IsResponsible(int ResponsibleId, int Type) const {
  switch (Type) {
    case static_cast<int>(TResponsibleType::Post): return Contains(Posts, ResponsibleId);
    case static_cast<int>(TResponsibleType::Role): return Contains(Roles, ResponsibleId);
    case static_cast<int>(TResponsibleType::Group): return Contains(Groups, ResponsibleId);
    default: return false;
  }
}

// The map keyed by StaffId lets the posts follow the staff rows' Id order rather than the order of
// the second query. A StaffId with no TLiteStaff row is skipped, and a repeated StaffId repeats
// its post. Example: StaffIds 7, 5, 7 with 7 -> 40 and 5 -> 12 give posts 40, 12, 40.
std::vector<int> ReadHeldPosts(const TSessionDatabase& database, int WorkerId) {
  auto m = database.Manager();
  const auto staffRows = m.Find<TLiteWorkerStaff>()
                             .Where(orm::Eq("WorkerId", WorkerId) && orm::Eq("WorkerStatus", 0))
                             .OrderBy("Id")
                             .Select({"StaffId"})
                             .List();
  std::vector<int> staffIds;
  for (const auto& s : staffRows) staffIds.push_back(s.StaffId);
  std::unordered_map<int, int> postOfStaff;
  for (const auto& s : m.Find<TLiteStaff>().Where(orm::In("Id", staffIds)).Select({"OrgElementId"}).List())
    postOfStaff[s.Id] = s.OrgElementId;
  std::vector<int> posts;
  for (const auto& s : staffRows)
    if (auto it = postOfStaff.find(s.StaffId); it != postOfStaff.end()) posts.push_back(it->second);
  return posts;
}

std::vector<int> ReadRolesPlayed(const TSessionDatabase& database, int WorkerId) {
  std::vector<int> roles;
  for (const auto& r : database.Manager()
                           .Find<TLiteRoleResponsible>()
                           .Where(orm::Eq("WorkerId", WorkerId))
                           .OrderBy("Id")
                           .Select({"RoleId"})
                           .List())
    roles.push_back(r.RoleId);
  return roles;
}

TResponsibility ResolveResponsibility(const TSessionDatabase& database, int WorkerId) {
  // No worker: returns before any statement is run.
  if (WorkerId == -1) return {};
  return ResolveResponsibility(database, ReadHeldPosts(database, WorkerId), ReadRolesPlayed(database, WorkerId));
}

TResponsibility ResolveResponsibility(const TSessionDatabase& database, std::vector<int> Posts, std::vector<int> Roles) {
  TResponsibility r;
  r.Posts = std::move(Posts);
  r.Roles = std::move(Roles);
  auto m = database.Manager();
  using orm::Eq;
  using orm::In;

  // The groups in the order the posts, then the roles, meet them; each member list in Id order.
  const auto members = m.Find<TLiteResponsibleGroupMembers>()
                           .Where((Eq("ElementTypeId", 0) && In("ElementId", r.Posts)) ||
                                  (Eq("ElementTypeId", 1) && In("ElementId", r.Roles)))
                           .OrderBy("Id")
                           .Select({"ResponsibleGroupId", "ElementId", "ElementTypeId"})
                           .List();
  // For each element in the given order it scans every member row, so groups are appended in
  // first-met order. Example: posts [40, 12] with rows (group 9, element 12) and (group 3, element
  // 40) give Groups [3, 9]. The type test matters because a post and a role can share an Id.
  auto meet = [&](int type, const std::vector<int>& elements) {
    for (int element : elements)
      for (const auto& g : members)
        if (g.ElementTypeId == type && g.ElementId == element && !Contains(r.Groups, g.ResponsibleGroupId))
          r.Groups.push_back(g.ResponsibleGroupId);
  };
  meet(0, r.Posts);
  meet(1, r.Roles);

  // ControllerType is stored as text, so the codes of TResponsibleType are compared as "0", "1"
  // and "3".
  AddAll(r.Controlled,
         FunctionIds(m.Find<TLiteProcessFunctionsBlocks>()
                         .Where((Eq("ControllerType", "0") && In("ControllerID", r.Posts)) ||
                                (Eq("ControllerType", "1") && In("ControllerID", r.Roles)) ||
                                (Eq("ControllerType", "3") && In("ControllerID", r.Groups)))
                         .Select({"FunctionID"})
                         .List()));
  AddAll(r.Executed, FunctionIds(m.Find<TLiteProcessPostIDFunctionIDBlocks>()
                                     .Where(In("PostId", r.Posts))
                                     .Select({"FunctionID"})
                                     .List()));
  AddAll(r.Executed, FunctionIds(m.Find<TLiteProcessRoleIDFunctionIDBlocks>()
                                     .Where(In("RoleId", r.Roles))
                                     .Select({"FunctionID"})
                                     .List()));
  // Block identifiers repeat across processes; each goes into the list once (the database still compares).
  std::vector<std::string> blockIds;
  std::unordered_set<std::string> listed;
  // insert(...).second is true only for the first sighting of a text, so blockIds keeps first-seen
  // order; null BlockIDs are skipped.
  for (auto& b : m.Find<TLiteProcessResponsibleGroupsBlocks>()
                     .Where(In("ResponsibleGroupId", r.Groups))
                     .Select({"BlockID"})
                     .List())
    if (b.BlockID && listed.insert(*b.BlockID).second) blockIds.push_back(std::move(*b.BlockID));
  // Depends on blockIds from the group-block rows just read, so it must come after them.
  AddAll(r.Executed, FunctionIds(m.Find<TLiteProcessResponsibleGroupIDFunctionIDBlocks>()
                                     .Where(In("ResponsibleGroupBlockId", blockIds))
                                     .Select({"FunctionID"})
                                     .List()));
  return r;
}
