// Extraction plus lookup of one ten-generation pedigree against registers of growing size:
// the time per horse must stay about the same however many names the register holds.
#include <benchmark/benchmark.h>

#include <cstdio>
#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif
#include <filesystem>
#include <memory>
#include <string>

#include "analysis/corvane_analyze.h"
#include "analysis/pooled_name.h"
#include "platform/replace_file.h"
#include "register/equal_blood.h"
#include "register/equal_blood_lookup.h"

namespace {

std::string HorseName(int i) { return "\x83\x7A\x81\x5B\x83\x58" + std::to_string(i); }

// Every position named; the sires of generation 9 repeat, so that generation 8 holds full
// siblings for the extraction to find, and every tenth horse is one the register knows.
std::unique_ptr<CorvaneAnalyze> FullPedigree(NamePool& names) {
  auto a = std::make_unique<CorvaneAnalyze>();
  int n = 0;
  for (int g = 0; g < kGenerations; ++g) {
    for (PedigreeSlot& slot : a->Slots[g]) slot.Name = names.Intern(HorseName(n++));
  }
  for (int k = 0; k < PositionsIn(kLastGeneration); ++k) {
    a->Slots[{kLastGeneration, k}].Name = names.Intern(HorseName(100000 + k % 64));
  }
  return a;
}

// `names` names in groups of two; the first groups hold horses of the pedigree.
void FillRegister(EqualBlood& reg, int names) {
  for (int i = 0; i < names / 2; ++i) {
    if (i < 100) {
      reg.AddEqualPair(HorseName(10 * i), "\x93\xAF\x8C\x8C" + std::to_string(i));
    } else {
      reg.AddEqualPair("head " + std::to_string(i), "member " + std::to_string(i));
    }
  }
}

void BM_ExtractAndFind(benchmark::State& state) {
  EqualBlood reg;
  FillRegister(reg, static_cast<int>(state.range(0)));
  NamePool names;
  RegisterLookup lookup(names);
  auto pedigree = FullPedigree(names);
  for (auto _ : state) {
    reg.ExtractEqualBlood(*pedigree, lookup);
    for (int g = 0; g < kGenerations; ++g) {
      for (PedigreeSlot& slot : pedigree->Slots[g]) slot.EqualKey.clear();
    }
    pedigree->EqualEntries.clear();
    FindEqualBlood(*pedigree, reg, lookup);
    benchmark::DoNotOptimize(pedigree->EqualEntries.data());
  }
  state.counters["names"] = static_cast<double>(reg.HeadNames().size() + reg.MemberPairs().size());
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_ExtractAndFind)->Arg(1000)->Arg(200000)->Unit(benchmark::kMicrosecond);

namespace {

// A register file of `names` names in groups of two, as a user's long-kept register holds
// them: names of ten to twenty bytes.
std::string RegisterFileOf(int names) {
  EqualBlood reg;
  for (int i = 0; i < names / 2; ++i) {
    std::string head = "\x93\xAF\x8C\x8C\x94\x6E" + std::to_string(i);
    reg.AddEqualPair(head, head + "\x8D\x86");
  }
  std::string path = std::filesystem::temp_directory_path() / "register_bench_EqualData.dat";
  StoreEqualBloodFile(reg, path);
  return path;
}

// The page faults of the process so far, where the system counts them: a large register's
// tables are memory the allocator may give back and take again from one iteration to the
// next, which a run, loading once, pays once.
long PageFaults() {
#if __has_include(<sys/resource.h>)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
#else
  return 0;
#endif
}

void CountFaults(benchmark::State& state, long before) {
  state.counters["faults"] = benchmark::Counter(static_cast<double>(PageFaults() - before),
                                                benchmark::Counter::kAvgIterations);
}

// Loading and storing the register file, against reading and writing its bytes the same way
// with nothing made of them: the register's own cost is the difference.
void BM_LoadAndStoreFile(benchmark::State& state) {
  std::string path = RegisterFileOf(static_cast<int>(state.range(0)));
  long faults = PageFaults();
  for (auto _ : state) {
    EqualBlood reg;
    LoadEqualBloodFile(reg, path);
    StoreEqualBloodFile(reg, path);
  }
  CountFaults(state, faults);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

// The floor reads the file as LoadEqualBloodFile does, in one read into memory of its size
// that may come in large pages, and writes the bytes as ReplaceFile does, synced and renamed.
void BM_ReadAndWriteBytes(benchmark::State& state) {
  std::string path = RegisterFileOf(static_cast<int>(state.range(0)));
  long faults = PageFaults();
  for (auto _ : state) {
    RegisterFileBytes bytes(std::filesystem::file_size(path));
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
    if (!in || std::fread(bytes.data(), 1, bytes.size(), in.get()) != bytes.size()) {
      state.SkipWithError("the register file could not be read");
      break;
    }
    in.reset();
    ReplaceFile(path, std::string_view(bytes.data(), bytes.size()));
  }
  CountFaults(state, faults);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_LoadAndStoreFile)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteBytes)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
