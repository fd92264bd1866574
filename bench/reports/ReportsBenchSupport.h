#pragma once
// What reports_bench and reports_panels_bench share: the generated organisation, the column and table names
// their bare SQL is written with, the "queries" counter, and a main that registers page/, loader/ and bare/
// for each entry.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "bench/support/OrgOption.h"
#include "tests/pages/GeneratedOrgSession.h"

namespace reports_bench {

template <class E, class M>
std::string Col(M E::*member) {
  return orm::MappingOf<E>().ColumnOf(member).ColumnName;
}
template <class E>
std::string Table() {
  return orm::MappingOf<E>().TableName();
}

// Generates the organisation at its default scale into `org` unless an earlier run left it there.
inline void EnsureOrganisation(const std::filesystem::path& org) {
  if (std::filesystem::exists(org)) return;
  std::cerr << "generating " << org << " ...\n";
  tools::WriteSqliteOrganisation(
      org, [](orm::TObjectManager& m) { tools::FillSyntheticOrganisation(m, tools::SyntheticScale{}); });
}

// Statements per iteration.
inline void CountQueries(benchmark::State& state, const db::StatementCounter& q) {
  state.counters["queries"] =
      benchmark::Counter(static_cast<double>(q.Count()) / static_cast<double>(state.iterations()));
}

template <class Entry>
using Run = void (*)(benchmark::State&, const Entry&);

// Takes "--org FILE" into `org`, then registers page/, loader/ and bare/ for each of `entries()` (asked for only
// after the options are read: listing them opens the organisation) and runs what the options select.
template <class Entry, class Entries>
int Main(int argc, char** argv, std::filesystem::path& org, Entries entries, Run<Entry> page, Run<Entry> loader,
         Run<Entry> bare) {
  TakeOrgOption(argc, argv, org);
  benchmark::Initialize(&argc, argv);
  for (const Entry& entry : entries()) {
    const std::string label = entry.Label;
    const std::pair<const char*, Run<Entry>> runs[] = {{"page/", page}, {"loader/", loader}, {"bare/", bare}};
    for (const auto& named : runs) {
      const Run<Entry> run = named.second;
      benchmark::RegisterBenchmark((named.first + label).c_str(), [&entry, run](benchmark::State& s) {
        run(s, entry);
      })->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace reports_bench
