/*
 * Reads users and their access rows through a fresh object manager on each call. Each query orders
 * by Id, after UserName for the list, so the result does not depend on the database's row order.
 */
#include "core/session/UserAccounts.h"

#include "platform/orm/ObjectManager.h"

std::vector<std::string> ListUserNames(const TSessionDatabase& db) {
  auto m = db.Manager();
  std::vector<std::string> names;
  for (const auto& u : m.Find<TLiteUsersList>().Select({"UserName"}).OrderBy("UserName").OrderBy("Id").List())
    names.push_back(u.UserName);
  return names;
}

std::optional<TLiteUsersList> FindUserByName(const TSessionDatabase& db, const std::string& name) {
  auto m = db.Manager();
  // The Where clause may match without regard to letter case under the database's collation, so
  // the exact comparison keeps only an exact-case match, taking the first by Id.
  for (auto& u : m.Find<TLiteUsersList>().Where(orm::Eq("UserName", name)).OrderBy("Id").List())
    if (u.UserName == name) return std::move(u);
  return std::nullopt;
}

TModuleAccessLevels LoadModuleLevels(const TSessionDatabase& db, int userId, TModuleAccessLevels levels) {
  auto m = db.Manager();
  for (const auto& row : m.Find<TLiteUsersAccess>().Where(orm::Eq("UserId", userId)).OrderBy("Id").List())
    if (auto field = ModuleLevelField(row.ModuleID)) levels.*field = row.AccessId;
  return levels;
}

TModuleAccessLevels AdministratorLevels() {
  TModuleAccessLevels levels;
  for (int module = 1; module <= 29; ++module) {
    // Modules 1 to 13 plus 22, 24, 25, 27 and 28 are the 18 set to 4; the remaining 11 get 1.
    const bool full = module <= 13 || module == 22 || module == 24 || module == 25 || module == 27 || module == 28;
    levels.*ModuleLevelField(module) = full ? 4 : 1;
  }
  return levels;
}
