/*
 * Parameterized cases over the ServicesCase fixture: each runs once per parameter that
 * ServicesLookups is instantiated with, using the organisation from Org() and the session from
 * Db(). Every test builds a TNameLookups on that session and checks names, Ids and joined worker
 * summaries. The same questions then go to the batch forms TOrgTreeSnapshot, TWorkerSummaries and
 * TNameSnapshot, which must give identical answers. Id 424242 is passed where the missing-row
 * answer, an empty text or -1, is expected. QueryCounter on the fixture connection counts
 * statements, so two cases also pin how many reads a walk or a snapshot makes.
 */
#pragma once
// Name lookups, worker summaries and org-tree walks on the fixture organisation; each case also asks the
// per-load forms (TOrgTreeSnapshot, TWorkerSummaries) and expects the same answer.
#include <functional>

#include "core/lookups/NameLookups.h"
#include "tests/core/ServicesFixture.h"

using ServicesLookups = ServicesCase;

// Managers is a role group, and GetRoleNameByID answers "" for it. The list then runs every lookup
// with 424242, and each must return an empty text.
TEST_P(ServicesLookups, NamesByIdAndTheEmptyTextForAMissingRow) {
  const auto& o = Org();
  TNameLookups n(Db().Session());
  EXPECT_EQ(n.GetOrgNameByID(o.Sales), "Sales");
  EXPECT_EQ(n.GetUserNameByID(o.Ivan), "Ivan");
  EXPECT_EQ(n.GetWorkerNameByID(o.Boris), "Boris");
  EXPECT_EQ(n.GetProcessNameByID(o.Beta), "Beta");
  EXPECT_EQ(n.GetElementNameById(o.ElemTwo), "Van");
  EXPECT_EQ(n.GetRoleNameByID(o.Manager), "Manager");
  EXPECT_EQ(n.GetRoleNameByID(o.Managers), "") << "a role group has no name here";
  for (const auto& lookup : std::vector<std::function<std::string(int)>>{
           [&](int id) { return n.GetOrgNameByID(id); }, [&](int id) { return n.GetUserNameByID(id); },
           [&](int id) { return n.GetWorkerNameByID(id); }, [&](int id) { return n.GetDocNameByID(id); },
           [&](int id) { return n.GetSubjectNameByID(id); }, [&](int id) { return n.GetSoftNameByID(id); },
           [&](int id) { return n.GetResourceNameByID(id); }, [&](int id) { return n.GetRoleNameByID(id); },
           [&](int id) { return n.GetProcessNameByID(id); }, [&](int id) { return n.GetCompetenceNameByID(id); },
           [&](int id) { return n.GetInfoNameByID(id); },
           [&](int id) { return n.GetExternalEnvironmentNameByID(id); },
           [&](int id) { return n.GetResponsibleGroupNameByID(id); },
           [&](int id) { return n.GetInteractionNameByID(id); }, [&](int id) { return n.GetMovementNameByID(id); },
           [&](int id) { return n.GetOrgChartNameByID(id); }, [&](int id) { return n.GetProfessionNameByID(id); },
           [&](int id) { return n.GetPersonalQualityNameByID(id); },
           [&](int id) { return n.GetElementNameById(id); }, [&](int id) { return n.GetPostSubdivisionName(id); },
           [&](int id) { return n.GetPostOrSubdivisionCompanyName(id); }})
    EXPECT_EQ(lookup(424242), "");
}

// Subdivision and company names are asked of both TNameLookups and a tree snapshot. An element
// with no subdivision or company above it gets "", as does a missing element.
TEST_P(ServicesLookups, StoredSubdivisionAndCompanyNamesAndProcessLookups) {
  const auto& o = Org();
  TNameLookups n(Db().Session());
  TOrgTreeSnapshot tree(Db().Session());
  const struct {
    int element;
    std::string subdivision, company;
  } cases[] = {{o.Clerk, "Sales", "Company"},   {o.Courier, "Sales east", "Company"}, {o.Director, "", "Company"},
               {o.Top, "", ""},                 {o.Company, "", ""},                  {424242, "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(n.GetPostSubdivisionName(c.element), c.subdivision);
    EXPECT_EQ(n.GetPostOrSubdivisionCompanyName(c.element), c.company);
    EXPECT_EQ(tree.GetPostSubdivisionName(c.element), c.subdivision);
    EXPECT_EQ(tree.GetPostOrSubdivisionCompanyName(c.element), c.company);
  }
  // A process with no row gives -1, not 0.
  EXPECT_EQ(n.GetProcessCategoryId(o.Alpha), 5);
  EXPECT_EQ(n.GetProcessCategoryId(424242), -1);
  // GetFunctionOrderId gives a position among the process's blocks taken in name order. When two
  // blocks match, the later one counts. An empty text matches no block, not even one without a
  // FunctionID. The result is -1 when nothing matches, as for Gamma.
  EXPECT_EQ(n.GetFunctionOrderId(o.Alpha, "wanted"), 2) << "blocks in name order A, B, C";
  EXPECT_EQ(n.GetFunctionOrderId(o.Beta, "twice"), 1) << "the last of two matching blocks";
  EXPECT_EQ(n.GetFunctionOrderId(o.Alpha, "nobody"), -1);
  EXPECT_EQ(n.GetFunctionOrderId(o.Alpha, ""), -1) << "a block without FunctionID matches nothing";
  EXPECT_EQ(n.GetFunctionOrderId(o.Gamma, "wanted"), -1);
}

// TWorkerSummaries is built once for the four workers. Each summary joins pieces with "; " and
// ends with ";". An empty piece still takes its place, as in Anna's roles "Manager; ;". Clara has
// no posts, so every summary is empty. 424242 lies outside the batch and must still get empty
// answers.
TEST_P(ServicesLookups, WorkerSummariesJoinPiecesAsTheGridsShowThem) {
  const auto& o = Org();
  TNameLookups n(Db().Session());
  const std::vector<int> workers = {o.Anna, o.Boris, o.Clara, o.Dora};
  TWorkerSummaries batch(n, workers);
  const struct {
    int worker;
    std::string first, posts, roles, subdivisions, companies;
  } cases[] = {
      {o.Anna, "Clerk", "Clerk; Driver;", "Manager; ;", "Sales;", "Company;"},
      // only a repeat of the single first piece is left out
      {o.Boris, "Clerk", "Clerk; Keeper; Driver;", "", "Sales; Stock; Sales;", "Company;"},
      {o.Clara, "", "", "", "", ""},
      // a missing staff row is passed over; a post whose element is missing adds an empty name
      {o.Dora, "Driver", "; Driver;", "", "Sales;", "Company;"},
      {424242, "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.worker);
    EXPECT_EQ(n.GetWorkerFirtsPostName(c.worker), c.first);
    EXPECT_EQ(n.GetWorkerPostsNames(c.worker), c.posts);
    EXPECT_EQ(n.GetWorkerRolesNames(c.worker), c.roles);
    EXPECT_EQ(n.GetWorkerSubdivisionNames(c.worker), c.subdivisions);
    EXPECT_EQ(n.GetWorkerCompanyNames(c.worker), c.companies);
    EXPECT_EQ(batch.GetWorkerFirtsPostName(c.worker), c.first);
    EXPECT_EQ(batch.GetWorkerPostsNames(c.worker), c.posts);
    EXPECT_EQ(batch.GetWorkerRolesNames(c.worker), c.roles);
    EXPECT_EQ(batch.GetWorkerSubdivisionNames(c.worker), c.subdivisions);
    EXPECT_EQ(batch.GetWorkerCompanyNames(c.worker), c.companies);
  }
  using InSubdivision = std::function<bool(int, int)>;
  // Both forms must agree; a subdivision Id of -1 never matches.
  for (const InSubdivision& in : {InSubdivision([&](int w, int sub) { return n.IsWorkerInSubdivision(w, sub); }),
                                  InSubdivision([&](int w, int sub) { return batch.IsWorkerInSubdivision(w, sub); })}) {
    EXPECT_TRUE(in(o.Anna, o.Sales));
    EXPECT_FALSE(in(o.Anna, o.Stock)) << "Keeper is not a current post of Anna";
    EXPECT_TRUE(in(o.Boris, o.Stock));
    EXPECT_FALSE(in(o.Clara, o.Sales));
    EXPECT_FALSE(in(o.Clara, -1));
  }
}

// Walks up the parents to the nearest subdivision and the nearest company, with -1 where none is
// found. LoopA and LoopB point at each other, and the walk must stop with -1 instead of going
// round forever.
TEST_P(ServicesLookups, WalksUpTheTreeStopOnACycle) {
  const auto& o = Org();
  TNameLookups n(Db().Session());
  TOrgTreeSnapshot tree(Db().Session());
  const struct {
    int element, subdivision, company;
  } cases[] = {
      {o.Sales, o.Sales, o.Company},       // a subdivision is its own
      {o.JuniorClerk, o.Sales, o.Company}, // a post under a post under a subdivision
      {o.Courier, o.SalesEast, o.Company}, // two subdivisions below the company
      {o.Director, -1, o.Company},         // a post right under the company
      {o.Company, -1, o.Company},
      {o.Top, o.Top, -1},                  // a subdivision with no company above
      {o.LoopA, -1, -1},                   // a damaged tree
      {o.LoopB, -1, -1},
      {424242, -1, -1},
      {-1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(n.GetPostSubdivisionId(c.element), c.subdivision);
    EXPECT_EQ(n.GetPostOrSubdivisionCompanyId(c.element), c.company);
    EXPECT_EQ(tree.GetPostSubdivisionId(c.element), c.subdivision);
    EXPECT_EQ(tree.GetPostOrSubdivisionCompanyId(c.element), c.company);
  }
}

// GetPostOrSubdivisionCompanyId reads one row per level, so the chain from JuniorClerk takes 4
// statements. The snapshot then adds exactly one statement for four walks, including one into the
// cycle.
TEST_P(ServicesLookups, AWalkReadsOneRowPerLevel) {
  const auto& o = Org();
  TNameLookups n(Db().Session());
  QueryCounter q(Db().Connection);
  EXPECT_EQ(n.GetPostOrSubdivisionCompanyId(o.JuniorClerk), o.Company);
  EXPECT_EQ(q.Count(), 4);  // Junior clerk, Clerk, Sales, Company
  TOrgTreeSnapshot tree(Db().Session());
  for (int id : {o.Clerk, o.Courier, o.Keeper, o.LoopA}) tree.GetPostOrSubdivisionCompanyId(id);
  EXPECT_EQ(q.Count(), 5) << "the snapshot reads the tree once";
}

// For each TNameKind from 0 through Element, a snapshot over the Id list makes exactly one query.
// For every Id it must return what NameByKind returns, and o.Lead must match too although it was
// outside the read. The last two lines pin the role kind: the group gets "" and the role gets its
// name.
TEST_P(ServicesLookups, ANameSnapshotAnswersAsEachLookup) {
  const auto& o = Org();
  TNameLookups n(Db().Session());
  const std::vector<int> ids = {o.Company, o.Sales, o.Managers, o.Manager, o.Ulla, o.Anna, o.Alpha, o.ElemOne,
                                o.ElemTwo, 1, 2, 3, 424242};
  for (int k = 0; k <= static_cast<int>(TNameKind::Element); ++k) {
    const auto kind = static_cast<TNameKind>(k);
    SCOPED_TRACE(k);
    QueryCounter q(Db().Connection);
    TNameSnapshot names(n, kind, ids);
    EXPECT_EQ(q.Count(), 1);
    for (int id : ids) EXPECT_EQ(names.Name(id), NameByKind(n, kind, id)) << id;
    EXPECT_EQ(names.Name(o.Lead), NameByKind(n, kind, o.Lead)) << "an Id outside the read";
  }
  EXPECT_EQ(TNameSnapshot(n, TNameKind::Role, ids).Name(o.Managers), "");
  EXPECT_EQ(TNameSnapshot(n, TNameKind::Role, ids).Name(o.Manager), "Manager");
}
