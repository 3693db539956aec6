/*
 * Checks that a foal composed in memory from two parents holds the right name at each position,
 * and that the register and the cross analysis treat it like a horse read from its own file. The
 * fixture makes parents either from generated text, whose names spell the positions they stand at,
 * or from PED files of the test data, and composes the foal from them. With the generated parents
 * a misplaced name shows at once where it came from. The name of the foal itself is tested apart,
 * on plain strings without a pedigree.
 */
#include "analysis/planned_foal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analysis/corvane_analyze.h"
#include "analysis/cross_analysis.h"
#include "analysis/ped_reader.h"
#include "analysis/pooled_name.h"
#include "platform/line_reader.h"
#include "register/equal_blood.h"
#include "register/equal_blood_lookup.h"

namespace {

// Ends with a slash, since Read appends the bare file name to it.
const std::string kMatingData = std::string(CORVANE_SOURCE_DIR) + "/analysis/testdata/mating/";
// Stands in a name's place in the generated text; the tests expect the reader to leave such a
// position without a name.
const std::string kUnregistered = "\x96\xA2\x93\x6F\x98\x5E";  // 未登録
const std::string kTimes = "\x81\x7E";                         // ×

// Tag "S", generation 3, position 2 gives "S3.2".
std::string PositionName(const std::string& tag, int g, int k) {
  return tag + std::to_string(g) + "." + std::to_string(k);
}

}  // namespace

// The parents' and the foals' names are of one pool, as in a run.
class PlannedFoalTest : public ::testing::Test {
 protected:
  // Every position of generations 0 to 9 named after the position, one line per position,
  // generation by generation; `placeholders` names positions that hold a placeholder instead.
  std::unique_ptr<CorvaneAnalyze> PositionNamedParent(
      const std::string& tag, std::initializer_list<std::pair<SlotPos, std::string>> placeholders) {
    // The first line is no position: the horse itself, (0, 0), stands on the second.
    std::string text = "header\n";
    for (int g = 0; g < kGenerations; ++g) {
      for (int k = 0; k < PositionsIn(g); ++k) {
        std::string name = PositionName(tag, g, k);
        for (const auto& [pos, placeholder] : placeholders) {
          // Only the name is replaced. The line stays, so the positions after it keep their
          // places.
          if (pos == SlotPos{g, k}) name = placeholder;
        }
        // One space and three more per generation come before the name: a name of generation 2 is
        // indented by seven.
        text += " " + std::string(3 * g, ' ') + name + "\n";
      }
    }
    auto parent = std::make_unique<CorvaneAnalyze>();
    parent->LoadPedText(text, reader_);
    return parent;
  }

  std::unique_ptr<CorvaneAnalyze> Read(const std::string& file) {
    auto a = std::make_unique<CorvaneAnalyze>();
    a->LoadPedFile(kMatingData + file, reader_);
    return a;
  }

  std::unique_ptr<CorvaneAnalyze> Foal(const CorvaneAnalyze& sire, const CorvaneAnalyze& dam) {
    auto foal = std::make_unique<CorvaneAnalyze>();
    LoadPlannedFoal(*foal, sire, dam, names_);
    return foal;
  }

  // Declared before the reader, which is constructed with it: members are initialized in this
  // order and destroyed in reverse.
  NamePool names_;
  PedReader reader_{names_};
};

namespace {

std::string NameAt(const CorvaneAnalyze& a, int g, int k) {
  return std::string(a.Slots[g][k].Name.View());
}

}  // namespace

TEST_F(PlannedFoalTest, EveryGenerationComesFromTheParentOfItsSide) {
  auto sire = PositionNamedParent("S", {{{3, 2}, kUnregistered}});
  auto dam = PositionNamedParent("D", {{{5, 3}, "(0 f)"}});
  auto foal = Foal(*sire, *dam);
  for (int g = 1; g < kGenerations; ++g) {
    const int half = PositionsIn(g - 1);
    for (int k = 0; k < PositionsIn(g); ++k) {
      // For the foal's (3, 5) half is 4, so the name is the dam's (2, 1), "D2.1"; its (3, 2) is
      // the sire's (2, 2), "S2.2".
      std::string expected =
          k < half ? PositionName("S", g - 1, k) : PositionName("D", g - 1, k - half);
      // A parent's placeholder leaves a gap one generation further back: the sire's (3, 2) is the
      // foal's (4, 2), and the dam's (5, 3) is the foal's (6, 35), as half is 32 there.
      if ((g == 4 && k == 2) || (g == 6 && k == half + 3)) expected.clear();  // placeholders
      EXPECT_EQ(NameAt(*foal, g, k), expected) << "(" << g << ", " << k << ")";
    }
  }
  EXPECT_EQ(NameAt(*foal, 0, 0), "S0.0" + kTimes + "D0.0");
}

TEST_F(PlannedFoalTest, ShallowDamFillsFiveGenerationsOfTheDamSide) {
  auto sire = PositionNamedParent("S", {});
  auto dam = Read("ShallowDam.ped");
  auto foal = Foal(*sire, *dam);
  // Ancestors keep their annotation, because their handles are copied as they are; it is dropped
  // only where the foal's own name is made.
  EXPECT_EQ(NameAt(*foal, 1, 1), "Shallow (20 c)");
  EXPECT_EQ(NameAt(*foal, 4, 15), "h1513 (23 c)");
  // The dam's second column is her generation 4, the foal's generation 5; it lists 15 of 16.
  EXPECT_EQ(NameAt(*foal, 5, 16), "s5.0 (1 f)");
  EXPECT_EQ(NameAt(*foal, 5, 30), "s5.14 (15 f)");
  // The dam's side of generation 5 is 16 to 31. Her 15 names fill 16 to 30, and the last position
  // stays empty.
  EXPECT_EQ(NameAt(*foal, 5, 31), "");
  for (int g = 6; g < kGenerations; ++g) {
    // Starts at the first position of the dam's half, since the sire's half is filled in these
    // generations.
    for (int k = PositionsIn(g - 1); k < PositionsIn(g); ++k) {
      EXPECT_EQ(NameAt(*foal, g, k), "") << "(" << g << ", " << k << ")";
    }
  }
  // The missing generations of the dam leave the sire's side alone: this is his (8, 0).
  EXPECT_EQ(NameAt(*foal, 9, 0), "S8.0");
}

// Left in place, the lone 83 of "A\x83" would pair with the 81 of the sign and leave 7E over. The
// dam's name needs no such care, as nothing follows it. The annotation goes first, so that a lead
// byte just before it is found at the end too.
TEST(PlannedFoalName, DropsTheAnnotationAndTheSpacesBeforeIt) {
  struct Case {
    const char* what;
    std::string sire;
    std::string dam;
    std::string foal;
  } cases[] = {
      {"no annotations", "Sire", "Dam", "Sire" + kTimes + "Dam"},
      {"annotations", "Sire (123 c)", "Dam  (7 f)", "Sire" + kTimes + "Dam"},
      {"annotation without digits or spaces", "Sire( c)", "Dam", "Sire" + kTimes + "Dam"},
      {"no annotation: x is neither f nor c", "Sire (12 x)", "Dam", "Sire (12 x)" + kTimes + "Dam"},
      {"the reader does not take (12 f) after another (", "A ((12 f)", "Dam",
       "A ((12 f)" + kTimes + "Dam"},
      {"spaces without an annotation stay", "Sire ", "Dam", "Sire " + kTimes + "Dam"},
      {"Shift-JIS names", "\x83\x5C\x83\x93 (1 c)", "\x95\x5C",
       "\x83\x5C\x83\x93" + kTimes + "\x95\x5C"},
      {"a lead byte that ends the sire's name alone", "A\x83", "\x83", "A" + kTimes + "\x83"},
      {"a lead byte as a second byte ends a character", "\x83\x83", "Dam",
       "\x83\x83" + kTimes + "Dam"},
      {"the lone lead byte before an annotation", "A\x83 (1 c)", "Dam", "A" + kTimes + "Dam"},
      {"nothing but an annotation", "(12 c)", "Dam (3 f)", kTimes + "Dam"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlannedFoalName(c.sire, c.dam), c.foal) << c.what;
}

// The horse of Foal.PED and the foal planned from its parents' files share their pedigree, so
// the register finds the same pairs in both and the analysis the same crosses and marks.
TEST_F(PlannedFoalTest, FoalOfAHorsesParentsIsAnalysedAsTheHorse) {
  auto horse = Read("Foal.PED");
  // The parents are gone after this statement. The foal stays usable because its names are handles
  // into names_, not into the parents.
  auto foal = Foal(*Read("FoalSire.PED"), *Read("FoalDam.PED"));
  EXPECT_EQ(NameAt(*foal, 0, 0), "Papa" + kTimes + "Mama");
  // Each of the two gets a register, a lookup and a workspace of its own, so that nothing found
  // for the horse can reach the foal; they share only the name pool.
  for (CorvaneAnalyze* a : {horse.get(), foal.get()}) {
    EqualBlood reg;
    RegisterLookup lookup(names_);
    CrossWorkspace crosses;
    reg.ExtractEqualBlood(*a, lookup);
    FindEqualBlood(*a, reg, lookup);
    a->AnalyzeCrosses(crosses);
  }
  // Generation 0 is left out: the foal is named after its parents there, not as the horse is.
  for (int g = 1; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      ASSERT_EQ(foal->Slots[g][k].Name, horse->Slots[g][k].Name) << g << ", " << k;
      ASSERT_EQ(foal->Slots[g][k].EqualKey, horse->Slots[g][k].EqualKey) << g << ", " << k;
      ASSERT_EQ(foal->Slots.Mark(g, k), horse->Slots.Mark(g, k)) << g << ", " << k;
    }
  }
  // Stops the test when the lengths differ, since the loop indexes the foal's list up to the
  // horse's length.
  ASSERT_EQ(foal->CrossList.size(), horse->CrossList.size());
  for (size_t i = 0; i < horse->CrossList.size(); ++i) {
    const CrossEntry& a = foal->CrossList[i];
    const CrossEntry& b = horse->CrossList[i];
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Positions, b.Positions) << a.Name;
    EXPECT_EQ(a.OtherPositions, b.OtherPositions) << a.Name;
    EXPECT_EQ(a.Flags, b.Flags) << a.Name;
  }
  ASSERT_EQ(foal->EqualEntries.size(), horse->EqualEntries.size());
  for (size_t i = 0; i < horse->EqualEntries.size(); ++i) {
    EXPECT_EQ(foal->EqualEntries[i].Head, horse->EqualEntries[i].Head);
    EXPECT_EQ(foal->EqualEntries[i].Member, horse->EqualEntries[i].Member);
  }
  // The fixture means what it says: three crosses, one of them of two full siblings.
  ASSERT_GE(horse->CrossList.size(), 3u);
  // Two empty lists would pass the comparison above without showing anything.
  EXPECT_FALSE(horse->EqualEntries.empty());
}
