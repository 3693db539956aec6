// A store gives back every pedigree exactly as it was added, however the pedigrees added
// before and after it share its ancestries, and keeps a shared ancestry once.
#include "analysis/pedigree_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_reader.h"
#include "analysis/pedigree_names.h"
#include "analysis/pooled_name.h"

namespace fs = std::filesystem;

namespace {

using Numbers = std::array<uint32_t, kSlotCount>;

Numbers Empty() { return Numbers{}; }

Numbers Given(std::initializer_list<std::pair<int, uint32_t>> names) {
  Numbers numbers = Empty();
  for (auto [flat, name] : names) numbers[flat] = name;
  return numbers;
}

// A full pedigree whose every position has a name from `names` numbers, drawn by `random`,
// with a tenth of the positions left without one.
Numbers Drawn(std::mt19937& random, uint32_t names) {
  Numbers numbers;
  std::uniform_int_distribution<uint32_t> name(1, names);
  std::bernoulli_distribution unknown(0.1);
  for (uint32_t& number : numbers) number = unknown(random) ? 0 : name(random);
  return numbers;
}

Numbers Read(const PedigreeStore& store, uint32_t pedigree) {
  Numbers numbers;
  numbers.fill(UINT32_MAX);  // what the store does not write stays visible
  store.Numbers(pedigree, numbers);
  return numbers;
}

void ExpectAllGivenBack(const PedigreeStore& store, const std::vector<Numbers>& added,
                        const std::vector<uint32_t>& numbered) {
  for (size_t i = 0; i < added.size(); ++i) {
    ASSERT_EQ(Read(store, numbered[i]), added[i]) << "pedigree " << i;
  }
}

// Positions whose ancestries look alike to a store that keys by name or by generation alone.
TEST(PedigreeStore, TrickyPedigreesComeBackAsTheyWereAdded) {
  const uint32_t kBeyondThreeBytes = (1u << 24) + 3;
  const std::vector<Numbers> pedigrees = {
      Empty(),
      Given({{0, 5}}),
      // A position without a name with ancestors behind it, and a named one with none.
      Given({{0, 5}, {1, 0}, {3, 7}, {8, 9}, {2, 6}}),
      // One name at two generations, with different ancestries.
      Given({{0, 5}, {1, 9}, {3, 10}, {4, 11}, {20, 9}, {41, 12}}),
      // Homonyms of one generation with different parents.
      Given({{0, 5}, {3, 9}, {7, 10}, {4, 9}, {9, 11}}),
      // The horse among its own ancestors.
      Given({{0, 5}, {1, 6}, {3, 5}, {700, 5}, {1022, 5}}),
      // Names only at the last generations, which the last nodes hold themselves.
      Given({{511, 1}, {1022, 2}, {255, 3}, {127, 4}, {254, 5}}),
      Given({{0, kBeyondThreeBytes}, {1, UINT32_MAX}, {1022, UINT32_MAX - 1}}),
      // Names that are the numbers of nodes elsewhere in the store.
      Given({{0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 2}}),
  };
  PedigreeStore store;
  std::vector<uint32_t> numbered;
  for (const Numbers& pedigree : pedigrees) numbered.push_back(store.Add(pedigree));
  ExpectAllGivenBack(store, pedigrees, numbered);
  // The same pedigree again is the one stored.
  for (size_t i = 0; i < pedigrees.size(); ++i) EXPECT_EQ(store.Add(pedigrees[i]), numbered[i]);
}

// From a population of few names, so that ancestries of one generation meet again with small
// differences, in more nodes than the first blocks and tables hold.
TEST(PedigreeStore, RandomPedigreesComeBackAsTheyWereAdded) {
  std::mt19937 random(27);
  std::vector<Numbers> added;
  for (int i = 0; i < 300; ++i) added.push_back(Drawn(random, 1 + static_cast<uint32_t>(i % 4)));
  // Pedigrees that share one side with an earlier one, and differ on the other.
  for (int i = 0; i < 300; ++i) {
    Numbers mixed = added[static_cast<size_t>(i)];
    const Numbers& other = added[static_cast<size_t>(299 - i)];
    for (int g = 1; g < kGenerations; ++g) {
      const int half = 1 << (g - 1);
      for (int k = half; k < 2 * half; ++k) mixed[FlatIndex({g, k})] = other[FlatIndex({g, k})];
    }
    added.push_back(mixed);
  }
  PedigreeStore store;
  std::vector<uint32_t> numbered;
  for (const Numbers& pedigree : added) numbered.push_back(store.Add(pedigree));
  ExpectAllGivenBack(store, added, numbered);
}

TEST(PedigreeStore, APedigreeOfAnotherHorseOnTheSameAncestryAddsOneNode) {
  std::mt19937 random(7);
  Numbers first = Drawn(random, 1000);
  PedigreeStore store;
  store.Add(first);
  const size_t nodes = store.NodeCount();
  Numbers sibling = first;
  sibling[0] = 1001;
  store.Add(sibling);
  EXPECT_EQ(store.NodeCount(), nodes + 1);
}

// The PED files of the tests and the examples one after the other through one reader, as a
// worker reads a run's files, each kept in one store and given back after all are read.
TEST(PedigreeStore, PedFilesReadOneAfterTheOtherComeBackAsRead) {
  std::vector<fs::path> files;
  for (const char* folder : {"analysis/testdata", "examples"}) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(CORVANE_SOURCE_DIR) / folder)) {
      std::string extension = entry.path().extension().string();
      if (extension == ".PED" || extension == ".ped") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);
  NamePool pool;
  PedReader reader(pool);
  PedigreeStore store;
  std::vector<PedigreeSlots> read;
  std::vector<std::unique_ptr<PedigreeNames>> kept;
  for (const fs::path& file : files) {
    CorvaneAnalyze horse;
    horse.LoadPedFile(file.string(), reader);
    read.push_back(horse.Slots);
    kept.push_back(reader.NamesRead(store));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    PedigreeSlots given;
    given[0][0].Name = pool.Intern("left over");
    given[3][2].EqualKey = pool.Intern("left over");
    given.Mark(SlotPos{3, 2}) = MarkCross;
    kept[i]->FillSlots(given, pool);
    for (int g = 0; g < kGenerations; ++g) {
      for (int k = 0; k < PositionsIn(g); ++k) {
        const SlotPos p{g, k};
        ASSERT_EQ(given[p].Name, read[i][p].Name) << files[i] << ", " << g << "/" << k;
        ASSERT_TRUE(given[p].EqualKey.empty());
        ASSERT_EQ(given.Mark(p), MarkNone);
      }
    }
  }
}

// A pedigree handed to another thread is read there while the store's worker adds more, in
// new blocks and grown tables: the thread sanitizer sees every access.
TEST(PedigreeStore, APedigreeHandedOverIsReadWhileItsStoreGrows) {
  std::mt19937 random(3);
  std::vector<Numbers> added;
  for (int i = 0; i < 400; ++i) added.push_back(Drawn(random, 50));
  PedigreeStore store;
  std::mutex mutex;
  std::condition_variable handed;
  std::vector<uint32_t> numbered;
  std::thread worker([&] {
    for (const Numbers& pedigree : added) {
      const uint32_t number = store.Add(pedigree);
      std::lock_guard lock(mutex);
      numbered.push_back(number);
      handed.notify_one();
    }
  });
  for (size_t i = 0; i < added.size(); ++i) {
    uint32_t number = 0;
    {
      std::unique_lock lock(mutex);
      handed.wait(lock, [&] { return numbered.size() > i; });
      number = numbered[i];
    }
    Numbers numbers;
    store.Numbers(number, numbers);
    ASSERT_EQ(numbers, added[i]) << "pedigree " << i;
  }
  worker.join();
}

}  // namespace
