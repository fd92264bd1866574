// Every query of the functions tab and the documents tab that selects rows finds them through an index, also for a
// worker whose posts, roles or groups are none (an empty list must not turn an OR into a scan of the table), on
// SQLite and on the PostgreSQL test server (its planner told to avoid sequential scans, so that a scan in the plan
// means no index could serve the condition).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ownwork/OwnWorkTrees.h"
#include "platform/db/TestServers.h"
#include "tests/support/DocumentOrganisation.h"
#include "tests/support/TempFolder.h"
#include "tools/OrganisationDatabase.h"

using namespace org_test;

namespace {

class OwnWorkPlans : public testing::TestWithParam<db::Provider> {
 protected:
  void SetUp() override {
    if (GetParam() == db::Provider::SQLite) {
      c_ = db::Connection::Open(tools::SqliteParams(folder_ / "org.sqlite", true));
    } else {
      auto params = db::TestScratchDatabase(GetParam(), "kr_own_work_plans_test");
      if (!params) {
        if (db::TestServersRequired()) FAIL() << "the " << db::ProviderName(GetParam()) << " test server is not running";
        GTEST_SKIP() << "no " << db::ProviderName(GetParam()) << " test server";
      }
      c_ = db::Connection::Open(*params);
    }
    dialect_ = db::ProviderName(GetParam());
    orm::TObjectManager m(c_, dialect_);
    tools::CreateOrganisationSchema(m);
    org = FillOrganisation(m);
    proc = FillProcesses(m, org);
    FillDocuments(m, org, proc);
  }

  // The plan's lines that read a whole table rather than search an index.
  std::vector<std::string> Scans(const db::StatementLog::Entry& e) {
    std::vector<std::string> scans;
    if (GetParam() == db::Provider::SQLite) {
      for (const auto& row : c_.Query("EXPLAIN QUERY PLAN " + e.Sql, e.Params)) {
        const std::string detail = db::AsText(row.back());
        if (detail.starts_with("SCAN ")) scans.push_back(detail);
      }
    } else {
      c_.Execute("SET enable_seqscan = off");
      for (const auto& row : c_.Query("EXPLAIN " + e.Sql, e.Params)) {
        const std::string line = db::AsText(row.front());
        if (line.find("Seq Scan") != std::string::npos) scans.push_back(line);
      }
      c_.Execute("SET enable_seqscan = on");
    }
    return scans;
  }

  TempFolder folder_{"kr-plans"};
  db::Connection c_;
  std::string dialect_;
  Org org;
  ProcessOrg proc;
};

TEST_P(OwnWorkPlans, EveryConditionedQueryOfTheTabsSearchesAnIndex) {
  // Anna holds posts, plays roles and is in groups; Ivan holds posts in groups but plays no role; Olga and the
  // worker -1 hold nothing.
  for (const int worker : {org.AnnaWorker, org.Ivan, org.Olga, -1}) {
    SCOPED_TRACE("worker " + std::to_string(worker));
    std::vector<db::StatementLog::Entry> statements;
    {
      db::StatementLog log(c_);
      const TSessionDatabase database(c_, dialect_);
      TTreeNodes nodes;
      BuildOwnFunctionsTree(database, worker, {}, nodes);
      TModuleAccessLevels levels;
      levels.DocumentsAccess = 0;  // the access rows are read too
      BuildOwnDocumentsTree(TAccessRights(database, {org.Anna, 0}, levels), worker, {}, nodes);
      statements = log.Entries();
    }
    ASSERT_FALSE(statements.empty());
    for (const auto& s : statements) {
      // Whole tables read in their order (categories, processes, blocks, documents) are meant to be read whole.
      if (s.Sql.find(" WHERE ") == std::string::npos) continue;
      EXPECT_EQ(Scans(s), std::vector<std::string>{}) << s.Sql;
      EXPECT_EQ(s.Sql.find("1 = 0"), std::string::npos) << s.Sql;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Db, OwnWorkPlans, testing::Values(db::Provider::SQLite, db::Provider::PostgreSQL),
                         [](const auto& info) { return db::ProviderName(info.param); });

}  // namespace
