// One load of the functions tab, of the assignments tab and of the documents tab issues a fixed number of
// statements, on the generated organisation at its default scale as at a tenth of it.
#include "platform/db/Connection.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/pages/SyntheticPortal.h"

using namespace pages_test;

namespace {

struct Scale {
  int workers, functions, documents;
};

class OwnWorkQueries : public MainPageFixture, public ::testing::WithParamInterface<Scale> {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    const Scale s = GetParam();
    user = WriteSyntheticOrganisation(Root(), ScaleOf(s.workers, s.functions, s.documents));
  }
  // Statements run by one tick of the tab's load timer.
  long long CountedLoad(web::TUniTabSheet& tab, web::TUniTimer& timer) {
    t->ActivateTab(tab);
    db::StatementCounter count(Module().UniConnection);
    t->Tick(timer);
    EXPECT_TRUE(t->Dialogs().empty());
    return count.Count();
  }
  SyntheticUser user;
};

TEST_P(OwnWorkQueries, OneLoadOfEachTabReadsEachTableAFixedNumberOfTimes) {
  TMainForm& p = SignIn(user.Name, "demo");
  ASSERT_EQ(p.WorkerId.Text(), std::to_string(user.WorkerId));
  // The tree rows (categories, processes, blocks) and the resolution (staff rows, staff, roles, group members,
  // controlled blocks, post links, role links, group blocks, group links).
  EXPECT_EQ(CountedLoad(p.Tab_MyFunctions, p.LoadFunctionsTimer), 3 + 9);
  // Staff rows, staff, the posts' org rows, the subdivisions' posts, roles, org names, role names.
  EXPECT_EQ(CountedLoad(p.Tab_Assignments, p.LoadAssignmentsTimer), 7);
  RecordProperty("functions_nodes", p.MyFunctionsTree.Items.Count());
  std::cout << "functions tree: " << p.MyFunctionsTree.Items.Count() << " nodes; assignments: "
            << p.AssignmentsList.Items.Count() << "\n";
  EXPECT_GT(p.AssignmentsList.Items.Count(), 2);
}

// For a user at documents level 0 (the access rows are read) and one at level 4; a restore reads nothing.
TEST_P(OwnWorkQueries, OneDocumentsBuildReadsEachTableAFixedNumberOfTimes) {
  SyntheticUser level0, level4;
  {
    auto m = Db();
    level0 = PickLinkedUser(m, 0);
    level4 = PickLinkedUser(m, 4);
  }
  for (const auto& [u, accessRows] : {std::pair{level0, 1}, std::pair{level4, 0}}) {
    SCOPED_TRACE(u.Name);
    TMainForm& p = SignIn(u.Name, "demo");
    // Categories, documents, category links, (access rows), staff rows, staff, roles, the resolution's six
    // (group members, controlled blocks, post links, role links, group blocks, group links), document links,
    // document blocks, group links, group blocks, responsible rows. A read whose lists are all empty (a worker
    // without roles or groups: the role links, the group blocks and what follows from them) is not sent.
    const long long statements = CountedLoad(p.Tab_MyDocuments, p.LoadDocumentsTimer);
    EXPECT_LE(statements, 3 + accessRows + 3 + 6 + 5);
    EXPECT_GE(statements, 3 + accessRows + 3 + 6 + 5 - 7);
    const int nodes = p.MyDocumentsTree.Items.Count();
    std::cout << u.Name << ": documents tree of " << nodes << " nodes\n";
    EXPECT_GT(nodes, 1);
    TMainForm& again = SignIn(u.Name, "demo");
    EXPECT_EQ(CountedLoad(again.Tab_MyDocuments, again.LoadDocumentsTimer), 0);
    EXPECT_EQ(again.MyDocumentsTree.Items.Count(), nodes);
  }
}

INSTANTIATE_TEST_SUITE_P(DefaultAndTenth, OwnWorkQueries,
                         ::testing::Values(Scale{10000, 50000, 20000}, Scale{1000, 5000, 2000}),
                         [](const auto& info) { return std::to_string(info.param.workers) + "Workers"; });

}  // namespace
