#pragma once
// What a worker is assigned to: the posts held, the subdivisions of those posts (as head or member) and the roles
// played, in the order the assignments list shows them.
#include <string>
#include <vector>

#include "core/session/SessionDatabase.h"

struct TAssignment {
  enum class TKind { Post, Head, Member, Role };
  TKind Kind = TKind::Post;
  int Id = 0;        // the org element's Id (post, subdivision) or the role's
  std::string Name;  // GetOrgNameByID / GetRoleNameByID of Id (empty for a missing element or a role group)
};

// Reads the rows whose WorkerId is `WorkerId`, also when it is -1. Posts: every TLiteWorkerStaff row with
// WorkerStatus 0 in Id order whose TLiteStaff row exists (a post held twice is listed twice). Subdivisions: the
// ElementSubdivisionID of each listed post's org element (a missing element adds none), repeats removed keeping
// the last, -1 dropped; head when a held post is a post (ElementType 0) placed directly under it. Roles: the
// TLiteRoleResponsible rows in Id order. Seven statements whatever the worker holds; database errors as db::DbError.
std::vector<TAssignment> ReadAssignments(const TSessionDatabase& database, int WorkerId);
