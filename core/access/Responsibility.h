#pragma once
// The responsibility resolution: what a worker holds, plays and does in the processes, worked out from the
// posts the worker holds, the roles the worker plays and the responsible groups those belong to, through the link
// tables of the process diagrams. The functions tab and the documents tab read it once per load.
//
// The link tables name functions and blocks by their FunctionID and BlockID texts, matched whole and across all
// processes (no process Id is compared). Where a link is looked up (a group block's BlockID against the group
// links, a post's or role's link rows) the database compares, with its own collation; membership in the two
// sets below and their repeats are compared here, exactly (letter case counts). Null texts take no part; an
// empty text is a value.
#include <string>
#include <unordered_set>
#include <vector>

#include "core/session/SessionDatabase.h"

// Responsible codes of categories and processes (integers) and of function blocks' ControllerType (as text).
enum class TResponsibleType { Post = 0, Role = 1, Group = 3 };

struct TResponsibility {
  // Org element Ids of the posts held (TLiteWorkerStaff rows with WorkerStatus 0 in Id order, through their
  // TLiteStaff rows; a staff row without one is skipped), repeats kept.
  std::vector<int> Posts;
  // RoleId of the worker's TLiteRoleResponsible rows, in Id order.
  std::vector<int> Roles;
  // The responsible groups having a held post (member type 0) or a role (type 1) as member, each once, in the
  // order met: the posts' groups first, in post order, then the roles'.
  std::vector<int> Groups;
  // FunctionID texts of the functions executed (post, role and group links) and controlled (blocks whose
  // ControllerType and ControllerID name a held post, a role or a group met).
  std::unordered_set<std::string> Executed, Controlled;

  bool Executes(const std::string& FunctionID) const { return Executed.contains(FunctionID); }
  bool Controls(const std::string& FunctionID) const { return Controlled.contains(FunctionID); }
  // The worker is responsible for an item whose responsible pair is (ResponsibleId, Type): a held post (type 0),
  // a role (1) or a group met (3). Any other type matches nothing.
  bool IsResponsible(int ResponsibleId, int Type) const;
};

// The rows stored under `WorkerId`, read as they stand (also for -1): the org element Ids of the posts held
// (TLiteWorkerStaff rows with WorkerStatus 0 in Id order, through their TLiteStaff rows; two statements), and
// the RoleId of the TLiteRoleResponsible rows in Id order (one statement).
std::vector<int> ReadHeldPosts(const TSessionDatabase& database, int WorkerId);
std::vector<int> ReadRolesPlayed(const TSessionDatabase& database, int WorkerId);

// Resolves worker `WorkerId`; -1 (no worker) gives an empty result without reading. The number of statements
// is fixed (nine) whatever the worker holds; a database error comes as db::DbError.
TResponsibility ResolveResponsibility(const TSessionDatabase& database, int WorkerId);

// The same from posts and roles already read (kept as given, repeats and all): the groups and the two function
// sets; six statements whatever they hold.
TResponsibility ResolveResponsibility(const TSessionDatabase& database, std::vector<int> Posts, std::vector<int> Roles);
