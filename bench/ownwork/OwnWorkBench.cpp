// ownwork_bench: one load of the main page's functions tab and of its assignments tab, through the page (the
// timer tick, the answer rendered), on the generated organisation at its default scale (10,000 workers, 50,000
// function blocks, 20,000 documents, seed 1, SQLite), for a user whose worker holds posts and a role in a
// responsible group (the functions tab also by its loader alone, without the answer); each against the bare
// SQL statements reading the same rows in the same run (hand-written,
// no mapper, no tree). The tree's removals are measured on a tree of the functions tab's size: one pass of the
// prune against one Delete per removed node. Counters: "queries" per load, "nodes" of the tree, "answer_bytes"
// of the tick's answer.
//
//   ownwork_bench [benchmark options]
//
// The portal folder with the organisation is generated once into /tmp/kr-ownwork-bench/.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/LoginFrm.h"
#include "core/MainModule.h"
#include "pages/Main.h"
#include "platform/db/Connection.h"
#include "platform/web/TestSession.h"
#include "tests/pages/SyntheticPortal.h"

namespace {

namespace fs = std::filesystem;
using FT = db::FieldType;

const fs::path g_home = "/tmp/kr-ownwork-bench";

struct Portal {
  pages_test::SyntheticUser user;
  std::unique_ptr<web::TestSession> t;
  TMainForm* page = nullptr;
  db::Connection c;  // the bare statements' own connection

  TUniMainModule& Module() { return dynamic_cast<TUniMainModule&>(t->GetSession().MainModule()); }
};

Portal& State() {
  static std::unique_ptr<Portal> p = [] {
    auto st = std::make_unique<Portal>();
    if (!fs::exists(g_home / "org.sqlite")) {
      std::cerr << "generating " << g_home << " ...\n";
      fs::remove_all(g_home);
      fs::create_directories(g_home);
      pages_test::WritePortalFolder(g_home);
      pages_test::WriteSyntheticOrganisation(g_home, pages_test::ScaleOf(10000, 50000, 20000));
    }
    st->c = db::Connection::Open(tools::SqliteParams(g_home / "org.sqlite", false));
    orm::TObjectManager m(st->c, "SQLite");
    st->user = pages_test::PickWorkingUser(m);

    web::AppClasses classes;
    classes.MainModule = [] { return std::unique_ptr<web::TUniGUIMainModule>(std::make_unique<TUniMainModule>()); };
    classes.LoginForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TLoginForm>(); };
    classes.MainForm = [](web::Session& s) -> web::TUniForm& { return s.FormOf<TMainForm>(); };
    web::ServerOptions options;
    options.StartPath = g_home;
    options.TempPath = g_home / "temp";
    st->t = std::make_unique<web::TestSession>(classes, options);
    web::TestSession& t = *st->t;
    t.Start();
    auto& login = t.Form<TLoginForm>();
    const auto& names = login.Box_Users.Items.Lines();
    t.Select(login.Box_Users, static_cast<int>(std::find(names.begin(), names.end(), st->user.Name) - names.begin()));
    t.Change(login.Box_Users);
    t.Type(login.Password, "demo");
    t.Click(login.Button_Login);
    st->page = &t.Form<TMainForm>();
    t.Tick(st->page->LoadPersonalTimer);
    for (auto [tab, timer] : {std::pair{&st->page->Tab_MyFunctions, &st->page->LoadFunctionsTimer},
                              std::pair{&st->page->Tab_Assignments, &st->page->LoadAssignmentsTimer}}) {
      t.ActivateTab(*tab);
      t.Tick(*timer);
    }
    std::cerr << "user " << st->user.Name << ", worker " << st->page->WorkerId.Text() << "\n";
    return st;
  }();
  return *p;
}

void Report(benchmark::State& state, const db::StatementCounter& q) {
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(q.Count()) / static_cast<double>(state.iterations()));
}

// ":p0, :p1, ..." for n values, and the values as parameters.
std::string Placeholders(const std::string& stem, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += (i ? ", :" : ":") + stem + std::to_string(i);
  return n ? out : "NULL";
}
std::vector<db::Param> Params(const std::vector<int>& a, const std::vector<int>& b = {},
                              const std::vector<int>& c = {}) {
  std::vector<db::Param> out;
  for (const auto* v : {&a, &b, &c})
    for (int x : *v) out.emplace_back(x);
  return out;
}
std::vector<int> Ints(const std::vector<db::Row>& rows, size_t col) {
  std::vector<int> out;
  for (const auto& r : rows) out.push_back(static_cast<int>(db::AsInt64(r[col])));
  return out;
}

// ---- functions tab ----

void BM_FunctionsTab_Page(benchmark::State& state) {
  Portal& p = State();
  db::StatementCounter q(p.Module().UniConnection);
  size_t bytes = 0;
  for (auto _ : state) {
    p.t->Click(p.page->Button_ReReadMyFunctions);  // the timer is one-shot
    bytes = p.t->Tick(p.page->LoadFunctionsTimer).size();
  }
  Report(state, q);
  state.counters["nodes"] = p.page->MyFunctionsTree.Items.Count();
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

// The loader alone: the tree built, nothing rendered.
void BM_FunctionsTab_Loader(benchmark::State& state) {
  Portal& p = State();
  db::StatementCounter q(p.Module().UniConnection);
  p.t->Run([&] {
    for (auto _ : state) p.page->LoadFunctionsData();
    return 0;
  });
  Report(state, q);
  state.counters["nodes"] = p.page->MyFunctionsTree.Items.Count();
}

void BM_FunctionsTab_BareSql(benchmark::State& state) {
  Portal& p = State();
  db::Connection& c = p.c;
  const int w = p.user.WorkerId;
  db::StatementCounter q(c);
  for (auto _ : state) {
    size_t rows = c.Query("SELECT ID, CATEGORY_PARENT_ID, CATEGORY_NAME, CATEGORY_RESPONSIBLE, "
                          "CATEGORY_RESPOSPONSIBLE_TYPE FROM LITE_PROCESS_CATEGORIES ORDER BY ELEMENT_ORDER, ID",
                          {}, {FT::Int64, FT::Int64, FT::Text, FT::Int64, FT::Int64})
                      .size();
    rows += c.Query("SELECT ID, PROCESS_NAME, CATEGORY_ID, PROCESS_RESPOSPONSIBLE, PROCESS_RESPOSPONSIBLE_TYPE "
                    "FROM LITE_PROCESSES ORDER BY ELEMENT_ORDER, ID",
                    {}, {FT::Int64, FT::Text, FT::Int64, FT::Int64, FT::Int64})
                .size();
    rows += c.Query("SELECT ID, PROCESS_ID, FUNCTION_NAME, FUNCTION_ID FROM LITE_PROCESS_FUNCTIONS_BLOCKS ORDER BY ID",
                    {}, {FT::Int64, FT::Int64, FT::Text, FT::Text})
                .size();
    const auto staff = c.Query("SELECT ID, STAFF_ID FROM LITE_WORKER_STAFF WHERE WORKER_ID = :w AND "
                               "WORKER_STATUS = 0 ORDER BY ID", {w}, {FT::Int64, FT::Int64});
    const std::vector<int> staffIds = Ints(staff, 1);
    const std::vector<int> posts =
        Ints(c.Query("SELECT ID, ORG_ELEMENT_ID FROM LITE_STAFF WHERE ID IN (" + Placeholders("s", staffIds.size()) +
                         ")", Params(staffIds), {FT::Int64, FT::Int64}),
             1);
    const std::vector<int> roles =
        Ints(c.Query("SELECT ID, ROLE_ID FROM LITE_ROLE_RESPONSIBLE WHERE WORKER_ID = :w ORDER BY ID", {w},
                     {FT::Int64, FT::Int64}),
             1);
    const std::vector<int> groups =
        Ints(c.Query("SELECT ID, RESPONSIBLE_GROUP_ID FROM LITE_RESPONSIBLE_GROUP_MEMBERS WHERE (ELEMENT_TYPE_ID = 0 "
                         "AND ELEMENT_ID IN (" + Placeholders("p", posts.size()) + ")) OR (ELEMENT_TYPE_ID = 1 AND "
                         "ELEMENT_ID IN (" + Placeholders("r", roles.size()) + ")) ORDER BY ID",
                     Params(posts, roles), {FT::Int64, FT::Int64}),
             1);
    rows += c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_FUNCTIONS_BLOCKS WHERE (CONTROLLER_TYPE = '0' AND "
                    "CONTROLLER_ID IN (" + Placeholders("p", posts.size()) + ")) OR (CONTROLLER_TYPE = '1' AND "
                    "CONTROLLER_ID IN (" + Placeholders("r", roles.size()) + ")) OR (CONTROLLER_TYPE = '3' AND "
                    "CONTROLLER_ID IN (" + Placeholders("g", groups.size()) + "))",
                    Params(posts, roles, groups), {FT::Int64, FT::Text})
                .size();
    rows += c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_POST_IDFUNCTION_IDBLOCKS WHERE POST_ID IN (" +
                        Placeholders("p", posts.size()) + ")", Params(posts), {FT::Int64, FT::Text})
                .size();
    rows += c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_ROLE_IDFUNCTION_IDBLOCKS WHERE ROLE_ID IN (" +
                        Placeholders("r", roles.size()) + ")", Params(roles), {FT::Int64, FT::Text})
                .size();
    std::vector<db::Param> blockIds;
    for (auto& r : c.Query("SELECT ID, BLOCK_ID FROM LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS WHERE "
                           "RESPONSIBLE_GROUP_ID IN (" + Placeholders("g", groups.size()) + ")",
                           Params(groups), {FT::Int64, FT::Text}))
      if (!db::IsNull(r[1])) blockIds.emplace_back(db::AsText(r[1]));
    std::string in;
    for (size_t i = 0; i < blockIds.size(); ++i) in += (i ? ", :b" : ":b") + std::to_string(i);
    rows += c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS WHERE "
                    "RESPONSIBLE_GROUP_BLOCK_ID IN (" + (in.empty() ? std::string("NULL") : in) + ")",
                    blockIds, {FT::Int64, FT::Text})
                .size();
    benchmark::DoNotOptimize(rows);
  }
  Report(state, q);
}

// ---- assignments tab ----

void BM_AssignmentsTab_Page(benchmark::State& state) {
  Portal& p = State();
  db::StatementCounter q(p.Module().UniConnection);
  size_t bytes = 0;
  for (auto _ : state) {
    p.t->Click(p.page->Button_ReReadMyAssignments);
    bytes = p.t->Tick(p.page->LoadAssignmentsTimer).size();
  }
  Report(state, q);
  state.counters["nodes"] = p.page->AssignmentsList.Items.Count();
  state.counters["answer_bytes"] = static_cast<double>(bytes);
}

void BM_AssignmentsTab_BareSql(benchmark::State& state) {
  Portal& p = State();
  db::Connection& c = p.c;
  const int w = p.user.WorkerId;
  db::StatementCounter q(c);
  for (auto _ : state) {
    const std::vector<int> staffIds =
        Ints(c.Query("SELECT ID, STAFF_ID FROM LITE_WORKER_STAFF WHERE WORKER_ID = :w AND WORKER_STATUS = 0 ORDER BY ID",
                     {w}, {FT::Int64, FT::Int64}),
             1);
    const std::vector<int> posts =
        Ints(c.Query("SELECT ID, ORG_ELEMENT_ID FROM LITE_STAFF WHERE ID IN (" + Placeholders("s", staffIds.size()) +
                         ")", Params(staffIds), {FT::Int64, FT::Int64}),
             1);
    const std::vector<int> subdivisions =
        Ints(c.Query("SELECT ID, ELEMENT_SUBDIVISION_ID FROM LITE_ORG_TREE WHERE ID IN (" +
                         Placeholders("p", posts.size()) + ")", Params(posts), {FT::Int64, FT::Int64}),
             1);
    size_t rows = c.Query("SELECT ID, ELEMENT_PARENT_ID FROM LITE_ORG_TREE WHERE ELEMENT_PARENT_ID IN (" +
                              Placeholders("s", subdivisions.size()) + ") AND ELEMENT_TYPE = 0",
                          Params(subdivisions), {FT::Int64, FT::Int64})
                      .size();
    const std::vector<int> roles =
        Ints(c.Query("SELECT ID, ROLE_ID FROM LITE_ROLE_RESPONSIBLE WHERE WORKER_ID = :w ORDER BY ID", {w},
                     {FT::Int64, FT::Int64}),
             1);
    rows += c.Query("SELECT ID, ELEMENT_NAME FROM LITE_ORG_TREE WHERE ID IN (" + Placeholders("p", posts.size()) +
                        ", " + Placeholders("s", subdivisions.size()) + ")",
                    Params(posts, subdivisions), {FT::Int64, FT::Text})
                .size();
    rows += c.Query("SELECT ID, ROLE_NAME, ROLE_TYPE FROM LITE_ROLES WHERE ID IN (" +
                        Placeholders("r", roles.size()) + ")", Params(roles), {FT::Int64, FT::Text, FT::Int64})
                .size();
    benchmark::DoNotOptimize(rows);
  }
  Report(state, q);
}

// ---- the tree's removals ----

// 5,000 processes of 10 functions under 500 folders (the functions tab's size); every other function is to go.
struct BigTree : web::TUniForm {
  static constexpr const char* FormName = "BigTree";
  web::TUniTreeView Tree{this, "Tree"};
  void Fill() {
    auto& items = Tree.Items;
    items.Clear();
    std::vector<web::TUniTreeNode*> folders;
    for (int f = 0; f < 500; ++f) folders.push_back(items.AddChild(nullptr, "folder"));
    std::vector<web::TUniTreeNode*> processes;
    for (int p = 0; p < 5000; ++p) processes.push_back(items.AddChild(folders[static_cast<size_t>(p % 500)], "process"));
    for (int i = 0; i < 50000; ++i)
      items.AddChild(processes[static_cast<size_t>(i % 5000)], "function")->SetTag(i % 2);
  }
};

template <class Remove>
void TreeRemoval(benchmark::State& state, Remove remove) {
  Portal& p = State();
  p.t->Run([&] {
    BigTree form;
    for (auto _ : state) {
      state.PauseTiming();
      form.Fill();
      state.ResumeTiming();
      remove(form.Tree.Items);
    }
    state.counters["nodes"] = form.Tree.Items.Count();
    return 0;
  });
}

void BM_Tree_PruneOnePass(benchmark::State& state) {
  TreeRemoval(state, [](web::TUniTreeNodes& items) { items.Prune([](const web::TUniTreeNode& n) { return n.Tag() == 1; }); });
}

void BM_Tree_DeleteEachNode(benchmark::State& state) {
  TreeRemoval(state, [](web::TUniTreeNodes& items) {
    std::vector<web::TUniTreeNode*> doomed;
    for (int i = 0; i < items.Count(); ++i)
      if (items[i]->Tag() == 1) doomed.push_back(items[i]);
    for (auto* n : doomed) items.Delete(n);
  });
}

BENCHMARK(BM_FunctionsTab_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionsTab_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionsTab_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignmentsTab_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignmentsTab_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree_PruneOnePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree_DeleteEachNode)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
