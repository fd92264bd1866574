// The reports tab's org and process loaders on the PostgreSQL and MariaDB test servers: trees and lists in the
// database's own order (its collation), ties by Id; the diagrams streamed as blobs and parsed, a damaged one
// matching nothing.
#include <gtest/gtest.h>

#include "core/entities/Entities.h"
#include "core/reports/OrgPanels.h"
#include "core/reports/ProcessTrees.h"
#include "tests/support/ServerOrgFixture.h"

namespace {

class ReportPanelsDb : public org_test::ServerOrgTest {
 protected:
  // Rights(level) gives user {7, 0} the same level for the org structure and the processes; the
  // tests use 4 to see every row and 0 where the TLiteOrgAccess rows decide.
  ReportPanelsDb() : ServerOrgTest("kr_report_panels_test") {}
  TAccessRights Rights(int level) {
    TModuleAccessLevels levels;
    levels.OrgStructureAccess = level;
    levels.ProcessesAccess = level;
    return TAccessRights(TSessionDatabase(c_, dialect_), {7, 0}, levels);
  }
  // The loaders carry each row's Id in SelectedIndex, so this turns a node list into the Ids that
  // Put returned.
  static std::vector<int> Ids(const TTreeNodes& nodes) {
    std::vector<int> out;
    for (const auto& n : nodes) out.push_back(n.SelectedIndex);
    return out;
  }
};

TEST_P(ReportPanelsDb, OrgListsComeInTheDatabasesOrderWithInheritedAccess) {
  auto element = [&](int parent, int type, const std::string& name, int order) {
    TLiteOrgTree e{};
    e.ElementParentID = parent;
    e.ElementType = type;
    e.ElementName = name;
    e.ElementCompanyID = -1;
    e.ElementOrder = order;
    return Put(e);
  };
  // ElementOrder places the subdivisions: other (1) before top (2), whatever their names'
  // collation says.
  const int top = element(-1, 1, "beta unit", 2);
  const int other = element(-1, 1, "Alpha unit", 1);
  std::vector<int> posts;
  // The four names differ only in case, so their order comes from the server's collation and not
  // from the test.
  for (const char* name : {"b post", "A post", "a post", "B post"}) posts.push_back(element(top, 0, name, 0));
  // Only top is granted to user 7, so at level 0 its posts are enabled through it and
  // ReadSubdivisionRows returns top alone.
  Put(TLiteOrgAccess{0, top, 7, 0});

  auto m = Manager();
  std::vector<int> byName;
  // The expected search order is read from the same database, ordered by name and then Id, so the
  // check holds under either server's collation.
  for (const auto& e : m.Find<TLiteOrgTree>()
                           .Where(orm::Eq(&TLiteOrgTree::ElementType, 0))
                           .OrderBy("ElementName")
                           .OrderBy("Id")
                           .List())
    byName.push_back(e.Id);

  std::vector<int> tree = {other, top};
  tree.insert(tree.end(), posts.begin(), posts.end());  // equal ElementOrder: by Id
  EXPECT_EQ(Ids(LoadPostsTree(Rights(4), "", false)), tree);
  // "POST" in upper case still finds all four posts, in the database's name order.
  const auto found = LoadPostsTree(Rights(0), "POST", false);
  EXPECT_EQ(Ids(found), byName);
  for (const auto& n : found) EXPECT_TRUE(n.Enabled);  // inherited from their subdivision
  const auto subdivisions = ReadSubdivisionRows(Rights(0));
  ASSERT_EQ(subdivisions.size(), 1u);
  EXPECT_EQ(subdivisions[0].Id, top);
}

TEST_P(ReportPanelsDb, TheProcessSearchStreamsAndParsesTheDiagrams) {
  auto process = [&](const std::string& name, const std::string& diagram) {
    TLiteProcesses p{};
    p.ProcessName = name;
    p.CategoryId = -1;
    p.ProcessData.Data = diagram;
    return Put(p);
  };
  // The hint goes on past the quoted text with #-coded characters, and the search below has a
  // different case, so only a parsed and case-blind match finds plain.
  const std::string good = "object D: TatDiagram\n  object B: TFlowActionBlock\n    Hint = 'Weigh the '#1075#1088#1091#1079\n  end\nend\n";
  // The stream is cut inside a quoted string; this diagram matches no search, but it is still
  // listed when there is no search.
  const int damaged = process("damaged", "object D: TatDiagram\n  object B: TFlowActionBlock\n    Hint = 'Weigh");
  const int plain = process("plain", good);
  const int empty = process("empty", "");
  TProcessTreeRequest r;
  r.Search = "weigh the ГРУЗ";
  r.SearchInFunctions = true;
  EXPECT_EQ(Ids(LoadProcessesTree(Rights(4), r)), std::vector<int>{plain});
  r.Search = "";
  // With no search there is a -1 node first, then all three processes in Id order, damaged and
  // empty included.
  EXPECT_EQ(Ids(LoadProcessesTree(Rights(4), r)), (std::vector<int>{-1, damaged, plain, empty}));
}

// Each test runs once per provider, named by ServerTestName.
INSTANTIATE_TEST_SUITE_P(Db, ReportPanelsDb, testing::Values(db::Provider::PostgreSQL, db::Provider::MySQL),
                         org_test::ServerTestName);

}  // namespace
