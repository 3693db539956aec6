// A worker's stages used horse after horse give each horse the page a fresh worker gives it,
// and the bytes of a file read as the file itself does.
#include "app/batch/stages/horse_stages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(CORVANE_SOURCE_DIR) / "examples";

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

}  // namespace
