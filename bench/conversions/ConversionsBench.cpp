// conversions_bench: the stored conversions on their own and against the reads they need.
// - every stored diagram of the generated organisation read for its classes and Hints, against the bare SQL
//   that reads the same blobs;
// - RTF to HTML of the four largest shared fixtures, in bytes per second;
// - ProcesstoBMP of a diagram of 200 blocks, against writing a blank bitmap of the same size;
// - ProcesstoBMP of a block with a 200,000-character Hint, and of 200,000 connectors between 20 blocks (and their
//   drawing alone), and the drawing of the most arrows one drawing shows, each across the largest picture;
// - the peak resident memory of four ProcesstoBMP at once of a 7,950 x 7,950 block (in a child process).
//
//   conversions_bench [--org FILE.sqlite] [benchmark options]
//
// Without --org the organisation is generated once into /tmp/kr-conversions-bench.sqlite (seed 1, the default
// scale).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "bench/support/OrgOption.h"
#include "core/cards/Conversions.h"
#include "platform/db/Connection.h"
#include "platform/diagram/Diagram.h"
#include "platform/diagram/DiagramPicture.h"
#include "platform/imaging/Bmp.h"
#include "platform/richtext/HtmlWriter.h"
#include "platform/richtext/RtfReader.h"
#include "tools/DemoDocuments.h"
#include "tools/OrganisationDatabase.h"
#include "tools/SyntheticOrganisation.h"

namespace {
namespace fs = std::filesystem;

fs::path g_org = "/tmp/kr-conversions-bench.sqlite";

constexpr const char* kDiagramSql =
    "SELECT PROCESS_DATA FROM LITE_PROCESSES UNION ALL SELECT CATEGORY_DATA FROM LITE_PROCESS_CATEGORIES";

db::Connection& Org() {
  static std::unique_ptr<db::Connection> c = [] {
    if (!fs::exists(g_org)) {
      std::cerr << "generating " << g_org << " ...\n";
      tools::WriteSqliteOrganisation(g_org, [](orm::TObjectManager& m) {
        tools::FillSyntheticOrganisation(m, tools::SyntheticScale{});
      });
    }
    return std::make_unique<db::Connection>(db::Connection::Open(tools::SqliteParams(g_org, false)));
  }();
  return *c;
}

void BM_DiagramBlobs_BareSql(benchmark::State& state) {
  auto& c = Org();
  std::size_t rows = 0, bytes = 0;
  for (auto _ : state) {
    rows = bytes = 0;
    c.QueryEach(kDiagramSql, {}, {db::FieldType::Binary}, [&](db::Row& r) {
      bytes += db::AsText(r[0]).size();
      ++rows;
    });
  }
  state.counters["diagrams"] = static_cast<double>(rows);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_DiagramHints_Read(benchmark::State& state) {
  auto& c = Org();
  std::size_t rows = 0, objects = 0, bytes = 0;
  for (auto _ : state) {
    rows = objects = bytes = 0;
    c.QueryEach(kDiagramSql, {}, {db::FieldType::Binary}, [&](db::Row& r) {
      const std::string blob = db::AsText(r[0]);
      bytes += blob.size();
      ++rows;
      if (blob.empty()) return;
      objects += diagram::ObjectHints(diagram::ReadObjectStream(blob)).size();
    });
  }
  state.counters["diagrams"] = static_cast<double>(rows);
  state.counters["objects"] = static_cast<double>(objects);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

std::string Fixture(const std::string& name) {
  std::ifstream in(fs::path(KR_FIXTURES) / "rtf" / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_RtfToHtml(benchmark::State& state, const char* name) {
  const std::string rtf = Fixture(name);
  for (auto _ : state) benchmark::DoNotOptimize(richtext::WriteHtml(richtext::ReadRtf(rtf), name, {}, {}));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK_CAPTURE(BM_RtfToHtml, jpeg_172k, "tika_word_jpeg_shppict_wmf_fallback.rtf");
BENCHMARK_CAPTURE(BM_RtfToHtml, wmf_113k, "rtfjs_wordpad_wmetafile_pictures.rtf");
BENCHMARK_CAPTURE(BM_RtfToHtml, png_105k, "striprtf_word_png_shppict_hyperlinks.rtf");
BENCHMARK_CAPTURE(BM_RtfToHtml, various_66k, "tika_word_various_lists_table_hyperlink_footnote.rtf");

// A diagram file of `blocks` and, after their own links, `connectors` more links cycling over every pair of them.
fs::path WriteDiagram(const std::string& name, const std::vector<tools::DiagramBlock>& blocks, int connectors = 0) {
  std::string stream = tools::DiagramStream(blocks);
  stream.resize(stream.size() - 4);  // the closing "end\n" of the diagram
  const int n = static_cast<int>(blocks.size());
  for (int i = 0, made = 0; made < connectors; ++i) {
    const int from = i % n, to = (i / n + from + 1) % n;
    if (from == to) continue;
    stream += "  object Many" + std::to_string(++made) + ": TDiagramLine\n    SourceBlock = '" + blocks[from].Name +
              "'\n    TargetBlock = '" + blocks[to].Name + "'\n  end\n";
  }
  stream += "end\n";
  const fs::path file = fs::temp_directory_path() / ("kr-conversions-bench-" + name);
  std::ofstream(file, std::ios::binary) << stream;
  return file;
}

void ProcesstoBmpOf(benchmark::State& state, const fs::path& file) {
  for (auto _ : state) benchmark::DoNotOptimize(DiagramFileToBmp(file.string()));
  fs::remove(file.string() + ".bmp");
  fs::remove(file);
}

// 200 blocks of the four flow classes in 10 columns of 20, joined in order: a drawing of 2,000 x 2,000 pixels.
void BM_ProcesstoBMP_200Blocks(benchmark::State& state) {
  std::vector<tools::DiagramBlock> blocks;
  const char* classes[] = {"TFlowInputBlock", "TFlowActionBlock", "TFlowDecisionBlock", "TFlowDataBlock"};
  for (int i = 0; i < 200; ++i)
    blocks.push_back({classes[i % 4], "F" + std::to_string(i + 1), "Step " + std::to_string(i + 1) + " of the process",
                      40 + 200 * (i % 10), 40 + 100 * (i / 10), 160, 60});
  ProcesstoBmpOf(state, WriteDiagram("process-200", blocks));
}

// One block of 160 x 60 whose Hint (and line) is 200,000 characters of words.
void BM_ProcesstoBMP_LongHint(benchmark::State& state) {
  std::string hint;
  for (int i = 1; hint.size() < 200'000; ++i) hint += "word" + std::to_string(i) + " ";
  hint.resize(200'000);
  ProcesstoBmpOf(state, WriteDiagram("long-hint", {{"TFlowActionBlock", "F1", hint, 40, 40, 160, 60}}));
}

// 20 blocks in 5 columns of 4, 200,000 connectors between them (every ordered pair many times).
void BM_ProcesstoBMP_200kConnectors(benchmark::State& state) {
  std::vector<tools::DiagramBlock> blocks;
  for (int i = 0; i < 20; ++i)
    blocks.push_back({"TFlowActionBlock", "F" + std::to_string(i + 1), "Step " + std::to_string(i + 1),
                      40 + 200 * (i % 5), 40 + 100 * (i / 5), 160, 60});
  ProcesstoBmpOf(state, WriteDiagram("connectors", blocks, 200'000));
}

// The drawing alone of the 200,000 connectors above, the diagram already read.
void BM_SaveDiagramBmp_200kConnectors(benchmark::State& state) {
  diagram::Diagram d;
  for (int i = 0; i < 20; ++i)
    d.Blocks.push_back({"F" + std::to_string(i + 1), "TFlowActionBlock", "Step " + std::to_string(i + 1), {},
                        40.0 + 200 * (i % 5), 40.0 + 100 * (i / 5), 160, 60});
  for (int i = 0; d.Connectors.size() < 200'000; ++i) {
    const int from = i % 20, to = (i / 20 + from + 1) % 20;
    if (from != to) d.Connectors.push_back({"TDiagramLine", d.Blocks[from].Name, d.Blocks[to].Name});
  }
  const fs::path file = fs::temp_directory_path() / "kr-conversions-bench-connectors.bmp";
  for (auto _ : state) diagram::SaveDiagramBmp(d, file);
  fs::remove(file);
}

// The most arrows one drawing shows (diagram::kMaxArrows), each across most of a 7,985 x 7,898 drawing: 46
// blocks in its four corners, every pair joined.
void BM_SaveDiagramBmp_LongestArrows(benchmark::State& state) {
  diagram::Diagram d;
  for (int i = 0; i < 46; ++i)
    d.Blocks.push_back({"B" + std::to_string(i), "TFlowActionBlock", "b", {}, (i % 2) * 7800.0 + (i / 2) * 3.0,
                        ((i / 2) % 2) * 7800.0 + (i % 7) * 3.0, 40, 40});
  for (int i = 0; i < 46; ++i)
    for (int k = 0; k < 46; ++k)
      if (i != k && d.Connectors.size() < diagram::kMaxArrows)
        d.Connectors.push_back({"TDiagramLine", d.Blocks[i].Name, d.Blocks[k].Name});
  const fs::path file = fs::temp_directory_path() / "kr-conversions-bench-longest.bmp";
  for (auto _ : state) diagram::SaveDiagramBmp(d, file);
  fs::remove(file);
}

long KiBOf(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return 0;
}

// Four ProcesstoBMP at once of one block of 7,950 x 7,950 pixels, each to its own file, in a child process:
// its resident memory at the start and at its peak.
void BM_ProcesstoBMP_FourLarge_PeakRss(benchmark::State& state) {
  std::vector<fs::path> files;
  for (int i = 0; i < 4; ++i)
    files.push_back(WriteDiagram("large-" + std::to_string(i), {{"TFlowActionBlock", "F1", "Large", 0, 0, 7950, 7950}}));
  long start = 0, peak = 0;
  for (auto _ : state) {
    int out[2];
    if (pipe(out) != 0) state.SkipWithError("pipe");
    const pid_t child = fork();
    if (child == 0) {
      long kib[2] = {KiBOf("VmRSS:"), 0};
      std::vector<std::thread> sessions;
      for (const auto& f : files) sessions.emplace_back([&f] { DiagramFileToBmp(f.string()); });
      for (auto& t : sessions) t.join();
      kib[1] = KiBOf("VmHWM:");
      (void)!write(out[1], kib, sizeof kib);
      _exit(0);
    }
    long kib[2] = {0, 0};
    (void)!read(out[0], kib, sizeof kib);
    waitpid(child, nullptr, 0);
    close(out[0]);
    close(out[1]);
    start = kib[0], peak = kib[1];
  }
  state.counters["start_MiB"] = static_cast<double>(start) / 1024;
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  for (const auto& f : files) {
    fs::remove(f.string() + ".bmp");
    fs::remove(f);
  }
}

// The baseline of the drawing: a blank bitmap of the same 2,000 x 2,000 pixels written to the same place.
void BM_SaveBmp32_SameSize(benchmark::State& state) {
  const fs::path file = fs::temp_directory_path() / "kr-conversions-bench-blank.bmp";
  const imaging::Picture blank(2000, 2000);
  for (auto _ : state) imaging::SaveBmp32(blank, file);
  fs::remove(file);
}

BENCHMARK(BM_DiagramBlobs_BareSql)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiagramHints_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcesstoBMP_200Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBmp32_SameSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcesstoBMP_LongHint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcesstoBMP_200kConnectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDiagramBmp_200kConnectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDiagramBmp_LongestArrows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcesstoBMP_FourLarge_PeakRss)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  TakeOrgOption(argc, argv, g_org);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Org();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
