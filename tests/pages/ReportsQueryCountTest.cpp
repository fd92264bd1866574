// The reports tab's menu and its fourteen category-tree panels send as many statements on the generated
// organisation at its default scale as at a tenth of it, for a user whose module levels are all 0 (every item
// decided by its access rows) and for one at level 4.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>

#include "core/CategoryTrees.h"
#include "tests/pages/GeneratedOrgSession.h"

using namespace pages_test;

namespace {

namespace fs = std::filesystem;

// Statements per step: the menu, then each panel by its menu code (the user reference as 21).
using Counts = std::map<std::string, long long>;

Counts CountsOn(const fs::path& org, const fs::path& home, int user) {
  GeneratedOrgSession s(org, home, user);
  TMainForm& p = s.Page();
  Counts out;
  db::StatementCounter menu(s.Module().UniConnection);
  s.T().ActivateTab(p.Tab_Reports);
  out["menu"] = menu.Count();
  int reference = -1;
  for (const auto* n : p.TemplatesTree.Items.Roots())
    if (n->SelectedIndex() >= 21 && reference < 0) reference = n->SelectedIndex();
  EXPECT_GE(reference, 21) << "the generated organisation has user references";
  for (int code : {5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, reference}) {
    db::StatementCounter count(s.Module().UniConnection);
    EXPECT_TRUE(s.ClickMenu(code)) << code;
    out["panel " + std::to_string(code >= 21 ? 21 : code)] = count.Count();
  }
  return out;
}

TEST(ReportsQueryCount, PanelLoadsDoNotGrowWithTheOrganisation) {
  std::string tmpl = (fs::temp_directory_path() / "kr-reports-count-XXXXXX").string();
  const fs::path root = mkdtemp(tmpl.data());
  std::map<std::string, Counts> byScale[2];
  for (int scale = 0; scale < 2; ++scale) {
    tools::SyntheticScale size;
    if (scale == 1) {
      size.Workers /= 10;
      size.Functions /= 10;
      size.Documents /= 10;
    }
    const fs::path org = root / ("org" + std::to_string(scale) + ".sqlite");
    tools::WriteSqliteOrganisation(org, [&](orm::TObjectManager& m) { tools::FillSyntheticOrganisation(m, size); });
    db::Connection c = db::Connection::Open(tools::SqliteParams(org, false));
    orm::TObjectManager m(c, "SQLite");
    for (int level : {0, 4}) {
      const int user = UserWithModuleLevel(m, level);
      ASSERT_GE(user, 0) << "a user at level " << level;
      byScale[scale]["level " + std::to_string(level)] =
          CountsOn(org, root / ("home" + std::to_string(scale) + std::to_string(level)), user);
    }
  }
  EXPECT_EQ(byScale[0], byScale[1]);
  for (const auto& [user, counts] : byScale[0])
    for (const auto& [step, count] : counts) {
      SCOPED_TRACE(user + ", " + step);
      EXPECT_GE(count, 1);
      EXPECT_LE(count, 5);
    }
  EXPECT_EQ(byScale[0]["level 0"]["menu"], 1);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
