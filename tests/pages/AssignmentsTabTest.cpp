// The assignments tab over the process organisation: posts, subdivisions as head or member, roles, and what the
// double click hands to the reports menu.
#include "pages/ReportsMenuUnit.h"
#include "platform/web/ErrorLog.h"
#include "tests/pages/MainPageFixture.h"
#include "tests/support/ProcessOrganisation.h"

using namespace org_test;
using namespace pages_test;

namespace {

class AssignmentsTab : public MainPageFixture {
 protected:
  void SetUp() override {
    MainPageFixture::SetUp();
    auto m = Db();
    proc = FillProcesses(m, org);
  }
  TMainForm& Open(const std::string& user = "Anna", const std::string& password = "anna1") {
    TMainForm& p = SignIn(user, password);
    t->ActivateTab(p.Tab_Assignments);
    t->Tick(p.LoadAssignmentsTimer);
    return p;
  }
  static std::string Dump(const web::TUniTreeView& tree) {
    std::string out;
    for (int i = 0; i < tree.Items.Count(); ++i) {
      const web::TUniTreeNode* n = tree.Items[i];
      out += std::to_string(n->Level()) + " " + std::to_string(n->ImageIndex()) + " " +
             std::to_string(n->SelectedIndex()) + " " + n->Text() + "\n";
    }
    return out;
  }
  static std::string Line(int image, int id, const std::string& text) {
    return "0 " + std::to_string(image) + " " + std::to_string(id) + " " + text + "\n";
  }
  ProcessOrg proc;
};

}  // namespace

TEST_F(AssignmentsTab, PostsThenSubdivisionsThenRoles) {
  TMainForm& p = Open();
  const TUniMainModule& m = Module();
  const std::string held = " [" + m.Lng_WorkerStatus1 + "]", head = " [" + m.Lng_WorkerStatus2 + "]",
                    member = " [" + m.Lng_WorkerStatus3 + "]", role = " [" + m.Lng_WorkerStatus4 + "]";
  // Manager twice (two staff rows), Deputy beside it in Sales, Helper under a post of Support, Consultant in no
  // subdivision; the not-held and the missing staff rows add nothing. Subdivisions in the order of their last
  // occurrence (Sales, Support, Sales, Sales: Support, Sales); Sales is headed through Manager, Deputy under
  // Manager does not make Support's kind win there. The role group and the missing role show only the suffix.
  EXPECT_EQ(Dump(p.AssignmentsList), Line(1, org.Manager, "Manager" + held) +
                                         Line(1, proc.Helper, "Helper" + held) +
                                         Line(1, proc.Deputy, "Deputy" + held) +
                                         Line(1, org.Manager, "Manager" + held) +
                                         Line(1, proc.Consultant, "Consultant" + held) +
                                         Line(2, org.Support, "Support" + member) +
                                         Line(2, org.Sales, "Sales" + head) +
                                         Line(9, proc.Auditor, "Auditor" + role) +
                                         Line(9, proc.Auditors, role) +
                                         Line(9, 99999, role));
}

TEST_F(AssignmentsTab, AUserWithoutWorkerSeesTheRowsStoredUnderMinusOne) {
  TMainForm& p = Open("Boris", "");
  const TUniMainModule& m = Module();
  EXPECT_EQ(Dump(p.AssignmentsList), Line(1, org.Engineer, "Engineer [" + m.Lng_WorkerStatus1 + "]") +
                                         Line(2, org.Support, "Support [" + m.Lng_WorkerStatus2 + "]"));
}

TEST_F(AssignmentsTab, DoubleClickHandsTheBareNameAndTheCode) {
  TMainForm& p = Open();
  const struct {
    int index;
    std::string name, code, id;
  } cases[] = {
      {0, "Manager", "1", std::to_string(org.Manager)},
      {6, "Sales", "2", std::to_string(org.Sales)},
      {7, "Auditor", "9", std::to_string(proc.Auditor)},
      {8, "", "9", std::to_string(proc.Auditors)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    t->DblClickNode(p.AssignmentsList, c.index);
    ASSERT_EQ(p.AssignmentsList.Selected(), p.AssignmentsList.Items[c.index]);
    const auto inputs = t->Run([&] { return p.ReportsMenuInputsOf(*p.AssignmentsList.Selected()); });
    ASSERT_TRUE(inputs);
    EXPECT_EQ(inputs->ElementName, c.name);
    EXPECT_EQ(inputs->TemplateObject, c.code);
    EXPECT_EQ(inputs->ElementId, c.id);
    // The reports menu opens over the main page with those inputs.
    auto& menu = t->Form<TReportsMenuForm>();
    EXPECT_EQ(t->Top(), &menu);
    EXPECT_EQ(menu.ElementName.Text(), c.name);
    EXPECT_EQ(menu.TemplateObject.Text(), c.code);
    EXPECT_EQ(menu.ElementId.Text(), c.id);
    t->Click(menu.Button_Close);
  }
}

TEST_F(AssignmentsTab, ReReadShowsTheDatabaseAsItIsNow) {
  TMainForm& p = Open();
  {
    auto m = Db();
    for (auto& r : m.Find<TLiteRoleResponsible>().Where(orm::Eq("WorkerId", org.AnnaWorker)).List()) m.Remove(r);
  }
  t->Click(p.Button_ReReadMyAssignments);
  EXPECT_TRUE(t->HasCommand("mask"));
  t->Tick(p.LoadAssignmentsTimer);
  EXPECT_EQ(p.AssignmentsList.Items.Count(), 7);
  EXPECT_EQ(p.AssignmentsList.Items[6]->ImageIndex(), 2);
}

// A database that fails while the tab loads: the user's box says so in the session's language with a reference;
// the file, the driver and the statement are in the error log beside that reference.
TEST_F(AssignmentsTab, ALoadThatFailsInTheDatabaseShowsNoInternals) {
  TMainForm& p = SignIn();
  std::string log;
  web::SetLogSink([&](const std::string& line) { log += line + "\n"; });
  Db().Connection().Execute("DROP TABLE LITE_ORG_TREE");
  t->ActivateTab(p.Tab_Assignments);
  t->Tick(p.LoadAssignmentsTimer);
  web::SetLogSink({});
  const auto boxes = t->Dialogs();
  ASSERT_EQ(boxes.size(), 1u);
  const std::string& box = boxes.front().Text;
  ASSERT_EQ(box.rfind(Module().Lng_DatabaseError + " (#", 0), 0u) << box;
  const std::string reference = box.substr(Module().Lng_DatabaseError.size() + 2, 7);
  for (const char* internal : {"org.sqlite", "SELECT", "LITE_ORG_TREE", "SQLite"}) {
    EXPECT_EQ(box.find(internal), std::string::npos) << box;
    EXPECT_NE(log.find(internal), std::string::npos) << internal << " not in " << log;
  }
  EXPECT_NE(log.find("(" + reference + "): "), std::string::npos) << log;
}
