// The stages of one horse, each timed per horse: reading, extraction with lookup, cross
// analysis and the two pages. The reading is timed over a corpus of the benchmark generator
// (tools/make-corpus, built with the benchmark), one horse after the other with one worker's
// reader, as a run reads them: the pedigrees share ancestors as real ones do, so the reader's
// memo of lines hits as often as it hits in a run, no more. The other stages take one horse
// of that corpus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "app/batch/stages/horse_stages.h"
#include "app/batch/stages/run_state.h"
#include "register/equal_blood.h"
#include "report/report_writer.h"
#include "report/run_options.h"

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The corpus's PED files in the order a run takes them.
std::vector<std::string> CorpusPaths() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(CORVANE_BENCH_CORPUS)) {
    if (entry.path().extension() == ".PED") paths.push_back(entry.path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// What a run holds for the horses it analyses, the pool of their names and its register, and
// one worker's stages.
struct BenchRun {
  explicit BenchRun(const RunOptions& options = RunOptions()) : Options(options) {}
  RunOptions Options;
  RunState State{Options};
  HorseStages Stages{State};
};

// A horse read, as the extraction and the analysis take it.
struct ReadHorse {
  ReadHorse(BenchRun& run, const std::string& bytes)
      : Names(std::move(run.Stages.ReadBytes(bytes).Names)) {
    run.Stages.PositionsOf(*Names, Positions);
  }
  std::unique_ptr<PedigreeNames> Names;
  PositionNames Positions;
};

std::unique_ptr<CorvaneAnalyze> LoadedHorse(BenchRun& run, const PedigreeNames& names) {
  auto a = std::make_unique<CorvaneAnalyze>();
  run.Stages.FillIn(names, *a);
  return a;
}

// `names` names in groups of two that no pedigree holds, as a long-used register has them.
void FillRegister(EqualBlood& reg, int64_t names) {
  for (int64_t i = 0; i < names / 2; ++i) {
    reg.AddEqualPair("head " + std::to_string(i), "member " + std::to_string(i));
  }
}

// The first horse of the corpus, extracted into the run's register and looked up in it.
std::unique_ptr<CorvaneAnalyze> LookedUpHorse(BenchRun& run) {
  auto read = std::make_unique<ReadHorse>(run, FileBytes(CorpusPaths().front()));
  run.Stages.Extract(read->Positions);
  auto a = LoadedHorse(run, *read->Names);
  run.Stages.LookUp(*a);
  return a;
}

std::unique_ptr<CorvaneAnalyze> AnalysedHorse(BenchRun& run) {
  auto a = LookedUpHorse(run);
  run.Stages.FindCrosses(*a);
  return a;
}

void BM_ReadPedLines(benchmark::State& state) {
  std::vector<std::string> corpus;
  for (const std::string& path : CorpusPaths()) corpus.push_back(FileBytes(path));
  BenchRun run;
  size_t next = 0;
  for (auto _ : state) {
    PedigreeRead read = run.Stages.ReadBytes(corpus[next]);
    benchmark::DoNotOptimize(read.Names.get());
    next = (next + 1) % corpus.size();
  }
  state.counters["horses"] = static_cast<double>(corpus.size());
  state.SetItemsProcessed(state.iterations());
}

// The same from the files, read anew for every horse.
void BM_ReadPedFile(benchmark::State& state) {
  const std::vector<std::string> paths = CorpusPaths();
  BenchRun run;
  size_t next = 0;
  for (auto _ : state) {
    PedigreeRead read = run.Stages.Read(paths[next]);
    benchmark::DoNotOptimize(read.Names.get());
    next = (next + 1) % paths.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// The slots of each horse of the corpus filled in from the names kept of it, in turn, as the
// analysis of a run fills them: the names lie in the worker's store of shared ancestries.
void BM_FillIn(benchmark::State& state) {
  BenchRun run;
  std::vector<std::unique_ptr<PedigreeNames>> kept;
  for (const std::string& path : CorpusPaths()) kept.push_back(run.Stages.Read(path).Names);
  CorvaneAnalyze horse;
  size_t next = 0;
  for (auto _ : state) {
    run.Stages.FillIn(*kept[next], horse);
    benchmark::DoNotOptimize(horse.Slots[0].data());
    next = (next + 1) % kept.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// Extraction into a register of range(0) names, then the lookup of the same horse.
void BM_ExtractAndFind(benchmark::State& state) {
  BenchRun run;
  FillRegister(run.State.Register, state.range(0));
  auto read = std::make_unique<ReadHorse>(run, FileBytes(CorpusPaths().front()));
  auto loaded = LoadedHorse(run, *read->Names);
  for (auto _ : state) {
    state.PauseTiming();
    auto a = std::make_unique<CorvaneAnalyze>(*loaded);
    state.ResumeTiming();
    run.Stages.Extract(read->Positions);
    run.Stages.LookUp(*a);
    benchmark::DoNotOptimize(a->EqualEntries.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AnalyzeCrosses(benchmark::State& state) {
  BenchRun run;
  auto looked = LookedUpHorse(run);
  size_t crosses = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto a = std::make_unique<CorvaneAnalyze>(*looked);
    state.ResumeTiming();
    run.Stages.FindCrosses(*a);
    benchmark::DoNotOptimize(a->CrossList.data());
    crosses = a->CrossList.size();
  }
  state.counters["crosses"] = static_cast<double>(crosses);
  state.SetItemsProcessed(state.iterations());
}

// The figures of each horse of the corpus in turn, after its cross analysis, with one
// worker's working storage reused: the coefficients of inbreeding and the counts.
void BM_PedigreeFigures(benchmark::State& state) {
  BenchRun run;
  std::vector<std::unique_ptr<CorvaneAnalyze>> horses;
  for (const std::string& path : CorpusPaths()) {
    ReadHorse read(run, FileBytes(path));
    horses.push_back(LoadedHorse(run, *read.Names));
    run.Stages.FindCrosses(*horses.back());
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&run.Stages.Figures(*horses[next]));
    next = (next + 1) % horses.size();
  }
  state.counters["horses"] = static_cast<double>(horses.size());
  state.SetItemsProcessed(state.iterations());
}

// range(0): the layout; range(1): UseCSS. The page buffer is reused, as a worker reuses it.
void BM_ComposeHtmlReport(benchmark::State& state) {
  RunOptions options;
  options.OutPattern = static_cast<int32_t>(state.range(0));
  options.UseCSS = static_cast<int32_t>(state.range(1));
  BenchRun run(options);
  auto a = AnalysedHorse(run);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string& page = run.Stages.Compose(*a, nullptr);
    benchmark::DoNotOptimize(page.data());
    bytes = page.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations());
}

void BM_ComposeScriptReport(benchmark::State& state) {
  RunOptions options;
  options.UseDHTML = 1;
  BenchRun run(options);
  auto a = AnalysedHorse(run);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string& page = run.Stages.Compose(*a, nullptr);
    benchmark::DoNotOptimize(page.data());
    bytes = page.size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations());
}

// The pages with their files: composing and the write to a local disk. The report goes to
// the temporary folder, not to wherever the benchmark was started.
std::string ReportPath() {
  return (std::filesystem::temp_directory_path() / "corvane_bench_report.html").string();
}

void BM_WriteHtmlReport(benchmark::State& state) {
  RunOptions options;
  BenchRun run(options);
  auto a = AnalysedHorse(run);
  const std::string path = ReportPath();
  for (auto _ : state) WriteReportFile(path, run.Stages.Compose(*a, nullptr));
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteScriptReport(benchmark::State& state) {
  RunOptions options;
  options.UseDHTML = 1;
  BenchRun run(options);
  auto a = AnalysedHorse(run);
  const std::string path = ReportPath();
  for (auto _ : state) WriteReportFile(path, run.Stages.Compose(*a, nullptr));
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ReadPedLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPedFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillIn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtractAndFind)->Arg(0)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyzeCrosses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PedigreeFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeHtmlReport)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"layout", "css"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeScriptReport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteHtmlReport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteScriptReport)->Unit(benchmark::kMicrosecond);
