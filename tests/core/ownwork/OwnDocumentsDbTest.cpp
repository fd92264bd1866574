// The documents tab's loader on the PostgreSQL and MariaDB test servers: the documents in the database's own
// order, the access rows at level 0, and the marks through the link lookups the database compares.
#include <gtest/gtest.h>

#include "core/ownwork/OwnDocuments.h"
#include "tests/support/DocumentOrganisation.h"
#include "tests/support/ServerOrgFixture.h"

using namespace org_test;

namespace {

// Fixture that gives each test an organisation, its processes and its documents written to the
// provider's test server before the test body runs.
class OwnDocumentsDb : public ServerOrgTest {
 protected:
  OwnDocumentsDb() : ServerOrgTest("kr_own_documents_test") {}
  void SetUp() override {
    ServerOrgTest::SetUp();
    // With no test server the base skips, and after a fatal failure there is no usable connection,
    // so nothing is filled.
    if (IsSkipped() || HasFatalFailure()) return;
    orm::TObjectManager m(c_, dialect_);
    // Processes are filled from the organisation and documents from both, so this order is
    // required.
    org = FillOrganisation(m);
    proc = FillProcesses(m, org);
    docs = FillDocuments(m, org, proc);
  }

  Org org;
  ProcessOrg proc;
  DocumentOrg docs;
};

TEST_P(OwnDocumentsDb, PlacesAndMarksAsOnSqlite) {
  TModuleAccessLevels levels;
  levels.DocumentsAccess = 0;
  const TAccessRights rights(TSessionDatabase(c_, dialect_), {org.Anna, 0}, levels);
  const TOwnDocuments r = ReadOwnDocuments(rights, org.AnnaWorker);

  // Every document with an access row, in the database's order of the names.
  orm::TObjectManager m(c_, dialect_);
  std::vector<int> expected, shown;
  // The expected order is read back from the same database, so each provider's own name collation
  // decides it; Id breaks ties between equal names.
  for (const auto& d : m.Find<TLiteDocument>().OrderBy("DocumentName").OrderBy("Id").List())
    if (d.Id != docs.Secret && d.Id != docs.SecretPolicy) expected.push_back(d.Id);
  for (const auto& d : r.Documents) shown.push_back(d.Id);
  EXPECT_EQ(shown, expected);

  // Reduces the pointer lists to Ids so whole lists compare in one check and a failure prints
  // readable numbers.
  auto ids = [](const std::vector<const TOwnDocuments::Document*>& v) {
    std::vector<int> out;
    for (const auto* d : v) out.push_back(d->Id);
    return out;
  };
  EXPECT_EQ(ids(r.DocumentsIn(docs.Zeta)), (std::vector<int>{docs.ClerkMemo, docs.Contract, docs.LoopDoc, docs.Vacant}));
  EXPECT_EQ(ids(r.DocumentsIn(docs.Policies)), std::vector<int>{docs.Handbook});

  const struct {
    int document, responsible;
    bool uses;
  } marks[] = {{docs.Handbook, 2, true},  {docs.Contract, 2, true}, {docs.FormA, 0, true},
               {docs.TemplateB, 0, true}, {docs.LoopDoc, 0, true},  {docs.RoleMemo, 1, false},
               {docs.OldLetter, 0, false}, {docs.Unconcerned, 0, false}, {docs.Vacant, 0, false}};
  for (const auto& c : marks) {
    // All cases share one loop, so the document Id marks which case failed.
    SCOPED_TRACE(c.document);
    EXPECT_EQ(r.MarksOf(c.document).Responsible, c.responsible);
    EXPECT_EQ(r.MarksOf(c.document).Uses, c.uses);
  }
}

std::string ProviderTestName(const testing::TestParamInfo<db::Provider>& info) {
  // Every provider other than PostgreSQL is named MariaDB, so the MySQL instance runs as MariaDB.
  return info.param == db::Provider::PostgreSQL ? "PostgreSQL" : "MariaDB";
}
INSTANTIATE_TEST_SUITE_P(Db, OwnDocumentsDb, testing::Values(db::Provider::PostgreSQL, db::Provider::MySQL),
                         ProviderTestName);

}  // namespace
