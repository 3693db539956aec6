// A worker's stages used horse after horse give each horse the page a fresh worker gives it,
// and the bytes of a file read as the file itself does.
#include "app/batch/stages/horse_stages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "register/equal_blood_lookup.h"
#include "register/register_test_text.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(CORVANE_SOURCE_DIR) / "examples";
const fs::path kRunData = fs::path(CORVANE_SOURCE_DIR) / "app" / "batch" / "testdata";

struct PageKind {
  const char* Name;
  int UseCSS;
  int UseDHTML;
  int Layout;
};
constexpr PageKind kKinds[] = {{"plain", 0, 0, 0}, {"css", 1, 0, 1}, {"script", 0, 1, 2}};

RunOptions OptionsFor(const PageKind& kind) {
  RunOptions options;
  options.UseCSS = kind.UseCSS;
  options.UseDHTML = kind.UseDHTML;
  options.OutPattern = kind.Layout;
  return options;
}

// The page of the horse `read` gave, through the later stages on `stages`, in `horse`.
std::string PageOf(HorseStages& stages, const PedigreeRead& read, CorvaneAnalyze& horse) {
  stages.FillIn(*read.Names, horse);
  stages.LookUp(horse);
  stages.FindCrosses(horse);
  return stages.Compose(horse, &stages.Figures(horse));
}

std::string FreshPage(const RunOptions& options, const fs::path& file) {
  RunState run(options);
  HorseStages stages(run);
  CorvaneAnalyze horse;
  return PageOf(stages, stages.Read(file.string()), horse);
}

// The caches of a worker, and an analysis object used again, hold the horse before: none of
// it may reach the next horse's page.
TEST(HorseStages, AWorkerUsedAgainComposesWhatAFreshOneDoes) {
  const char* const order[] = {"Sample.PED",     "Siblings.PED", "Unknown.PED",
                               "RepeatOnly.PED", "Shallow.ped",  "Sample.PED"};
  for (const PageKind& kind : kKinds) {
    const RunOptions options = OptionsFor(kind);
    RunState run(options);
    HorseStages stages(run);
    CorvaneAnalyze horse;
    for (const char* name : order) {
      const fs::path file = kExamples / name;
      EXPECT_EQ(PageOf(stages, stages.Read(file.string()), horse), FreshPage(options, file))
          << kind.Name << ", " << name;
    }
  }
}

TEST(HorseStages, TheBytesOfAFileReadAsTheFile) {
  const RunOptions options;
  for (const char* name : {"Sample.PED", "Shallow.ped", "Unknown.PED"}) {
    const fs::path file = kExamples / name;
    RunState run(options);
    HorseStages stages(run);
    CorvaneAnalyze horse;
    PedigreeRead read = stages.ReadBytes(ReadBytes(file));
    ASSERT_EQ(read.Refusal, PedRefusal::None) << name;
    EXPECT_EQ(PageOf(stages, read, horse), FreshPage(options, file)) << name;
  }
}

TEST(HorseStages, ARefusedFileGivesNoNames) {
  const RunOptions options;
  RunState run(options);
  HorseStages stages(run);
  PedigreeRead read = stages.ReadBytes("");
  EXPECT_EQ(read.Refusal, PedRefusal::EmptyFile);
  EXPECT_EQ(read.Names, nullptr);
}

// The run extracts from the names a worker read; the register must come out as the
// extraction over the slots filled in from the same names makes it. Two registers, one for
// each way, take the same horses in the same order.
class TwoWaysOfExtracting {
 public:
  TwoWaysOfExtracting() : stages_(run_), bySlotsLookup_(run_.Names) {}

  NamePool& Names() { return run_.Names; }
  HorseStages& Stages() { return stages_; }
  // A pair known to both registers before the next horse, as an earlier run left it.
  void Know(std::string_view a, std::string_view b) {
    run_.Register.AddEqualPair(a, b);
    bySlots_.AddEqualPair(a, b);
  }
  void Extract(const PedigreeNames& names) {
    stages_.PositionsOf(names, positions_);
    stages_.Extract(positions_);
    stages_.FillIn(names, horse_);
    bySlots_.ExtractEqualBlood(horse_, bySlotsLookup_);
  }
  const CorvaneAnalyze& FilledIn() const { return horse_; }
  void ExpectTheSameRegister() const {
    EXPECT_EQ(Heads(run_.Register), Heads(bySlots_));
    EXPECT_EQ(Pairs(run_.Register.MemberPairs()), Pairs(bySlots_.MemberPairs()));
  }
  size_t JoinedPairs() const { return run_.Register.PairCount(); }

 private:
  const RunOptions options_;
  RunState run_{options_};
  HorseStages stages_;
  PositionNames positions_;
  CorvaneAnalyze horse_;
  EqualBlood bySlots_;
  RegisterLookup bySlotsLookup_;
};

TEST(HorseStages, ExtractionFromTheNamesReadJoinsWhatTheFilledSlotsShow) {
  const fs::path files[] = {kExamples / "Sample.PED",  kExamples / "Siblings.PED",
                            kExamples / "Unknown.PED", kExamples / "RepeatOnly.PED",
                            kExamples / "Shallow.ped", kRunData / "earlier.PED",
                            kRunData / "later.PED",    kExamples / "Siblings.PED"};
  for (bool known : {false, true}) {
    SCOPED_TRACE(known ? "grandsires known as one group" : "empty register");
    TwoWaysOfExtracting two;
    for (const fs::path& file : files) {
      SCOPED_TRACE(file.filename().string());
      PedigreeRead read = two.Stages().Read(file.string());
      ASSERT_NE(read.Names, nullptr);
      two.Extract(*read.Names);
      two.ExpectTheSameRegister();
      // The next horse meets a register that the last one changed by hand as well.
      const PedigreeSlots& slots = two.FilledIn().Slots;
      if (known && !slots[2][0].Name.empty() && !slots[2][2].Name.empty() &&
          slots[2][0].Name != slots[2][2].Name) {
        two.Know(slots[2][0].Name, slots[2][2].Name);
      }
    }
  }
}

// Pedigrees of names from a small alphabet, where full siblings and repeated ancestors are
// common, kept as a run keeps them and extracted one after the other.
TEST(HorseStages, ExtractionFromTheNamesOfGeneratedPedigreesJoinsWhatTheSlotsShow) {
  size_t joined = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int alphabet = 3 + static_cast<int>(random() % 30);
    auto name = [&] { return "n" + std::to_string(random() % alphabet); };
    TwoWaysOfExtracting two;
    PedigreeStore store;
    if (seed % 2 == 0) two.Know(name(), name() + "'");
    for (int horse = 0; horse < 5; ++horse) {
      PedigreeSlots slots;
      const int depth = 2 + static_cast<int>(random() % 8);
      for (int g = 0; g <= depth; ++g) {
        for (PedigreeSlot& slot : slots[g]) {
          if (random() % 10 < 8) slot.Name = two.Names().Intern(name());
        }
      }
      two.Extract(PedigreeNames(store, slots));
      two.ExpectTheSameRegister();
    }
    joined += two.JoinedPairs();
  }
  EXPECT_GT(joined, 30u) << "the pedigrees hold too few siblings to join";
}

}  // namespace
