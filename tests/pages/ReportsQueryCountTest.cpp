// The reports tab's menu, every panel, the workers' filter, the post search and a ticked process search send as many statements on the generated
// organisation at its default scale as at a tenth of it, for a user whose module levels are all 0 (every item
// decided by its access rows) and for one at level 4.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <iostream>
#include <map>

#include "core/reports/CategoryTrees.h"
#include "core/reports/ProcessDiagramSearch.h"
#include "tests/pages/GeneratedOrgSession.h"
#include "tests/support/TempFolder.h"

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
  for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, reference}) {
    db::StatementCounter count(s.Module().UniConnection);
    EXPECT_TRUE(s.ClickMenu(code)) << code;
    out["panel " + std::to_string(code >= 21 ? 21 : code)] = count.Count();
  }
  // The workers grid for one subdivision, the post search, and a ticked process search for a text nothing
  // contains, so that every accessible diagram is parsed.
  auto steps = [&](const std::string& name, int panel, auto step) {
    s.ClickMenu(panel);
    db::StatementCounter count(s.Module().UniConnection);
    step();
    out[name] = count.Count();
  };
  steps("workers of a subdivision", 4, [&] {
    s.T().Select(p.Box_Subdivisions, 1);
    s.T().Change(p.Box_Subdivisions);
  });
  steps("post search", 1, [&] {
    s.T().Type(p.SearchPost, "a");
    s.T().KeyUp(p.SearchPost, 13);
  });
  steps("process search", 10, [&] {
    s.T().Type(p.SearchProcesses, "no process has this");
    s.T().Check(p.Checkbox_SearchInFunctions, true);
    s.T().KeyUp(p.SearchProcesses, 13);
    EXPECT_EQ(p.ProcessesTree.Items.Count(), 0);
  });
  return out;
}

TEST(ReportsQueryCount, PanelLoadsDoNotGrowWithTheOrganisation) {
  const TempFolder folder{"kr-reports-count"};
  const fs::path& root = folder.path();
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
    // The generated diagrams are readable, so the process search parses every one of them.
    for (const auto& process : m.Find<TLiteProcesses>().Select({"ProcessData"}).OrderBy("Id").List())
      ASSERT_NO_THROW(SearchedBlockHints(process.ProcessData.Data)) << process.Id;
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
      EXPECT_LE(count, step == "panel 4" ? 6 : 5);  // the workers' panel: the filter and the grid
    }
  EXPECT_EQ(byScale[0]["level 0"]["menu"], 1);
  for (const auto& [user, counts] : byScale[0]) {
    std::string line = user + ":";
    for (const auto& [step, count] : counts) line += " " + step + " " + std::to_string(count) + ";";
    std::cout << line << "\n";
  }
}

}  // namespace
