#pragma once
// What sign-in reads of the users: the names for the login list, a user by name, and the user's module levels.
#include <optional>
#include <string>
#include <vector>

#include "core/access/AccessRights.h"
#include "core/entities/OrgEntities.h"
#include "core/session/SessionDatabase.h"

// Every user's UserName, ordered by UserName.
std::vector<std::string> ListUserNames(const TSessionDatabase& db);
// The first user (by Id) whose UserName is exactly `name` (letter case counts, whatever the database's
// collation); nullopt when there is none.
std::optional<TLiteUsersList> FindUserByName(const TSessionDatabase& db, const std::string& name);
// The 29 module levels from the user's TLiteUsersAccess rows: the last row (by Id) of each ModuleID decides; a
// module without rows keeps its level in `levels`. Rows of other module numbers are ignored.
TModuleAccessLevels LoadModuleLevels(const TSessionDatabase& db, int userId, TModuleAccessLevels levels);
// The administrator's levels: 4 for the 18 modules that the access functions read, 1 for the 11 others.
TModuleAccessLevels AdministratorLevels();
