// The cross analysis of one ten-generation pedigree, from one without repeats to one in which
// a few horses fill it: the analysis runs for every horse of a batch of thousands.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "analysis/corvane_analyze.h"
#include "analysis/cross_analysis.h"
#include "analysis/pooled_name.h"

namespace {

// Every position named from `pool` horses of Shift-JIS names; a pool of 1023 repeats none.
std::unique_ptr<CorvaneAnalyze> PedigreeFromPool(NamePool& names, int pool) {
  auto a = std::make_unique<CorvaneAnalyze>();
  std::mt19937 rng(42);
  int n = 0;
  for (int g = 0; g < kGenerations; ++g) {
    for (PedigreeSlot& slot : a->Slots[g]) {
      int horse = pool >= kSlotCount ? n++ : static_cast<int>(rng() % pool);
      std::string name = "\x83\x7A\x81\x5B\x83\x58";
      name += std::to_string(horse);
      slot.Name = names.Intern(name);
      slot.EqualKey = slot.Name;
    }
  }
  return a;
}

void BM_AnalyzeCrosses(benchmark::State& state) {
  NamePool names;
  CrossWorkspace workspace;
  auto a = PedigreeFromPool(names, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    a->AnalyzeCrosses(workspace);  // starts afresh: it clears the marks and the list
    benchmark::DoNotOptimize(a->CrossList.data());
  }
  state.counters["entries"] = static_cast<double>(a->CrossList.size());
}
BENCHMARK(BM_AnalyzeCrosses)->Arg(kSlotCount)->Arg(600)->Arg(200)->Arg(40)->Arg(5);

}  // namespace
