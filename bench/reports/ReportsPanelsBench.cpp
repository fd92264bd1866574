// reports_panels_bench: the reports tab's org-structure, role, worker, no-element and process panels, and a
// ticked process search for a text nothing contains (every diagram parsed), loaded for a level-4 user on the
// generated organisation at its default scale: through the page (the menu click or the search with its answer),
// through core's loader alone, and against the bare SQL that reads the same rows, in the same run on the same
// database. The counter "queries" is the number of statements per load, "entries" the nodes or rows shown.
//
//   reports_panels_bench [--org FILE.sqlite] [benchmark options]
//
// Without --org the organisation is generated once into /tmp/kr-reports-bench.sqlite (shared with reports_bench).
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/reports/ReportsBenchSupport.h"
#include "core/reports/OrgPanels.h"
#include "core/reports/ProcessTrees.h"
#include "tests/pages/GeneratedOrgSession.h"

namespace {

namespace fs = std::filesystem;
using pages_test::GeneratedOrgSession;

// Replaced by --org inside reports_bench::Main before State first opens it.
fs::path g_org = "/tmp/kr-reports-bench.sqlite";
// Typed into the page's search field and passed in the loader's search request, so both search for
// the same text.
constexpr const char* kNothing = "no process has this text";

using reports_bench::Col;
using reports_bench::Table;

// Org tree rows ordered by name and then ID; the subdivision, company and worker panels all start
// their bare reads with it.
std::string OrgByName() {
  using O = TLiteOrgTree;
  return "SELECT ID, " + Col(&O::ElementType) + ", " + Col(&O::ElementName) + ", " + Col(&O::ElementCompanyID) +
         " FROM " + Table<O>() + " ORDER BY " + Col(&O::ElementName) + ", ID";
}
// Process categories in their own ElementOrder, ties broken by ID.
std::string ProcessCategories() {
  using C = TLiteProcessCategories;
  return "SELECT ID, " + Col(&C::CategoryParentID) + ", " + Col(&C::CategoryName) + " FROM " + Table<C>() +
         " ORDER BY " + Col(&C::ElementOrder) + ", ID";
}
// The caller picks the order column: ElementOrder for the trees, ProcessName for the search.
std::string Processes(const std::string& order) {
  using P = TLiteProcesses;
  return "SELECT ID, " + Col(&P::ProcessName) + ", " + Col(&P::CategoryId) + " FROM " + Table<P>() + " ORDER BY " +
         order + ", ID";
}
// Every function block with its process, in ID order.
std::string Blocks() {
  using B = TLiteProcessFunctionsBlocks;
  return "SELECT ID, " + Col(&B::ProcessId) + ", " + Col(&B::FunctionName) + " FROM " + Table<B>() + " ORDER BY ID";
}

// One panel: how the page reaches it, core's loader, and the bare statements.
struct Panel {
  const char* Label;
  // The menu node Page clicks; a search panel clicks it once, before the timed loop.
  int Code;
  // When set, Page times the search button instead of the menu click.
  bool Search;  // the ticked process search, after the panel's load
  // Returns the number of entries core's loader yields.
  std::function<std::size_t(const TAccessRights&)> Load;
  // Plain SQL texts, each run with no parameters.
  std::vector<std::string> Bare;
};

struct BenchState {
  // Stays -1 until State resolves it.
  int User = -1;
  std::vector<Panel> Panels;
};

BenchState& State() {
  static std::unique_ptr<BenchState> s = [] {
    reports_bench::EnsureOrganisation(g_org);
    auto st = std::make_unique<BenchState>();
    db::Connection c = db::Connection::Open(tools::SqliteParams(g_org, false));
    orm::TObjectManager m(c, "SQLite");
    st->User = pages_test::UserWithModuleLevel(m, 4);
    using O = TLiteOrgTree;
    using T = TLiteTemplates;
    using R = TLiteRoles;
    using W = TLiteWorker;
    using WS = TLiteWorkerStaff;
    // Only the no-category text is set; every other field keeps its default.
    TProcessTreeRequest tree;
    tree.NoCategoryText = "No category";
    // Fields are filled by position, so this list must follow the declaration order of
    // TProcessTreeRequest.
    const TProcessTreeRequest search{"No category", kNothing, false, true};
    st->Panels = {
        {"no element", 0, false, [](const TAccessRights& r) { return ReadNoElementTemplates(r).size(); },
         {"SELECT ID, " + Col(&T::TemplateName) + " FROM " + Table<T>() + " WHERE " + Col(&T::TemplateObject) +
          " = 0 ORDER BY " + Col(&T::TemplateName) + ", ID"}},
        {"posts", 1, false, [](const TAccessRights& r) { return LoadPostsTree(r, "", false).size(); },
         {"SELECT ID, " + Col(&O::ElementParentID) + ", " + Col(&O::ElementType) + ", " + Col(&O::ElementName) +
          " FROM " + Table<O>() + " ORDER BY " + Col(&O::ElementOrder) + ", ID"}},
        {"subdivisions", 2, false, [](const TAccessRights& r) { return ReadSubdivisionRows(r).size(); }, {OrgByName()}},
        {"companies", 3, false, [](const TAccessRights& r) { return ReadCompanyRows(r).size(); }, {OrgByName()}},
        {"workers with their filter", 4, false,
         [](const TAccessRights& r) {
           // The count adds the filter's entries to the worker rows: 5 filter entries and 100 rows
           // give 105.
           return ReadSubdivisionFilter(r.Database(), "All").size() + ReadWorkerRows(r, -1).size();
         },
         {OrgByName(),
          "SELECT ID, " + Col(&W::WorkerName) + " FROM " + Table<W>() + " ORDER BY " + Col(&W::WorkerName) + ", ID",
          "SELECT ID, " + Col(&O::ElementParentID) + ", " + Col(&O::ElementType) + ", " + Col(&O::ElementName) + ", " +
              Col(&O::ElementCompanyID) + ", " + Col(&O::ElementSubdivisionID) + " FROM " + Table<O>(),
          "SELECT ID, " + Col(&WS::WorkerId) + ", " + Col(&WS::StaffId) + " FROM " + Table<WS>() + " WHERE " +
              Col(&WS::WorkerStatus) + " = 0 ORDER BY ID",
          "SELECT ID, " + Col(&TLiteStaff::OrgElementId) + " FROM " + Table<TLiteStaff>()}},
        {"roles", 9, false, [](const TAccessRights& r) { return LoadRolesTree(r).size(); },
         {"SELECT ID, " + Col(&R::ParentId) + ", " + Col(&R::RoleType) + ", " + Col(&R::RoleName) + " FROM " +
          Table<R>() + " ORDER BY " + Col(&R::RoleOrder) + ", ID"}},
        {"processes", 10, false, [tree](const TAccessRights& r) { return LoadProcessesTree(r, tree).size(); },
         {ProcessCategories(), Processes(Col(&TLiteProcesses::ElementOrder))}},
        {"functions", 20, false, [tree](const TAccessRights& r) { return LoadFunctionsTree(r, tree).size(); },
         {ProcessCategories(), Processes(Col(&TLiteProcesses::ElementOrder)), Blocks()}},
        {"ticked process search, no match", 10, true,
         [search](const TAccessRights& r) { return LoadProcessesTree(r, search).size(); },
         {Processes(Col(&TLiteProcesses::ProcessName)), Blocks(),
          "SELECT ID, " + Col(&TLiteProcesses::ProcessData) + " FROM " + Table<TLiteProcesses>() + " ORDER BY ID"}},
    };
    return st;
  }();
  return *s;
}

void Report(benchmark::State& state, const db::StatementCounter& q, std::size_t entries) {
  reports_bench::CountQueries(state, q);
  state.counters["entries"] = static_cast<double>(entries);
}

void Page(benchmark::State& state, const Panel& panel) {
  auto& s = State();
  const fs::path home = fs::temp_directory_path() / "kr-reports-panels-bench-portal";
  GeneratedOrgSession session(g_org, home, s.User);
  TMainForm& p = session.Page();
  session.T().ActivateTab(p.Tab_Reports);
  // Clicking the panel, typing the text and ticking the box happen once, so each iteration only
  // presses the search button.
  if (panel.Search) {
    session.ClickMenu(panel.Code);
    session.T().Type(p.SearchProcesses, kNothing);
    session.T().Check(p.Checkbox_SearchInFunctions, true);
  }
  // Created after the setup, so only the timed clicks are counted.
  db::StatementCounter q(session.Module().UniConnection);
  for (auto _ : state) {
    if (panel.Search)
      session.T().Click(p.SearchProcessesBar.Button);
    else if (!session.ClickMenu(panel.Code))
      state.SkipWithError("no menu node");
  }
  // The page run reads no tree, so "entries" is 0 here.
  Report(state, q, 0);
}

void Loader(benchmark::State& state, const Panel& panel) {
  auto& s = State();
  db::Connection c = db::Connection::Open(tools::SqliteParams(g_org, false));
  orm::TObjectManager m(c, "SQLite");
  // Built before the counter starts, so any reads made while building the rights are not counted.
  const TAccessRights rights(TSessionDatabase(c, "SQLite"), {s.User, 0}, pages_test::ModuleLevelsOf(m, s.User));
  std::size_t entries = 0;
  db::StatementCounter q(c);
  // `entries` keeps only the last iteration's count.
  for (auto _ : state) entries = panel.Load(rights);
  Report(state, q, entries);
}

void BareSql(benchmark::State& state, const Panel& panel) {
  db::Connection c = db::Connection::Open(tools::SqliteParams(g_org, false));
  std::size_t rows = 0;
  db::StatementCounter q(c);
  for (auto _ : state) {
    // Reset on each iteration, so "rows" reports one load, not a total across iterations.
    rows = 0;
    for (const std::string& sql : panel.Bare) rows += c.Query(sql, {}).size();
    benchmark::DoNotOptimize(rows);
  }
  // "entries" set to 0 so a row count is never read as shown nodes; the rows go to their own
  // counter.
  Report(state, q, 0);
  state.counters["rows"] = static_cast<double>(rows);
}

}  // namespace

int main(int argc, char** argv) {
  // State, and with it the organisation, is built only when Main calls the lambda, after --org is
  // taken.
  return reports_bench::Main<Panel>(argc, argv, g_org, []() -> const std::vector<Panel>& { return State().Panels; }, Page,
                                   Loader, BareSql);
}
