#pragma once
// The generated organisation at a given scale in a page tests' portal folder, and a user whose worker the
// own-work tabs are loaded for.
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "core/entities/Entities.h"
#include "platform/orm/ObjectManager.h"
#include "tests/support/SmallOrganisation.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace pages_test {

struct SyntheticUser {
  std::string Name;  // the password of every generated user is "demo"
  int WorkerId = 0;
};

// The first user (by Id) whose worker holds at least two posts and plays a role that is a member of a
// responsible group.
inline SyntheticUser PickWorkingUser(orm::TObjectManager& m) {
  std::unordered_map<int, int> posts;
  for (const auto& s : m.Find<TLiteWorkerStaff>().Where(orm::Eq("WorkerStatus", 0)).Select({"WorkerId"}).List())
    ++posts[s.WorkerId];
  std::unordered_set<int> groupRoles;
  for (const auto& g : m.Find<TLiteResponsibleGroupMembers>().Where(orm::Eq("ElementTypeId", 1)).List())
    groupRoles.insert(g.ElementId);
  std::unordered_set<int> playing;
  for (const auto& r : m.Find<TLiteRoleResponsible>().List())
    if (groupRoles.contains(r.RoleId)) playing.insert(r.WorkerId);
  std::unordered_map<int, int> workerOfUser;
  for (const auto& w : m.Find<TLiteWorker>().Where(orm::Ne("WorkerUserId", -1)).Select({"WorkerUserId"}).List())
    workerOfUser[w.WorkerUserId] = w.Id;
  for (const auto& u : m.Find<TLiteUsersList>().Where(orm::Eq("UserType", 0)).OrderBy("Id").Select({"UserName"}).List()) {
    const auto w = workerOfUser.find(u.Id);
    if (w != workerOfUser.end() && posts[w->second] >= 2 && playing.contains(w->second)) return {u.UserName, w->second};
  }
  throw std::logic_error("the generated organisation has no user with posts and roles");
}

// The first user (by Id) linked to a worker whose documents module is at `documentsLevel`.
inline SyntheticUser PickLinkedUser(orm::TObjectManager& m, int documentsLevel) {
  std::unordered_set<int> atLevel;
  for (const auto& a : m.Find<TLiteUsersAccess>()
                           .Where(orm::Eq("ModuleID", 7) && orm::Eq("AccessId", documentsLevel))
                           .Select({"UserId"})
                           .List())
    atLevel.insert(a.UserId);
  for (const auto& w : m.Find<TLiteWorker>().Where(orm::Ne("WorkerUserId", -1)).OrderBy("WorkerUserId").List())
    if (atLevel.contains(w.WorkerUserId))
      if (const auto u = m.Find<TLiteUsersList>(w.WorkerUserId); u && u->UserType == 0) return {u->UserName, w.Id};
  throw std::logic_error("the generated organisation has no linked user at that documents level");
}

// Replaces the organisation of a page tests' portal folder (WritePortalFolder) by the generated one.
inline SyntheticUser WriteSyntheticOrganisation(const std::filesystem::path& root, const tools::SyntheticScale& scale) {
  SyntheticUser user;
  tools::WriteSqliteOrganisation(root / "org.sqlite", [&](orm::TObjectManager& m) {
    tools::FillSyntheticOrganisation(m, scale);
    user = PickWorkingUser(m);
  });
  return user;
}

inline tools::SyntheticScale ScaleOf(int workers, int functions, int documents) {
  tools::SyntheticScale s;
  s.Workers = workers;
  s.Functions = functions;
  s.Documents = documents;
  return s;
}

}  // namespace pages_test
