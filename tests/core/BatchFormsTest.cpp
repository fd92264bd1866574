// The per-load forms of the read services give the answers of the one-item forms, compared question by
// question on a generated organisation (SQLite).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "core/access/AccessRights.h"
#include "core/entities/Entities.h"
#include "core/lookups/NameLookups.h"
#include "core/metrics/MetricValues.h"
#include "core/metrics/TriggerSchedule.h"
#include "platform/datetime/Format.h"
#include "tests/core/ServicesFixture.h"
#include "tools/SyntheticOrganisation.h"

namespace {

class GeneratedOrganisation : public ::testing::Test {
 protected:
  // Runs once before all tests of the suite; every test then reads the same organisation through
  // the static file_. The seed and the date from Today() are fixed, so each run generates from the
  // same inputs.
  static void SetUpTestSuite() {
    file_ = services_test::TempFile("generated.sqlite");
    tools::SyntheticScale scale;
    scale.Workers = 400;
    scale.Functions = 600;
    scale.Documents = 300;
    scale.PhotoPercent = 0;
    scale.Seed = 7;
    scale.Today = Today();
    tools::WriteSqliteOrganisation(file_, [&](orm::TObjectManager& m) { tools::FillSyntheticOrganisation(m, scale); });
  }
  // A fixed date rather than the clock, so the generated data and the twenty-day period checked in
  // the metric test agree on what today is.
  static datetime::TDateTime Today() { return datetime::EncodeDate(2026, 12, 1); }

  // Each test opens its own connection to the file written once for the suite, so nothing one test
  // does through c_ stays open for the next.
  void SetUp() override { c_ = db::Connection::Open(tools::SqliteParams(file_, false)); }
  TSessionDatabase Session() { return TSessionDatabase(c_, "SQLite"); }
  orm::TObjectManager Manager() { return orm::TObjectManager(c_, "SQLite"); }

  // The module levels of a user as sign-in loads them: the last row of each module wins.
  TModuleAccessLevels LevelsOf(int user) {
    TModuleAccessLevels l;
    auto m = Manager();
    // Ordering by Id makes later rows overwrite earlier ones through the member pointer: rows of
    // one module with AccessId 1 and then 3 leave 3. Rows whose module has no level field are
    // skipped.
    for (const auto& r : m.Find<TLiteUsersAccess>().Where(orm::Eq("UserId", user)).OrderBy("Id").List())
      if (auto field = ModuleLevelField(r.ModuleID)) l.*field = r.AccessId;
    return l;
  }

  template <class E>
  std::vector<int> IdsOf() {
    auto m = Manager();
    std::vector<int> ids;
    for (const auto& e : m.Find<E>().Select({"Id"}).List()) ids.push_back(e.Id);
    return ids;
  }

  // Every item that has an access row of any user, every id up to 40, and one that exists nowhere.
  template <class E>
  std::vector<int> AccessItems(int E::*key) {
    auto m = Manager();
    // 424242 and -1 stand for items that have no rows at all. The set removes duplicates between
    // the access rows and 0..40, and returns the ids sorted.
    std::set<int> ids = {424242, -1};
    for (int i = 0; i <= 40; ++i) ids.insert(i);
    // key picks the item column of this access table, so one helper serves every access kind.
    for (const auto& r : m.Find<E>().List()) ids.insert(r.*key);
    return std::vector<int>(ids.begin(), ids.end());
  }

  static inline std::filesystem::path file_;
  db::Connection c_;
};

TEST_F(GeneratedOrganisation, AccessSnapshotAnswersAsTheOneItemForm) {
  // These ids feed the full-org, full-role and element checks, which are asked for every org
  // element, role and reference-element pair.
  const std::vector<int> orgIds = IdsOf<TLiteOrgTree>(), roleIds = IdsOf<TLiteRoles>();
  const std::vector<int> references = IdsOf<TLiteUserReferences>(), elements = IdsOf<TLiteUserElements>();
  struct Kind {
    TAccessKind kind;
    std::vector<int> items;
  };
  const std::vector<Kind> kinds = {
      {TAccessKind::Process, AccessItems(&TLiteProcessAccess::ProcessId)},
      {TAccessKind::Org, AccessItems(&TLiteOrgAccess::OrgElementId)},
      {TAccessKind::Template, AccessItems(&TLiteTemplateAccess::TemplateId)},
      {TAccessKind::Worker, AccessItems(&TLiteWorkerAccess::WorkerId)},
      {TAccessKind::Document, AccessItems(&TLiteDocumentAccess::DocumentId)},
      {TAccessKind::Subject, AccessItems(&TLiteSubjectAccess::SubjectId)},
      {TAccessKind::Soft, AccessItems(&TLiteSoftAccess::SoftId)},
      {TAccessKind::Resource, AccessItems(&TLiteResourcesAccess::ResourceId)},
      {TAccessKind::Competence, AccessItems(&TLiteCompetenceAccess::CompetenceID)},
      {TAccessKind::Profession, AccessItems(&TLiteProfessionAccess::ProfessionID)},
      {TAccessKind::PersonalQuality, AccessItems(&TLitePersonalQualityAccess::PersonalQualityID)},
      {TAccessKind::Info, AccessItems(&TLiteInfoAccess::InfoId)},
      {TAccessKind::Environment, AccessItems(&TLiteEnvironmentAccess::EnvironmentId)},
      {TAccessKind::ResponsibleGroup, AccessItems(&TLiteResponsibleGroupAccess::ResponsibleGroupId)},
      {TAccessKind::Interaction, AccessItems(&TLiteInteractionAccess::InteractionId)},
      {TAccessKind::Movement, AccessItems(&TLiteMovementAccess::MovementId)},
      {TAccessKind::OrgChart, AccessItems(&TLiteOrgChartAccess::OrgChartId)},
      {TAccessKind::Role, AccessItems(&TLiteRoleAccess::RoleId)},
  };
  auto m = Manager();
  const auto users = m.Find<TLiteUsersList>().Select({"UserType"}).OrderBy("Id").List();
  int compared = 0, withRows = 0;
  for (const auto& u : users) {
    // The stored levels, and every level 0 so that the rows decide everywhere.
    for (bool allZero : {false, true}) {
      // A value-initialised TModuleAccessLevels has every level at zero. The same user is then
      // compared once with the levels loaded from the database and once with those zero levels.
      const TAccessRights rights(Session(), {u.Id, u.UserType}, allZero ? TModuleAccessLevels{} : LevelsOf(u.Id));
      // The snapshot is built from the very rights object it is compared against, so both answer
      // with the same user and levels.
      TAccessSnapshot snapshot(rights);
      SCOPED_TRACE("user " + std::to_string(u.Id) + (allZero ? " at level 0" : ""));
      for (const Kind& k : kinds)
        for (int item : k.items) {
          const int single = rights.GetAccess(k.kind, item);
          ASSERT_EQ(snapshot.GetAccess(k.kind, item), single) << static_cast<int>(k.kind) << " item " << item;
          // Counts only answers other than -1 in the all-zero pass; the bool adds 0 or 1.
          withRows += single != -1 && allZero;
          ++compared;
        }
      for (int id : orgIds) ASSERT_EQ(snapshot.GetFullOrgAccess(id), rights.GetFullOrgAccess(id)) << id;
      for (int id : roleIds) ASSERT_EQ(snapshot.GetFullRoleAccess(id), rights.GetFullRoleAccess(id)) << id;
      // Every reference is paired with every element, so the cost grows as their product.
      for (int ref : references)
        for (int e : elements) ASSERT_EQ(snapshot.GetElementAccess(e, ref), rights.GetElementAccess(e, ref));
    }
  }
  // Without enough answers other than -1, the snapshot could pass by only matching that one
  // answer.
  EXPECT_GT(withRows, 100) << "the organisation has item rows to compare";
  EXPECT_GT(compared, 10000);
}

TEST_F(GeneratedOrganisation, OrgTreeAndWorkerSummariesAnswerAsTheOneItemForm) {
  const TNameLookups single(Session());
  const std::vector<int> workers = IdsOf<TLiteWorker>();
  // Half of the workers in the load; the others are asked too and answered by single reads.
  const std::vector<int> loaded(workers.begin(), workers.begin() + static_cast<long>(workers.size() / 2));
  const TWorkerSummaries batch(single, loaded);
  for (int w : workers) {
    SCOPED_TRACE(w);
    ASSERT_EQ(batch.GetWorkerFirtsPostName(w), single.GetWorkerFirtsPostName(w));
    ASSERT_EQ(batch.GetWorkerPostsNames(w), single.GetWorkerPostsNames(w));
    ASSERT_EQ(batch.GetWorkerRolesNames(w), single.GetWorkerRolesNames(w));
    ASSERT_EQ(batch.GetWorkerSubdivisionNames(w), single.GetWorkerSubdivisionNames(w));
    ASSERT_EQ(batch.GetWorkerCompanyNames(w), single.GetWorkerCompanyNames(w));
  }
  // The org tree is taken from the batch, so it is checked against the same single-read lookups.
  const TOrgTreeSnapshot& tree = batch.OrgTree();
  std::vector<int> elements = IdsOf<TLiteOrgTree>();
  // An id with no tree element checks that both forms agree on a missing element.
  elements.push_back(424242);
  for (int e : elements) {
    SCOPED_TRACE(e);
    ASSERT_EQ(tree.GetOrgNameByID(e), single.GetOrgNameByID(e));
    ASSERT_EQ(tree.GetPostSubdivisionId(e), single.GetPostSubdivisionId(e));
    ASSERT_EQ(tree.GetPostOrSubdivisionCompanyId(e), single.GetPostOrSubdivisionCompanyId(e));
    ASSERT_EQ(tree.GetPostSubdivisionName(e), single.GetPostSubdivisionName(e));
    ASSERT_EQ(tree.GetPostOrSubdivisionCompanyName(e), single.GetPostOrSubdivisionCompanyName(e));
    // Two workers, the first and the one a third of the way in, are asked about every element;
    // this needs at least one worker.
    for (int w : {workers.front(), workers[workers.size() / 3]})
      ASSERT_EQ(batch.IsWorkerInSubdivision(w, e), single.IsWorkerInSubdivision(w, e));
  }
}

TEST_F(GeneratedOrganisation, NameSnapshotsAnswerAsEachLookup) {
  const TNameLookups single(Session());
  std::vector<int> ids;
  for (int id = 1; id <= 300; ++id) ids.push_back(id);
  int named = 0;
  // Walks every kind from value 0 up to Element, so the kinds must have consecutive integer
  // values.
  for (int k = 0; k <= static_cast<int>(TNameKind::Element); ++k) {
    const auto kind = static_cast<TNameKind>(k);
    const TNameSnapshot names(single, kind, ids);
    for (int id : ids) {
      const std::string name = NameByKind(single, kind, id);
      ASSERT_EQ(names.Name(id), name) << "kind " << k << " id " << id;
      // Counts the non-empty names so that the check below can tell that not every lookup returned
      // an empty string.
      named += !name.empty();
    }
  }
  EXPECT_GT(named, 1000);
}

TEST_F(GeneratedOrganisation, ValuesOfAPeriodGiveTheOneSlotDueList) {
  const TMetricValues single(Session());
  const auto formats = datetime::DefaultFormatSettings();
  auto m = Manager();
  // Ordering by Id keeps each user's triggers in that order once copy_if picks them out.
  const auto triggers = m.Find<TLiteUserFieldMetricTrigger>().OrderBy("Id").List();
  std::set<int> users;
  for (const auto& t : triggers) users.insert(t.UserId);
  // The period runs from twenty days before the fixed date up to that date.
  const datetime::TDateTime from = datetime::IncDay(Today(), -20), to = Today();
  std::size_t rows = 0, filled = 0;
  for (int user : users) {
    std::vector<TLiteUserFieldMetricTrigger> mine;
    std::copy_if(triggers.begin(), triggers.end(), std::back_inserter(mine),
                 [&](const auto& t) { return t.UserId == user; });
    // The period values are loaded once for this user's triggers and dates. The same list is then
    // built from them and from the one-item reads, and the two must be equal.
    const TPeriodValues period(single, mine, from, to);
    const auto expected = BuildDueSlotList(mine, user, from, to, false, single, formats);
    ASSERT_EQ(BuildDueSlotList(mine, user, from, to, false, period, formats), expected) << "user " << user;
    rows += expected.size();
    // Filled is added as 0 or 1, counting the slots that have a stored value.
    for (const auto& r : expected) filled += r.Filled;
  }
  EXPECT_GT(rows, 100u);
  EXPECT_GT(filled, 50u) << "the organisation has stored values in the period";
}

}  // namespace
