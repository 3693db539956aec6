// The stages of one horse, each timed per horse: reading, extraction with lookup, cross
// analysis and the two writers. The pedigree is a ten-generation file of the benchmark
// corpus (tools/make-corpus), whose population repeats sires as real pedigrees do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "analysis/corvane_analyze.h"
#include "platform/line_reader.h"
#include "register/equal_blood.h"
#include "report/script/script_data.h"
#include "report/static_report.h"

namespace {

const std::string& PedBytes() {
  static const std::string bytes = [] {
    std::ifstream in(CORVANE_BENCH_PED, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

std::unique_ptr<CorvaneAnalyze> LoadedHorse() {
  auto a = std::make_unique<CorvaneAnalyze>();
  StringLineReader lines(PedBytes());
  a->LoadPedLines(lines);
  return a;
}

// `names` names in groups of two that no pedigree holds, as a long-used register has them.
void FillRegister(EqualBlood& reg, int64_t names) {
  for (int64_t i = 0; i < names / 2; ++i) {
    reg.AddEqualPair("head " + std::to_string(i), "member " + std::to_string(i));
  }
}

std::unique_ptr<CorvaneAnalyze> AnalysedHorse(const RunOptions& options) {
  auto a = LoadedHorse();
  EqualBlood reg;
  reg.ExtractEqualBlood(*a);
  a->FindEqualBlood(reg);
  a->AnalyzeCrosses();
  a->Options = &options;
  return a;
}

void BM_ReadPedLines(benchmark::State& state) {
  for (auto _ : state) {
    auto a = LoadedHorse();
    benchmark::DoNotOptimize(a.get());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ReadPedFile(benchmark::State& state) {
  for (auto _ : state) {
    auto a = std::make_unique<CorvaneAnalyze>();
    a->LoadPedFile(CORVANE_BENCH_PED);
    benchmark::DoNotOptimize(a.get());
  }
  state.SetItemsProcessed(state.iterations());
}

// Extraction into a register of range(0) names, then the lookup of the same horse.
void BM_ExtractAndFind(benchmark::State& state) {
  EqualBlood reg;
  FillRegister(reg, state.range(0));
  auto loaded = LoadedHorse();
  for (auto _ : state) {
    state.PauseTiming();
    auto a = std::make_unique<CorvaneAnalyze>(*loaded);
    state.ResumeTiming();
    reg.ExtractEqualBlood(*a);
    a->FindEqualBlood(reg);
    benchmark::DoNotOptimize(a->EqualEntries.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AnalyzeCrosses(benchmark::State& state) {
  auto looked = LoadedHorse();
  EqualBlood reg;
  reg.ExtractEqualBlood(*looked);
  looked->FindEqualBlood(reg);
  for (auto _ : state) {
    state.PauseTiming();
    auto a = std::make_unique<CorvaneAnalyze>(*looked);
    state.ResumeTiming();
    a->AnalyzeCrosses();
    benchmark::DoNotOptimize(a->CrossList.data());
  }
  state.counters["crosses"] = static_cast<double>(AnalysedHorse(RunOptions{})->CrossList.size());
  state.SetItemsProcessed(state.iterations());
}

// range(0): the layout; range(1): UseCSS.
void BM_HtmlReportText(benchmark::State& state) {
  RunOptions options;
  options.OutPattern = static_cast<int32_t>(state.range(0));
  options.UseCSS = static_cast<int32_t>(state.range(1));
  auto a = AnalysedHorse(options);
  for (auto _ : state) benchmark::DoNotOptimize(HtmlReportText(*a));
  state.SetItemsProcessed(state.iterations());
}

void BM_ScriptReportText(benchmark::State& state) {
  RunOptions options;
  auto a = AnalysedHorse(options);
  for (auto _ : state) benchmark::DoNotOptimize(ScriptReportText(*a));
  state.SetItemsProcessed(state.iterations());
}

// The writers with the file: the page, the CR LF conversion and the write to a local disk.
// The report goes to the temporary folder, not to wherever the benchmark was started.
std::string ReportPath() {
  return (std::filesystem::temp_directory_path() / "corvane_bench_report.html").string();
}

void BM_WriteHtmlReport(benchmark::State& state) {
  RunOptions options;
  auto a = AnalysedHorse(options);
  const std::string path = ReportPath();
  for (auto _ : state) a->WriteHtmlReport(path);
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteScriptReport(benchmark::State& state) {
  RunOptions options;
  auto a = AnalysedHorse(options);
  const std::string path = ReportPath();
  for (auto _ : state) a->WriteScriptReport(path);
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ReadPedLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPedFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractAndFind)->Arg(0)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeCrosses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HtmlReportText)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"layout", "css"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptReportText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteHtmlReport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteScriptReport)->Unit(benchmark::kMicrosecond);
