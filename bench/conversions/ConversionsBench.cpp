// conversions_bench: the stored conversions on their own and against the reads they need.
// - every stored diagram of the generated organisation read for its classes and Hints, against the bare SQL
//   that reads the same blobs;
// - RTF to HTML of the four largest shared fixtures, in bytes per second;
// - ProcesstoBMP of a diagram of 200 blocks, against writing a blank bitmap of the same size.
//
//   conversions_bench [--org FILE.sqlite] [benchmark options]
//
// Without --org the organisation is generated once into /tmp/kr-conversions-bench.sqlite (seed 1, the default
// scale).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "core/Conversions.h"
#include "platform/db/Connection.h"
#include "platform/diagram/Diagram.h"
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

// 200 blocks of the four flow classes in 10 columns of 20, joined in order: a drawing of 2,000 x 2,000 pixels.
void BM_ProcesstoBMP_200Blocks(benchmark::State& state) {
  std::vector<tools::DiagramBlock> blocks;
  const char* classes[] = {"TFlowInputBlock", "TFlowActionBlock", "TFlowDecisionBlock", "TFlowDataBlock"};
  for (int i = 0; i < 200; ++i)
    blocks.push_back({classes[i % 4], "F" + std::to_string(i + 1), "Step " + std::to_string(i + 1) + " of the process",
                      40 + 200 * (i % 10), 40 + 100 * (i / 10), 160, 60});
  const fs::path file = fs::temp_directory_path() / "kr-conversions-bench-process-200";
  std::ofstream(file, std::ios::binary) << tools::DiagramStream(blocks);
  for (auto _ : state) benchmark::DoNotOptimize(DiagramFileToBmp(file.string()));
  fs::remove(file.string() + ".bmp");
  fs::remove(file);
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

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--org") == 0) {
      g_org = argv[i + 1];
      for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
      argc -= 2;
      break;
    }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Org();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
