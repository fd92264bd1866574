// metrics_bench: one load of the metric filling grid (the due slots of the default period, their values, metrics,
// element names, entry states and colours) for a user with 50 triggers on the generated 10,000-worker
// organisation, against the bare SQL reads the load needs, with the statements each sends (counter "queries").
//
//   metrics_bench [--org FILE.sqlite] [benchmark options]
//
// Without --org the organisation is generated once into /tmp/kr-metrics-bench.sqlite (seed 1, the default scale),
// with one more user whose 50 triggers of every type name org elements, workers, documents and processes, and a
// year of their values at three of four slots.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include <soci/soci.h>

#include "bench/support/OrgOption.h"
#include "core/entities/Entities.h"
#include "metrics/ParameterRows.h"
#include "platform/datetime/Clock.h"
#include "platform/datetime/Format.h"
#include "platform/db/Connection.h"
#include "platform/orm/ObjectManager.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace {

const datetime::TDateTime kToday = datetime::EncodeDate(2026, 12, 1);
constexpr int kBenchTriggers = 50;

using QueryCounter = db::StatementCounter;

// The bench user's 50 triggers: every type, every metric in turn, elements of four kinds.
void AddBenchUser(orm::TObjectManager& m) {
  TLiteUsersList u;
  u.UserName = "Metrics bench";
  m.Save(u);
  const auto fields = m.Find<TLiteUserFields>().OrderBy("Id").List();
  const auto org = m.Find<TLiteOrgTree>().Select({"Id"}).OrderBy("Id").List();
  const auto workers = m.Find<TLiteWorker>().Select({"Id"}).OrderBy("Id").List();
  const auto docs = m.Find<TLiteDocument>().Select({"Id"}).OrderBy("Id").List();
  const auto processes = m.Find<TLiteProcesses>().Select({"Id"}).OrderBy("Id").List();
  const datetime::TDateTime start = datetime::IncDay(kToday, -366) + datetime::EncodeTime(9, 30);
  for (int i = 0; i < kBenchTriggers; ++i) {
    const TLiteUserFields& f = fields[static_cast<std::size_t>(i) % fields.size()];
    const std::size_t k = static_cast<std::size_t>(i) * 37;
    const struct { int Object, Element; } element[] = {{0, org[k % org.size()].Id},
                                                       {3, workers[k % workers.size()].Id},
                                                       {4, docs[k % docs.size()].Id},
                                                       {9, processes[k % processes.size()].Id}};
    TLiteUserFieldMetricTrigger t;
    t.TriggerType = i % 4;
    t.TriggerStartDate = start;
    t.TriggerEndDate = datetime::IncDay(kToday, 30);
    t.TriggerFrequencyDays = 1 + i % 7;
    t.Mon = t.Wed = t.Fri = true;
    t.n1 = t.n10 = t.n20 = true;
    t.LastDayOfMonth = i % 2 == 0;
    t.UserFieldId = f.Id;
    t.UserFieldObject = element[i % 4].Object;
    t.ElementId = element[i % 4].Element;
    t.UserId = u.Id;
    t.AllowedDelayDays = 3;
    m.Save(t);
    int n = 0;
    for (datetime::TDateTime day = datetime::DateOf(start); day < kToday; day = datetime::IncDay(day, 1)) {
      if (TriggerSlotsOnDay(t, day) == 0 || ++n % 4 == 0) continue;
      const datetime::TDateTime at = TriggerSlotTime(t, day);
      const int o = t.UserFieldObject, e = t.ElementId;
      switch (f.UserFieldType) {
        case 48: { TLiteUserFieldMetricDataReal v{0, at, u.Id, 10.0 + n, 0, 0, 0, f.Id, o, e}; m.Save(v); break; }
        case 49: { TLiteUserFieldMetricDataString v{0, at, u.Id, std::string("text"), f.Id, o, e}; m.Save(v); break; }
        case 50: { TLiteUserFieldMetricDataBoolean v{0, at, u.Id, n % 3 == 0, f.Id, o, e}; m.Save(v); break; }
        default: { TLiteUserFieldMetricDataFile v{0, at, u.Id, std::string("v.txt"), orm::TBlob{"v"}, f.Id, o, e}; m.Save(v); break; }
      }
    }
  }
}

struct BenchState {
  db::Connection c;
  int user = -1;
  TSessionDatabase Session() { return TSessionDatabase(c, "SQLite"); }
};

std::filesystem::path g_org = "/tmp/kr-metrics-bench.sqlite";

BenchState& State() {
  static std::unique_ptr<BenchState> s = [] {
    if (!std::filesystem::exists(g_org)) {
      std::cerr << "generating " << g_org << " ...\n";
      tools::WriteSqliteOrganisation(g_org, [](orm::TObjectManager& m) {
        tools::SyntheticScale scale;
        scale.Today = kToday;
        tools::FillSyntheticOrganisation(m, scale);
        AddBenchUser(m);
      });
    }
    auto st = std::make_unique<BenchState>();
    st->c = db::Connection::Open(tools::SqliteParams(g_org, false));
    orm::TObjectManager m(st->c, "SQLite");
    st->user = m.Find<TLiteUsersList>().Where(orm::Eq("UserName", "Metrics bench")).List().at(0).Id;
    std::cerr << "user " << st->user << " with "
              << m.Find<TLiteUserFieldMetricTrigger>().Where(orm::Eq("UserId", st->user)).List().size()
              << " triggers\n";
    return st;
  }();
  return *s;
}

// The page's default period: a week either side of the database's "now".
const datetime::TDateTime kNow = kToday + datetime::EncodeTime(10, 0);

void BM_ParametersGrid_Load(benchmark::State& state) {
  auto& s = State();
  const datetime::FixedClock clock(kNow);
  const auto formats = datetime::DefaultFormatSettings();
  QueryCounter q(s.c);
  std::size_t rows = 0;
  for (auto _ : state) {
    const TParameterRows grid = LoadParameterRows(s.Session(), s.user, datetime::IncDay(kNow, -7),
                                                  datetime::IncDay(kNow, 7), false, clock, kNow, formats);
    rows = grid.Rows.size();
    benchmark::DoNotOptimize(grid.Rows.data());
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["queries"] = benchmark::Counter(static_cast<double>(q.Count()) / static_cast<double>(state.iterations()));
}

// The reads the load needs, by hand on the same connection: the user's triggers, their metrics, the values of
// the period in each value table, and the names of the four kinds of element.
void BM_ParametersGrid_BareSql(benchmark::State& state) {
  auto& s = State();
  const std::string from = "2026-11-24", to = "2026-12-09";
  QueryCounter q(s.c);
  for (auto _ : state) {
    std::size_t n = 0;
    const auto triggers = s.c.Query(
        "SELECT ID, USER_FIELD_ID, USER_FIELD_OBJECT, ELEMENT_ID, TRIGGER_TYPE, TRIGGER_START_DATE FROM "
        "LITE_USER_FIELD_METRIC_TRIGGER WHERE USER_ID = :u ORDER BY ID", {s.user});
    n += triggers.size();
    n += s.c.Query("SELECT ID, USER_FIELD_NAME, USER_FIELD_TYPE FROM LITE_USER_FIELDS WHERE ID IN (SELECT USER_FIELD_ID "
                   "FROM LITE_USER_FIELD_METRIC_TRIGGER WHERE USER_ID = :u)", {s.user}).size();
    for (const char* table : {"LITE_USER_FIELD_METRIC_DATA_REAL", "LITE_USER_FIELD_METRIC_DATA_STRING",
                              "LITE_USER_FIELD_METRIC_DATA_BOOLEAN", "LITE_USER_FIELD_METRIC_DATA_FILE"})
      n += s.c.Query(std::string("SELECT ID, DATE_DATA, USER_FIELD_ID, USER_FIELD_OBJECT, ELEMENT_ID FROM ") + table +
                     " WHERE USER_ID = :u AND DATE_DATA >= :f AND DATE_DATA < :t ORDER BY ID", {s.user, from, to}).size();
    const struct { int Object; const char* Sql; } names[] = {
        {0, "SELECT ID, ELEMENT_NAME FROM LITE_ORG_TREE WHERE ID IN (SELECT ELEMENT_ID FROM LITE_USER_FIELD_METRIC_TRIGGER WHERE USER_ID = :u AND USER_FIELD_OBJECT = 0)"},
        {3, "SELECT ID, WORKER_NAME FROM LITE_WORKER WHERE ID IN (SELECT ELEMENT_ID FROM LITE_USER_FIELD_METRIC_TRIGGER WHERE USER_ID = :u AND USER_FIELD_OBJECT = 3)"},
        {4, "SELECT ID, DOCUMENT_NAME FROM LITE_DOCUMENT WHERE ID IN (SELECT ELEMENT_ID FROM LITE_USER_FIELD_METRIC_TRIGGER WHERE USER_ID = :u AND USER_FIELD_OBJECT = 4)"},
        {9, "SELECT ID, PROCESS_NAME FROM LITE_PROCESSES WHERE ID IN (SELECT ELEMENT_ID FROM LITE_USER_FIELD_METRIC_TRIGGER WHERE USER_ID = :u AND USER_FIELD_OBJECT = 9)"},
    };
    for (const auto& nm : names) n += s.c.Query(nm.Sql, {s.user}).size();
    benchmark::DoNotOptimize(n);
  }
  state.counters["queries"] = benchmark::Counter(static_cast<double>(q.Count()) / static_cast<double>(state.iterations()));
}

BENCHMARK(BM_ParametersGrid_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParametersGrid_BareSql)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  TakeOrgOption(argc, argv, g_org);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  State();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
