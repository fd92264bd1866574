// services_bench: the session's access fold and due-slot values on the generated 10,000-worker organisation,
// each against the bare SQL reads it needs, with the statements each sends (counter "queries").
//
//   services_bench [--org FILE.sqlite] [benchmark options]
//
// Without --org the organisation is generated once into /tmp/kr-services-bench.sqlite (seed 1, the default
// scale), with one more user's 50 triggers and a year of their values.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <unordered_map>

#include <soci/soci.h>

#include "bench/support/OrgOption.h"
#include "core/access/AccessRights.h"
#include "core/entities/Entities.h"
#include "core/metrics/MetricValues.h"
#include "core/metrics/TriggerSchedule.h"
#include "platform/datetime/Format.h"
#include "platform/db/Connection.h"
#include "platform/orm/ObjectManager.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace {

// Today for the generated data and the end of every due-slot window.
const datetime::TDateTime kToday = datetime::EncodeDate(2026, 12, 1);
constexpr int kBenchTriggers = 50;

using QueryCounter = db::StatementCounter;

// 50 triggers of every type on metrics of every kind for `user`, with values at three of four slots of the
// year before kToday.
void AddBenchUserTriggers(orm::TObjectManager& m, int user) {
  // Fields ordered by Id; trigger i uses field i modulo their count, so with 20 fields triggers 0,
  // 20 and 40 share the first.
  const auto fields = m.Find<TLiteUserFields>().OrderBy("Id").List();
  // Starts 366 days before kToday, at a fixed time of day, so the value walk below covers a little
  // more than a year.
  const datetime::TDateTime start = datetime::IncDay(kToday, -366) + datetime::EncodeTime(9, 30);
  for (int i = 0; i < kBenchTriggers; ++i) {
    const TLiteUserFields& f = fields[static_cast<std::size_t>(i) % fields.size()];
    TLiteUserFieldMetricTrigger t;
    // Types cycle through 0–3, frequencies through 1–7 days, and even triggers also fire on the
    // month's last day.
    t.TriggerType = i % 4;
    t.TriggerStartDate = start;
    t.TriggerEndDate = datetime::IncDay(kToday, 30);
    t.TriggerFrequencyDays = 1 + i % 7;
    t.Mon = t.Wed = t.Fri = true;
    t.n1 = t.n10 = t.n20 = true;
    t.LastDayOfMonth = i % 2 == 0;
    t.UserFieldId = f.Id;
    t.UserFieldObject = f.UserFieldObject;
    // Element ids 1 to 50, one per trigger.
    t.ElementId = 1 + i;
    t.UserId = user;
    t.AllowedDelayDays = 3;
    m.Save(t);
    int n = 0;
    // Walks every day from the start's date up to, but not including, kToday.
    for (datetime::TDateTime day = datetime::DateOf(start); day < kToday; day = datetime::IncDay(day, 1)) {
      // Days without a slot are skipped before `n` moves, so n counts slot days only; every fourth
      // one (n = 4, 8, …) gets no value, giving three of four.
      if (TriggerSlotsOnDay(t, day) == 0 || ++n % 4 == 0) continue;
      const datetime::TDateTime at = TriggerSlotTime(t, day);
      // The value table follows the field's type; any type other than the three listed gets a file
      // row.
      switch (f.UserFieldType) {
        // 10 + n makes each slot's real value different.
        case 48: { TLiteUserFieldMetricDataReal v{0, at, user, 10.0 + n, 0, 0, 0, f.Id, f.UserFieldObject, t.ElementId}; m.Save(v); break; }
        case 49: { TLiteUserFieldMetricDataString v{0, at, user, std::string("text"), f.Id, f.UserFieldObject, t.ElementId}; m.Save(v); break; }
        // True on every third slot day.
        case 50: { TLiteUserFieldMetricDataBoolean v{0, at, user, n % 3 == 0, f.Id, f.UserFieldObject, t.ElementId}; m.Save(v); break; }
        default: { TLiteUserFieldMetricDataFile v{0, at, user, std::string("v.txt"), orm::TBlob{"v"}, f.Id, f.UserFieldObject, t.ElementId}; m.Save(v); break; }
      }
    }
  }
}

struct BenchState {
  // The one connection every benchmark reads through and counts statements on.
  db::Connection c;
  int user = -1;  // a user whose module levels are all 0: every answer comes from the item rows
  TModuleAccessLevels levels;
  // The ids of all workers and all org elements, in the order the mapper lists them.
  std::vector<int> workers, orgElements;
  std::vector<TLiteUserFieldMetricTrigger> triggers;  // the bench user's 50

  // Wraps `c` anew on each call.
  TSessionDatabase Session() { return TSessionDatabase(c, "SQLite"); }
};

// Replaced by --org in main before State first opens it.
std::filesystem::path g_org = "/tmp/kr-services-bench.sqlite";

BenchState& State() {
  static std::unique_ptr<BenchState> s = [] {
    // Generates only when the file is absent; an existing file is used as it is.
    if (!std::filesystem::exists(g_org)) {
      std::cerr << "generating " << g_org << " ...\n";
      tools::WriteSqliteOrganisation(g_org, [](orm::TObjectManager& m) {
        tools::SyntheticScale scale;
        scale.Today = kToday;
        tools::FillSyntheticOrganisation(m, scale);
        // The bench triggers go to the user with the highest Id.
        AddBenchUserTriggers(m, m.Find<TLiteUsersList>().OrderBy("Id").List().back().Id);
      });
    }
    auto st = std::make_unique<BenchState>();
    st->c = db::Connection::Open(tools::SqliteParams(g_org, false));
    orm::TObjectManager m(st->c, "SQLite");
    // The restricted user with the most worker rows.
    std::map<int, int> rowsOf;
    // Counts the worker-access rows of each user.
    for (const auto& r : m.Find<TLiteWorkerAccess>().List()) ++rowsOf[r.UserId];
    // Keeps the user with the most rows; std::map visits ids in ascending order and the test is
    // strict, so a tie goes to the lowest id. With no rows at all, `user` stays -1.
    for (const auto& [u, n] : rowsOf)
      if (st->user < 0 || n > rowsOf[st->user]) st->user = u;
    // In Id order, each access row whose module has a level field writes that field, so a later
    // row for the same module wins.
    for (const auto& r : m.Find<TLiteUsersAccess>().Where(orm::Eq("UserId", st->user)).OrderBy("Id").List())
      if (auto f = ModuleLevelField(r.ModuleID)) st->levels.*f = r.AccessId;
    for (const auto& w : m.Find<TLiteWorker>().Select({"Id"}).List()) st->workers.push_back(w.Id);
    for (const auto& e : m.Find<TLiteOrgTree>().Select({"Id"}).List()) st->orgElements.push_back(e.Id);
    // The same highest-Id user the generation gave the bench triggers.
    const int last = m.Find<TLiteUsersList>().OrderBy("Id").List().back().Id;
    st->triggers = m.Find<TLiteUserFieldMetricTrigger>().Where(orm::Eq("UserId", last)).OrderBy("Id").List();
    std::cerr << "user " << st->user << " (worker level " << st->levels.WorkersAccess << ", " << rowsOf[st->user]
              << " worker rows), " << st->workers.size() << " workers, " << st->orgElements.size()
              << " org elements, " << st->triggers.size() << " triggers of user " << last << "\n";
    return st;
  }();
  return *s;
}

// Items processed are iterations × items: 10 iterations over 10,000 workers give 100,000.
void Report(benchmark::State& state, const QueryCounter& q, std::size_t items) {
  state.counters["queries"] = benchmark::Counter(static_cast<double>(q.Count()) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(items)));
}

// ---- the access of every worker ----

void BM_WorkerAccess_OneItem(benchmark::State& state) {
  auto& s = State();
  // Built before the counter, so only the per-worker lookups count.
  const TAccessRights rights(s.Session(), {s.user, 0}, s.levels);
  QueryCounter q(s.c);
  for (auto _ : state) {
    long sum = 0;
    // Summing keeps every result in use, so none of the calls can be dropped.
    for (int w : s.workers) sum += rights.GetWorkerAccess(w);
    benchmark::DoNotOptimize(sum);
  }
  Report(state, q, s.workers.size());
}

void BM_WorkerAccess_BareSqlPerItem(benchmark::State& state) {
  auto& s = State();
  QueryCounter q(s.c);
  for (auto _ : state) {
    long sum = 0;
    for (int w : s.workers) {
      // One query per worker; the last row in ID order wins, and a worker with none counts as -1.
      const auto rows = s.c.Query("SELECT ACCESS_ID FROM LITE_WORKER_ACCESS WHERE WORKER_ID = :w AND USER_ID = :u ORDER BY ID",
                                  {w, s.user}, {db::FieldType::Int64});
      sum += rows.empty() ? -1 : db::AsInt64(rows.back()[0]);
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, q, s.workers.size());
}

void BM_WorkerAccess_Snapshot(benchmark::State& state) {
  auto& s = State();
  const TAccessRights rights(s.Session(), {s.user, 0}, s.levels);
  QueryCounter q(s.c);
  for (auto _ : state) {
    // Built inside the loop, so the snapshot's reads are timed and counted on every iteration.
    TAccessSnapshot snapshot(rights);
    long sum = 0;
    for (int w : s.workers) sum += snapshot.GetWorkerAccess(w);
    benchmark::DoNotOptimize(sum);
  }
  Report(state, q, s.workers.size());
}

void BM_WorkerAccess_BareSqlOnce(benchmark::State& state) {
  auto& s = State();
  QueryCounter q(s.c);
  for (auto _ : state) {
    // One query for all the user's rows; in ID order, a later row for a worker overwrites an
    // earlier one, and absent workers give -1.
    std::unordered_map<int, int> last;
    for (const auto& r : s.c.Query("SELECT WORKER_ID, ACCESS_ID FROM LITE_WORKER_ACCESS WHERE USER_ID = :u ORDER BY ID",
                                   {s.user}, {db::FieldType::Int64, db::FieldType::Int64}))
      last[static_cast<int>(db::AsInt64(r[0]))] = static_cast<int>(db::AsInt64(r[1]));
    long sum = 0;
    for (int w : s.workers) {
      const auto it = last.find(w);
      sum += it == last.end() ? -1 : it->second;
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, q, s.workers.size());
}

// ---- the inherited access of every org element ----

void BM_FullOrgAccess_OneItem(benchmark::State& state) {
  auto& s = State();
  // Built before the counter, so only the per-element lookups count.
  const TAccessRights rights(s.Session(), {s.user, 0}, s.levels);
  QueryCounter q(s.c);
  for (auto _ : state) {
    long sum = 0;
    for (int e : s.orgElements) sum += rights.GetFullOrgAccess(e);
    benchmark::DoNotOptimize(sum);
  }
  Report(state, q, s.orgElements.size());
}

void BM_FullOrgAccess_Snapshot(benchmark::State& state) {
  auto& s = State();
  const TAccessRights rights(s.Session(), {s.user, 0}, s.levels);
  QueryCounter q(s.c);
  for (auto _ : state) {
    // Built inside the loop, so the snapshot's reads are timed and counted on every iteration.
    TAccessSnapshot snapshot(rights);
    long sum = 0;
    for (int e : s.orgElements) sum += snapshot.GetFullOrgAccess(e);
    benchmark::DoNotOptimize(sum);
  }
  Report(state, q, s.orgElements.size());
}

// The two reads the inherited fold needs, without the mapper: the user's org rows and the tree's parents.
void BM_FullOrgAccess_BareSqlOnce(benchmark::State& state) {
  auto& s = State();
  QueryCounter q(s.c);
  for (auto _ : state) {
    // Only the two maps are built; no inherited value is computed from them.
    std::unordered_map<int, int> last, parent;
    for (const auto& r : s.c.Query("SELECT ORG_ELEMENT_ID, ACCESS_ID FROM LITE_ORG_ACCESS WHERE USER_ID = :u ORDER BY ID",
                                   {s.user}, {db::FieldType::Int64, db::FieldType::Int64}))
      last[static_cast<int>(db::AsInt64(r[0]))] = static_cast<int>(db::AsInt64(r[1]));
    for (const auto& r : s.c.Query("SELECT ID, ELEMENT_PARENT_ID FROM LITE_ORG_TREE", {},
                                   {db::FieldType::Int64, db::FieldType::Int64}))
      parent[static_cast<int>(db::AsInt64(r[0]))] = static_cast<int>(db::AsInt64(r[1]));
    benchmark::DoNotOptimize(last.size() + parent.size());
  }
  Report(state, q, s.orgElements.size());
}

// ---- the due slots of a user with 50 triggers over a year ----

void DueSlots(benchmark::State& state, bool period) {
  auto& s = State();
  // The single-value reader, used directly by the one-slot form and as the source of the period
  // form.
  const TMetricValues single(s.Session());
  const auto formats = datetime::DefaultFormatSettings();
  // A 365-day window ending at kToday.
  const datetime::TDateTime from = datetime::IncDay(kToday, -365), to = kToday;
  QueryCounter q(s.c);
  std::size_t rows = 0;
  for (auto _ : state) {
    std::vector<TDueSlotRow> list;
    if (period) {
      // Built inside the loop, so the period form's reads are timed and counted on every
      // iteration.
      const TPeriodValues values(single, s.triggers, from, to);
      // The user comes from the first of the bench triggers.
      list = BuildDueSlotList(s.triggers, s.triggers.front().UserId, from, to, false, values, formats);
    } else {
      list = BuildDueSlotList(s.triggers, s.triggers.front().UserId, from, to, false, single, formats);
    }
    rows = list.size();
    benchmark::DoNotOptimize(list.data());
  }
  // The list length from the last iteration.
  state.counters["rows"] = static_cast<double>(rows);
  Report(state, q, rows);
}

void BM_DueSlots_OneSlot(benchmark::State& state) { DueSlots(state, false); }
void BM_DueSlots_Period(benchmark::State& state) { DueSlots(state, true); }

// The reads the period form makes, without the mapper: the metrics' kinds and the user's values of each table.
void BM_DueSlots_BareSqlOnce(benchmark::State& state) {
  auto& s = State();
  QueryCounter q(s.c);
  for (auto _ : state) {
    // The fields read once, then each value table for the bench user; `n` sums all the rows.
    std::size_t n = s.c.Query("SELECT ID, USER_FIELD_TYPE FROM LITE_USER_FIELDS").size();
    for (const char* table : {"LITE_USER_FIELD_METRIC_DATA_REAL", "LITE_USER_FIELD_METRIC_DATA_STRING",
                              "LITE_USER_FIELD_METRIC_DATA_BOOLEAN", "LITE_USER_FIELD_METRIC_DATA_FILE"})
      n += s.c.Query(std::string("SELECT ID, DATE_DATA, USER_FIELD_ID, USER_FIELD_OBJECT, ELEMENT_ID FROM ") + table +
                     " WHERE USER_ID = :u ORDER BY ID", {s.triggers.front().UserId}).size();
    benchmark::DoNotOptimize(n);
  }
  // One item per iteration: the whole read set counts as a single load.
  Report(state, q, 1);
}

BENCHMARK(BM_WorkerAccess_OneItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerAccess_BareSqlPerItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerAccess_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerAccess_BareSqlOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullOrgAccess_OneItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullOrgAccess_Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullOrgAccess_BareSqlOnce)->Unit(benchmark::kMillisecond);
// Run for exactly one iteration.
BENCHMARK(BM_DueSlots_OneSlot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DueSlots_Period)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueSlots_BareSqlOnce)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  TakeOrgOption(argc, argv, g_org);
  benchmark::Initialize(&argc, argv);
  // Any argument the library does not recognise ends the program with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Builds the state, generating the organisation if needed, before any benchmark starts, so that
  // work stays outside every timing.
  State();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
