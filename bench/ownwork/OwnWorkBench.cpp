// ownwork_bench: the main page's functions, documents and assignments tabs on the generated organisation at its
// default scale (10,000 workers, 50,000 function blocks, 20,000 documents, seed 1, SQLite). The functions and
// assignments tabs for the first user whose worker holds posts and a role in a responsible group, the documents
// tab for the first user linked to a worker whose documents module is at level 4. Each tab's load runs through
// the page (the timer tick, the answer rendered): built (after the re-read, which deletes the view cache file)
// and shown from the file the build wrote; by its loader alone (the tree built, nothing rendered); and against
// the bare SQL statements reading the same rows in the same run (hand-written, no mapper, no tree). The restores
// of the two trees from their files are measured alone too. The tree's removals are measured on a tree of the
// functions tab's size: one pass of the prune against one Delete per removed node. Counters: "queries" per load,
// "nodes" of the tree, "answer_bytes" of the tick's answer, "heap_kept_bytes" the heap the session holds after a
// load beyond what it held with the tree empty.
//
//   ownwork_bench [--org FILE.sqlite] [benchmark options]
//
// The organisation is /tmp/org10k.sqlite unless --org names another; it is generated there when missing.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/support/OrgOption.h"
#include "core/session/MainModule.h"
#include "core/trees/ViewCacheWriter.h"
#include "core/trees/ViewCaches.h"
#include "pages/Main.h"
#include "platform/db/Connection.h"
#include "tests/pages/GeneratedOrgSession.h"
#include "tests/pages/SyntheticPortal.h"

namespace {

namespace fs = std::filesystem;
using FT = db::FieldType;

fs::path g_org = "/tmp/org10k.sqlite";

struct Portal {
  pages_test::SyntheticUser user;
  std::unique_ptr<pages_test::GeneratedOrgSession> session;
  web::TestSession* t = nullptr;
  TMainForm* page = nullptr;
  db::Connection c;  // the bare statements' own connection

  TUniMainModule& Module() { return session->Module(); }
};

void EnsureOrganisation() {
  if (fs::exists(g_org)) return;
  std::cerr << "generating " << g_org << " ...\n";
  tools::WriteSqliteOrganisation(g_org, [](orm::TObjectManager& m) {
    tools::FillSyntheticOrganisation(m, pages_test::ScaleOf(10000, 50000, 20000));
  });
}

int UserIdOf(orm::TObjectManager& m, const std::string& name) {
  for (const auto& u : m.Find<TLiteUsersList>().Where(orm::Eq("UserName", name)).List()) return u.Id;
  throw std::logic_error("no user " + name);
}

// The main page of the user picked from the organisation, its personal tab loaded and the tabs opened and
// loaded once; the session's own portal folder (view cache files) is `home`.
template <class Pick>
std::unique_ptr<Portal> OpenPortal(const char* home, Pick pick,
                                   std::initializer_list<std::pair<web::TUniTabSheet TMainForm::*,
                                                                   web::TUniTimer TMainForm::*>> tabs) {
  EnsureOrganisation();
  auto st = std::make_unique<Portal>();
  st->c = db::Connection::Open(tools::SqliteParams(g_org, false));
  orm::TObjectManager m(st->c, "SQLite");
  st->user = pick(m);
  const fs::path folder = fs::temp_directory_path() / home;
  fs::remove_all(folder / "cache");
  st->session = std::make_unique<pages_test::GeneratedOrgSession>(g_org, folder, UserIdOf(m, st->user.Name));
  st->t = &st->session->T();
  st->page = &st->session->Page();
  web::TestSession& t = *st->t;
  t.Tick(st->page->LoadPersonalTimer);
  for (auto [tab, timer] : tabs) {
    t.ActivateTab(st->page->*tab);
    t.Tick(st->page->*timer);
  }
  std::cerr << "user " << st->user.Name << ", worker " << st->page->WorkerId.Text() << "\n";
  return st;
}

// The functions and assignments tabs: a user whose worker holds posts and a role in a responsible group.
Portal& State() {
  static std::unique_ptr<Portal> p =
      OpenPortal("kr-ownwork-bench-functions", [](orm::TObjectManager& m) { return pages_test::PickWorkingUser(m); },
                 {{&TMainForm::Tab_MyFunctions, &TMainForm::LoadFunctionsTimer},
                  {&TMainForm::Tab_Assignments, &TMainForm::LoadAssignmentsTimer}});
  return *p;
}

// The documents tab: the first user linked to a worker whose documents module is at level 4.
Portal& DocumentsState() {
  static std::unique_ptr<Portal> p =
      OpenPortal("kr-ownwork-bench-documents", [](orm::TObjectManager& m) { return pages_test::PickLinkedUser(m, 4); },
                 {{&TMainForm::Tab_MyDocuments, &TMainForm::LoadDocumentsTimer}});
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

// A tab of the page: its re-read button, its load timer and its tree.
struct Tab {
  web::TUniButton TMainForm::*ReRead;
  web::TUniTimer TMainForm::*Timer;
  web::TUniTreeView TMainForm::*Tree;
  TViewCacheKind Kind;
};
const Tab kFunctions{&TMainForm::Button_ReReadMyFunctions, &TMainForm::LoadFunctionsTimer, &TMainForm::MyFunctionsTree,
                     TViewCacheKind::Functions};
const Tab kDocuments{&TMainForm::Button_ReReadMyDocuments, &TMainForm::LoadDocumentsTimer, &TMainForm::MyDocumentsTree,
                     TViewCacheKind::Documents};

// The heap in use beyond the test session's last answer (which the session itself no longer holds).
double HeapInUse(Portal& p) {
  return static_cast<double>(mallinfo2().uordblks) - static_cast<double>(p.t->LastAnswer().capacity());
}

// One load of the tab through the page, the answer rendered: built (the re-read deletes the view cache file,
// the load hands the tree to the view cache writer, whose write is waited for outside the timing) or shown from
// the file (the timer switched on as the tab's first opening does).
void PageLoad(benchmark::State& state, Portal& p, const Tab& tab, bool fromCache) {
  auto load = [&] {
    if (fromCache)
      p.t->Run([&] { (p.page->*tab.Timer).SetEnabled(true); });
    else
      p.t->Click(p.page->*tab.ReRead);
    return p.t->Tick(p.page->*tab.Timer).size();
  };
  if (fromCache && !p.t->Run([&] { return fs::exists(p.page->ViewCacheFileOf(tab.Kind)); })) load();
  db::StatementCounter q(p.Module().UniConnection);
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = load();
    state.PauseTiming();
    TViewCacheWriter::Instance().SettleAll();
    state.ResumeTiming();
  }
  Report(state, q);
  state.counters["nodes"] = (p.page->*tab.Tree).Items.Count();
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  p.t->Run([&] { (p.page->*tab.Tree).Items.Clear(); });
  const double empty = HeapInUse(p);
  load();
  TViewCacheWriter::Instance().SettleAll();  // the list handed to the writer is freed once the file is written
  state.counters["heap_kept_bytes"] = HeapInUse(p) - empty;
}

// The tab's load inside the session, nothing rendered: built without the view cache, built writing its file (the
// file deleted first; the writer's write waited for), or shown from the file.
enum class LoadKind { NoCache, WritingCache, FromCache };
void ServerLoad(benchmark::State& state, Portal& p, const Tab& tab, void (TMainForm::*load)(), LoadKind kind) {
  TUniMainModule& m = p.Module();
  db::StatementCounter q(m.UniConnection);
  m.EnableDBCache = kind != LoadKind::NoCache;
  p.t->Run([&] {
    const fs::path file = p.page->ViewCacheFileOf(tab.Kind);
    if (kind == LoadKind::FromCache && !fs::exists(file)) (p.page->*load)();
    for (auto _ : state) {
      if (kind == LoadKind::WritingCache) DeleteViewCache(file);
      (p.page->*load)();
      if (kind == LoadKind::WritingCache) TViewCacheWriter::Instance().SettleAll();
    }
  });
  m.EnableDBCache = true;
  Report(state, q);
  state.counters["nodes"] = (p.page->*tab.Tree).Items.Count();
}

void BM_FunctionsTab_Loader(benchmark::State& state) {
  ServerLoad(state, State(), kFunctions, &TMainForm::LoadFunctionsData, LoadKind::NoCache);
}
void BM_FunctionsTab_LoadWritingCache(benchmark::State& state) {
  ServerLoad(state, State(), kFunctions, &TMainForm::LoadFunctionsData, LoadKind::WritingCache);
}
void BM_FunctionsTab_LoadFromCache(benchmark::State& state) {
  ServerLoad(state, State(), kFunctions, &TMainForm::LoadFunctionsData, LoadKind::FromCache);
}
void BM_DocumentsTab_Loader(benchmark::State& state) {
  ServerLoad(state, DocumentsState(), kDocuments, &TMainForm::LoadDocumentsData, LoadKind::NoCache);
}
void BM_DocumentsTab_LoadWritingCache(benchmark::State& state) {
  ServerLoad(state, DocumentsState(), kDocuments, &TMainForm::LoadDocumentsData, LoadKind::WritingCache);
}
void BM_DocumentsTab_LoadFromCache(benchmark::State& state) {
  ServerLoad(state, DocumentsState(), kDocuments, &TMainForm::LoadDocumentsData, LoadKind::FromCache);
}

void BM_FunctionsTab_Page(benchmark::State& state) { PageLoad(state, State(), kFunctions, false); }
void BM_FunctionsTab_PageFromCache(benchmark::State& state) { PageLoad(state, State(), kFunctions, true); }
void BM_DocumentsTab_Page(benchmark::State& state) { PageLoad(state, DocumentsState(), kDocuments, false); }
void BM_DocumentsTab_PageFromCache(benchmark::State& state) { PageLoad(state, DocumentsState(), kDocuments, true); }

// The worker's held posts and roles, and the resolution's statements from them; the FunctionIDs met, each once.
struct BareWorker {
  std::vector<int> posts, roles;
  std::vector<std::string> functions;
  size_t rows = 0;
};
std::vector<int> BarePosts(db::Connection& c, int w) {
  const std::vector<int> staffIds =
      Ints(c.Query("SELECT ID, STAFF_ID FROM LITE_WORKER_STAFF WHERE WORKER_ID = :w AND WORKER_STATUS = 0 ORDER BY ID",
                   {w}, {FT::Int64, FT::Int64}),
           1);
  return Ints(c.Query("SELECT ID, ORG_ELEMENT_ID FROM LITE_STAFF WHERE ID IN (" + Placeholders("s", staffIds.size()) +
                          ")", Params(staffIds), {FT::Int64, FT::Int64}),
              1);
}
std::vector<int> BareRoles(db::Connection& c, int w) {
  return Ints(c.Query("SELECT ID, ROLE_ID FROM LITE_ROLE_RESPONSIBLE WHERE WORKER_ID = :w ORDER BY ID", {w},
                      {FT::Int64, FT::Int64}),
              1);
}
std::vector<db::Param> TextParams(const std::vector<std::string>& v) {
  std::vector<db::Param> out;
  for (const auto& s : v) out.emplace_back(s);
  return out;
}
// The non-null texts of column `col`, each once.
std::vector<std::string> DistinctTexts(const std::vector<db::Row>& rows, size_t col) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto& r : rows)
    if (!db::IsNull(r[col]) && seen.insert(db::AsText(r[col])).second) out.push_back(db::AsText(r[col]));
  return out;
}
BareWorker BareResolution(db::Connection& c, std::vector<int> posts, std::vector<int> roles) {
  BareWorker b{std::move(posts), std::move(roles), {}, 0};
  const auto& p = b.posts;
  const auto& r = b.roles;
  const std::vector<int> groups =
      Ints(c.Query("SELECT ID, RESPONSIBLE_GROUP_ID FROM LITE_RESPONSIBLE_GROUP_MEMBERS WHERE (ELEMENT_TYPE_ID = 0 "
                       "AND ELEMENT_ID IN (" + Placeholders("p", p.size()) + ")) OR (ELEMENT_TYPE_ID = 1 AND "
                       "ELEMENT_ID IN (" + Placeholders("r", r.size()) + ")) ORDER BY ID",
                   Params(p, r), {FT::Int64, FT::Int64}),
           1);
  std::vector<db::Row> functions =
      c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_FUNCTIONS_BLOCKS WHERE (CONTROLLER_TYPE = '0' AND "
              "CONTROLLER_ID IN (" + Placeholders("p", p.size()) + ")) OR (CONTROLLER_TYPE = '1' AND "
              "CONTROLLER_ID IN (" + Placeholders("r", r.size()) + ")) OR (CONTROLLER_TYPE = '3' AND "
              "CONTROLLER_ID IN (" + Placeholders("g", groups.size()) + "))",
              Params(p, r, groups), {FT::Int64, FT::Text});
  auto add = [&](std::vector<db::Row>&& more) {
    for (auto& row : more) functions.push_back(std::move(row));
  };
  add(c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_POST_IDFUNCTION_IDBLOCKS WHERE POST_ID IN (" +
                  Placeholders("p", p.size()) + ")", Params(p), {FT::Int64, FT::Text}));
  add(c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_ROLE_IDFUNCTION_IDBLOCKS WHERE ROLE_ID IN (" +
                  Placeholders("r", r.size()) + ")", Params(r), {FT::Int64, FT::Text}));
  const std::vector<std::string> blockIds =
      DistinctTexts(c.Query("SELECT ID, BLOCK_ID FROM LITE_PROCESS_RESPONSIBLE_GROUPS_BLOCKS WHERE "
                            "RESPONSIBLE_GROUP_ID IN (" + Placeholders("g", groups.size()) + ")",
                            Params(groups), {FT::Int64, FT::Text}),
                    1);
  add(c.Query("SELECT ID, FUNCTION_ID FROM LITE_PROCESS_RESPONSIBLE_GROUP_IDFUNCTION_IDBLOCKS WHERE "
              "RESPONSIBLE_GROUP_BLOCK_ID IN (" + Placeholders("b", blockIds.size()) + ")",
              TextParams(blockIds), {FT::Int64, FT::Text}));
  b.rows = functions.size();
  b.functions = DistinctTexts(functions, 1);
  return b;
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
    rows += BareResolution(c, BarePosts(c, w), BareRoles(c, w)).rows;
    benchmark::DoNotOptimize(rows);
  }
  Report(state, q);
}

// ---- documents tab ----

// The same rows: the level-4 user reads no access rows.
void BM_DocumentsTab_BareSql(benchmark::State& state) {
  Portal& p = DocumentsState();
  db::Connection& c = p.c;
  const int w = p.user.WorkerId;
  db::StatementCounter q(c);
  for (auto _ : state) {
    size_t rows = c.Query("SELECT ID, CATEGORY_PARENT_ID, CATEGORY_NAME FROM LITE_DOC_CATEGORIES "
                          "ORDER BY CATEGORY_NAME, ID", {}, {FT::Int64, FT::Int64, FT::Text})
                      .size();
    rows += c.Query("SELECT ID, DOCUMENT_NAME FROM LITE_DOCUMENT ORDER BY DOCUMENT_NAME, ID", {},
                    {FT::Int64, FT::Text})
                .size();
    rows += c.Query("SELECT ID, DOCUMENT_ID, CATEGORY_ID FROM LITE_DOCUMENT_CATEGORY ORDER BY ID", {},
                    {FT::Int64, FT::Int64, FT::Int64})
                .size();
    const BareWorker b = BareResolution(c, BarePosts(c, w), BareRoles(c, w));
    const std::vector<std::string> documentBlocks =
        DistinctTexts(c.Query("SELECT ID, DOCUMENT_BLOCK_ID FROM LITE_PROCESS_DOCUMENT_IDFUNCTION_IDBLOCKS WHERE "
                              "FUNCTION_ID IN (" + Placeholders("f", b.functions.size()) + ")",
                              TextParams(b.functions), {FT::Int64, FT::Text}),
                      1);
    rows += c.Query("SELECT ID, DOCUMENT_ID FROM LITE_PROCESS_DOCUMENTS_BLOCKS WHERE BLOCK_ID IN (" +
                        Placeholders("b", documentBlocks.size()) + ") AND DOCUMENT_ID <> -1",
                    TextParams(documentBlocks), {FT::Int64, FT::Int64})
                .size();
    const std::vector<std::string> groupBlocks =
        DistinctTexts(c.Query("SELECT ID, DOCUMENT_GROUP_BLOCK_ID FROM LITE_PROCESS_DOCUMENT_GROUP_IDFUNCTION_IDBLOCKS "
                              "WHERE FUNCTION_ID IN (" + Placeholders("f", b.functions.size()) + ")",
                              TextParams(b.functions), {FT::Int64, FT::Text}),
                      1);
    rows += c.Query("SELECT ID, DOCUMENT_GROUP_ID FROM LITE_PROCESS_DOCUMENT_GROUPS_BLOCKS WHERE BLOCK_ID IN (" +
                        Placeholders("b", groupBlocks.size()) + ") AND DOCUMENT_GROUP_ID <> -1",
                    TextParams(groupBlocks), {FT::Int64, FT::Int64})
                .size();
    std::vector<db::Param> who{w};
    for (const auto& v : Params(b.posts, b.roles)) who.push_back(v);
    rows += c.Query("SELECT ID, DOCUMENT_ID, ELEMENT_ID, ELEMENT_TYPE_ID FROM LITE_DOCUMENT_RESPONSIBLE WHERE "
                    "(ELEMENT_TYPE_ID = 0 AND ELEMENT_ID = :w) OR (ELEMENT_TYPE_ID = 1 AND ELEMENT_ID IN (" +
                        Placeholders("p", b.posts.size()) + ")) OR (ELEMENT_TYPE_ID = 2 AND ELEMENT_ID IN (" +
                        Placeholders("r", b.roles.size()) + ")) ORDER BY ID",
                    who, {FT::Int64, FT::Int64, FT::Int64, FT::Int64})
                .size();
    benchmark::DoNotOptimize(rows);
  }
  Report(state, q);
}

// ---- view caches ----

// The restore of a tree from the file its tab's last build wrote into a node list, no tree control filled.
template <class Restore>
void CacheRestore(benchmark::State& state, Portal& p, const Tab& tab, Restore restore) {
  const fs::path file = p.t->Run([&] { return p.page->ViewCacheFileOf(tab.Kind); });
  if (!fs::exists(file)) {
    state.SkipWithError("no cache file");
    return;
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
  size_t nodes = 0;
  for (auto _ : state) nodes = restore(file)->size();
  state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_Cache_RestoreFunctions(benchmark::State& state) {
  CacheRestore(state, State(), kFunctions, RestoreFunctionsCache);
}
void BM_Cache_RestoreDocuments(benchmark::State& state) {
  CacheRestore(state, DocumentsState(), kDocuments, RestoreDocumentsCache);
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
    const std::vector<int> posts = BarePosts(c, w);
    const std::vector<int> subdivisions =
        Ints(c.Query("SELECT ID, ELEMENT_SUBDIVISION_ID FROM LITE_ORG_TREE WHERE ID IN (" +
                         Placeholders("p", posts.size()) + ")", Params(posts), {FT::Int64, FT::Int64}),
             1);
    size_t rows = c.Query("SELECT ID, ELEMENT_PARENT_ID FROM LITE_ORG_TREE WHERE ELEMENT_PARENT_ID IN (" +
                              Placeholders("s", subdivisions.size()) + ") AND ELEMENT_TYPE = 0",
                          Params(subdivisions), {FT::Int64, FT::Int64})
                      .size();
    const std::vector<int> roles = BareRoles(c, w);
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
BENCHMARK(BM_FunctionsTab_PageFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionsTab_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionsTab_LoadWritingCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionsTab_LoadFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunctionsTab_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsTab_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsTab_PageFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsTab_Loader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsTab_LoadWritingCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsTab_LoadFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentsTab_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cache_RestoreFunctions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cache_RestoreDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignmentsTab_Page)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignmentsTab_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree_PruneOnePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tree_DeleteEachNode)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  TakeOrgOption(argc, argv, g_org);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
