/*
 * Access cases run on the shared fixture organisation with whichever provider a test program
 * instantiates ServicesAccess with. A table of member pointers ties each per-item access function
 * to the module level field it reads and to its snapshot twin, so one loop checks every function
 * the same way. Each case builds a TAccessRights from a user and module levels, then checks that a
 * TAccessSnapshot built from it gives the same answers. A QueryCounter checks how many statements
 * the calls send.
 */
#pragma once
// Access rights on the fixture organisation: the fold over the module levels with and without item rows for
// every function of the family, inheritance through the org tree and the role tree, user references; every
// answer also from the per-load snapshot.
#include "core/access/AccessRights.h"
#include "tests/core/ServicesFixture.h"

using ServicesAccess = ServicesCase;

namespace services_test {

// One row per access function: its name for trace messages, the module level field it reads, and
// the same-named member on TAccessRights (const) and on TAccessSnapshot.
struct AccessFunction {
  const char* name;
  int TModuleAccessLevels::*level;
  int (TAccessRights::*single)(int) const;
  int (TAccessSnapshot::*snapshot)(int);
};

// The macro turns fn into the trace name and takes that same member name from both classes, so the
// two classes must keep matching names.
#define KR_ACCESS_FUNCTION(fn, lvl) {#fn, &TModuleAccessLevels::lvl, &TAccessRights::fn, &TAccessSnapshot::fn}
inline const AccessFunction kAccessFunctions[] = {
    KR_ACCESS_FUNCTION(GetProcessAccess, ProcessesAccess),
    KR_ACCESS_FUNCTION(GetOrgAccess, OrgStructureAccess),
    KR_ACCESS_FUNCTION(GetTemplateAccess, ReportsAccess),
    KR_ACCESS_FUNCTION(GetWorkerAccess, WorkersAccess),
    KR_ACCESS_FUNCTION(GetDocAccess, DocumentsAccess),
    KR_ACCESS_FUNCTION(GetSubjectAccess, SubjectsAccess),
    KR_ACCESS_FUNCTION(GetSoftAccess, SoftDBAccess),
    KR_ACCESS_FUNCTION(GetResourceAccess, ResourcesAccess),
    KR_ACCESS_FUNCTION(GetCompetenceAccess, CompetenciesAccess),
    KR_ACCESS_FUNCTION(GetProfessionAccess, ProfessionsAccess),
    KR_ACCESS_FUNCTION(GetPersonalQualityAccess, PersonalQualitiesAccess),
    KR_ACCESS_FUNCTION(GetInfoAccess, InfoAccess),
    KR_ACCESS_FUNCTION(GetEnvironmentAccess, EnvironmentsAccess),
    KR_ACCESS_FUNCTION(GetResponsibleGroupAccess, ResponsibleGroupsAccess),
    KR_ACCESS_FUNCTION(GetInteractionAccess, InteractionsAccess),
    KR_ACCESS_FUNCTION(GetMovementAccess, MovementsAccess),
    KR_ACCESS_FUNCTION(GetOrgChartAccess, OrgChartsAccess),
};
#undef KR_ACCESS_FUNCTION

// Every module at 1 (no access) but the one asked for, so a function reading the wrong level shows.
inline TModuleAccessLevels OnlyLevel(int TModuleAccessLevels::*level, int value) {
  // ModuleLevelField maps modules 1 to 29 to fields and gives nullptr for 0 and 30. Setting all 29
  // to 1 therefore closes every module before the chosen one is opened.
  TModuleAccessLevels l;
  for (int module = 1; module <= 29; ++module) l.*ModuleLevelField(module) = 1;
  l.*level = value;
  return l;
}

}  // namespace services_test

// At level 0 the item rows decide. Item 1010 gives 0 from Ulla's own rows and never the other
// user's 2, while 1011 and 1012 give -1 because Ulla has no row there. Every other level ignores
// rows and folds 4→2, 3→1, 2→0, and 1, 5 or -1 to -1.
TEST_P(ServicesAccess, TheFoldOverModuleLevelsAndItemRows) {
  using namespace services_test;
  const auto& o = Org();
  // Item 1010: another user's row, then the user's rows 1 and 0; 1011: another user's row only; 1012: none.
  const struct {
    int level, item10, item11, item12;
  } levels[] = {{4, 2, 2, 2}, {3, 1, 1, 1}, {2, 0, 0, 0},     {1, -1, -1, -1},
                {0, 0, -1, -1}, {5, -1, -1, -1}, {-1, -1, -1, -1}};
  // Every function is checked at every level, and each pair builds its own rights and snapshot.
  for (const auto& f : kAccessFunctions)
    for (const auto& c : levels) {
      SCOPED_TRACE(std::string(f.name) + " at level " + std::to_string(c.level));
      // The pair is the user id and user type, so this is Ulla as an ordinary type 0 user whose
      // AccessRows entries apply.
      const TAccessRights rights(Db().Session(), {o.Ulla, 0}, OnlyLevel(f.level, c.level));
      TAccessSnapshot snapshot(rights);
      const int items[] = {1010, 1011, 1012}, expected[] = {c.item10, c.item11, c.item12};
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((rights.*f.single)(items[i]), expected[i]) << "item " << items[i];
        EXPECT_EQ((snapshot.*f.snapshot)(items[i]), expected[i]) << "item " << items[i] << ", snapshot";
      }
    }
}

// Only level 0 lets rows decide. At any other level the process, org and role lookups, inherited
// or not, must answer from the level alone and send no statement.
TEST_P(ServicesAccess, LevelsOtherThanZeroReadNothing) {
  const auto& o = Org();
  for (int level : {4, 3, 2, 1, 5, -1}) {
    TModuleAccessLevels l;
    l.OrgStructureAccess = l.RolesAccess = l.ProcessesAccess = level;
    const TAccessRights rights(Db().Session(), {o.Ulla, 0}, l);
    TAccessSnapshot snapshot(rights);
    QueryCounter q(Db().Connection);
    rights.GetProcessAccess(1010);
    rights.GetFullOrgAccess(o.JuniorClerk);
    rights.GetFullRoleAccess(o.Lead);
    snapshot.GetFullOrgAccess(o.JuniorClerk);
    snapshot.GetFullRoleAccess(o.Lead);
    EXPECT_EQ(q.Count(), 0) << "level " << level;
    // The inherited org lookup folds the org level like the item lookups: 3→1, 4→2, 2→0, anything
    // else -1. Junior clerk's ancestors' rows are never consulted.
    EXPECT_EQ(rights.GetFullOrgAccess(o.JuniorClerk), level == 3 ? 1 : level == 4 ? 2 : level == 2 ? 0 : -1);
  }
}

// The nearest ancestor with a row of the user decides, and a row of -1 counts as none, so Clerk's
// -1 passes the walk on to Company's 1. A cycle gives -1 unless it meets a row, and a user id of
// -1 gives -1.
TEST_P(ServicesAccess, InheritanceFromTheNearestAncestorWithARow) {
  const auto& o = Org();
  TModuleAccessLevels l;  // all 0: the rows decide
  const TAccessRights ulla(Db().Session(), {o.Ulla, 0}, l);
  const TAccessRights ivan(Db().Session(), {o.Ivan, 0}, l);
  const TAccessRights nobody(Db().Session(), {-1, -1}, l);  // not signed in
  const struct {
    const char* what;
    const TAccessRights& rights;
    bool role;
    int item, expected;
  } cases[] = {
      {"Clerk's row -1 counts as none: Sales has none, Company 1", ulla, false, o.Clerk, 1},
      {"three levels up to Company", ulla, false, o.JuniorClerk, 1},
      {"Stock's own row", ulla, false, o.Keeper, 2},
      {"a post right under the company", ulla, false, o.Director, 1},
      {"no row up to the top", ulla, false, o.Top, -1},
      {"the item's own row", ivan, false, o.Top, 2},
      {"a cycle with no row of the user", ulla, false, o.LoopA, -1},
      {"a cycle that meets a row", ivan, false, o.LoopA, 1},
      {"an element that does not exist", ulla, false, 424242, -1},
      {"not signed in", nobody, false, o.JuniorClerk, -1},
      {"the role group's row, two levels up", ulla, true, o.Lead, 2},
      {"the group itself", ulla, true, o.Managers, 2},
      {"a role cycle without a row of the user", ulla, true, o.CycleA, -1},
      {"a role cycle that meets a row", ivan, true, o.CycleA, 1},
      {"a role that does not exist", ulla, true, 424242, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The snapshot must match the direct lookup case by case, including for missing ids and
    // cycles.
    TAccessSnapshot snapshot(c.rights);
    EXPECT_EQ(c.role ? c.rights.GetFullRoleAccess(c.item) : c.rights.GetFullOrgAccess(c.item), c.expected);
    EXPECT_EQ(c.role ? snapshot.GetFullRoleAccess(c.item) : snapshot.GetFullOrgAccess(c.item), c.expected);
  }
  // GetOrgAccess does not inherit.
  EXPECT_EQ(ulla.GetOrgAccess(o.JuniorClerk), -1);
  // Even on Clerk, whose own row is -1, the plain lookup stops at that row instead of climbing to
  // Company's 1.
  EXPECT_EQ(ulla.GetOrgAccess(o.Clerk), -1);
}

// Element access follows the reference row when the user has one: 3 gives 1 and 2 gives 0. Without
// a reference row, the reference reads 0 and the element falls to its own rows, or -1 if there are
// none. The administrator reads 4 and 2 with no rows at all.
TEST_P(ServicesAccess, UserReferencesAndTheirElements) {
  const auto& o = Org();
  const TModuleAccessLevels l;
  const struct {
    const char* who;
    TAccessUser user;
    int reference, element, referenceAccess, elementAccess;
  } cases[] = {
      {"the administrator", {o.Admin, 1}, o.RefOne, o.ElemOne, 4, 2},
      {"rows 3 then 2: the first counts", {o.Ulla, 0}, o.RefOne, o.ElemOne, 3, 1},
      {"a reference row 2: 0 for every element", {o.Ivan, 0}, o.RefTwo, o.ElemTwo, 2, 0},
      {"no reference row, an element row 1", {o.Ivan, 0}, o.RefOne, o.ElemOne, 0, 1},
      {"no rows at all", {o.Ivan, 0}, o.RefOne, o.ElemTwo, 0, -1},
      // A user type other than 0 and 1 reads no reference rows, and so falls to the element rows.
      {"user type 2", {o.Petra, 2}, o.RefOne, o.ElemTwo, 0, 1},
      {"not signed in", {-1, -1}, o.RefOne, o.ElemOne, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    const TAccessRights rights(Db().Session(), c.user, l);
    TAccessSnapshot snapshot(rights);
    EXPECT_EQ(rights.GetReferenceAccess(c.reference), c.referenceAccess);
    EXPECT_EQ(rights.GetElementAccess(c.element, c.reference), c.elementAccess);
    EXPECT_EQ(snapshot.GetReferenceAccess(c.reference), c.referenceAccess);
    EXPECT_EQ(snapshot.GetElementAccess(c.element, c.reference), c.elementAccess);
  }
}

// One snapshot answering 100 calls over 50 ids costs three statements: each kind of rows and the
// org tree are read once, however many ids follow.
TEST_P(ServicesAccess, ASnapshotReadsEachKindOnce) {
  const auto& o = Org();
  const TAccessRights rights(Db().Session(), {o.Ulla, 0}, TModuleAccessLevels{});
  QueryCounter q(Db().Connection);
  TAccessSnapshot snapshot(rights);
  for (int id = 0; id < 50; ++id) {
    snapshot.GetProcessAccess(id);
    snapshot.GetFullOrgAccess(id);
  }
  EXPECT_EQ(q.Count(), 3) << "process rows, org rows, the org tree";
}
