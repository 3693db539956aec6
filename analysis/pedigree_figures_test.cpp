#include "analysis/pedigree_figures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/cross_analysis.h"
#include "analysis/horse_graph.h"

namespace {

// A pedigree with the pool of its names, as a run holds them.
struct TestHorse : CorvaneAnalyze {
  NamePool Names;
  CrossWorkspace Crosses;
  void Set(SlotPos p, std::string_view name) {
    Slots[p].Name = Names.Intern(name);
    Slots[p].EqualKey = Slots[p].Name;
  }
  std::string At(SlotPos p) const { return std::string(Slots[p].Name.View()); }
  void Analyze() { AnalyzeCrosses(Crosses); }
};

// Each horse's sire and dam; a horse that is not a key has no known parents.
using Parents = std::map<std::string, std::pair<std::string, std::string>>;

// The ten-generation pedigree of `horse` as a PED file of that family would give it.
std::unique_ptr<TestHorse> PedigreeOf(const std::string& horse, const Parents& parents) {
  auto a = std::make_unique<TestHorse>();
  a->Set({0, 0}, horse);
  for (int g = 0; g < kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      auto it = parents.find(a->At({g, k}));
      if (a->At({g, k}).empty() || it == parents.end()) continue;
      a->Set(SireOf({g, k}), it->second.first);
      a->Set(DamOf({g, k}), it->second.second);
    }
  }
  return a;
}

size_t ListedCount(const CorvaneAnalyze& a) {
  size_t n = 0;
  while (n < a.CrossList.size() && !a.CrossList[n].Name.empty()) ++n;
  return n;
}

PedigreeFigures FiguresOf(const CorvaneAnalyze& a) {
  PedigreeFigures figures;
  ComputePedigreeFigures(a, figures);
  return figures;
}

std::string Percent(double coefficient) {
  std::string text;
  AppendInbreedingPercent(text, coefficient);
  return text;
}

// Wright's formula, by enumerating paths: F(x) is the sum, over every ancestor A common to the
// sire s and the dam d and every pair of paths s..A and d..A that meet only in A, of
// (1/2)^(n1 + n2 + 1) (1 + F(A)), n1 and n2 the paths' lengths in generations. A family
// without loops, given by its parents.
class PathCount {
 public:
  explicit PathCount(const Parents& parents) : parents_(parents) {}

  double Inbreeding(const std::string& x) {
    auto it = parents_.find(x);
    if (it == parents_.end() || it->second.first.empty() || it->second.second.empty()) return 0;
    std::vector<std::vector<std::string>> fromSire;
    std::vector<std::vector<std::string>> fromDam;
    Paths(it->second.first, {}, fromSire);
    Paths(it->second.second, {}, fromDam);
    double sum = 0;
    for (const auto& p : fromSire) {
      for (const auto& q : fromDam) {
        if (p.back() != q.back() || !MeetOnlyAtTheEnd(p, q)) continue;
        sum += std::ldexp(1.0 + Inbreeding(p.back()), -static_cast<int>(p.size() + q.size() - 1));
      }
    }
    return sum;
  }

 private:
  // Every path from `x` up through its ancestry, each ending at one ancestor (or x itself).
  void Paths(const std::string& x, std::vector<std::string> path,
             std::vector<std::vector<std::string>>& out) {
    if (x.empty()) return;
    path.push_back(x);
    out.push_back(path);
    auto it = parents_.find(x);
    if (it == parents_.end()) return;
    Paths(it->second.first, path, out);
    Paths(it->second.second, path, out);
  }
  static bool MeetOnlyAtTheEnd(const std::vector<std::string>& p,
                               const std::vector<std::string>& q) {
    std::set<std::string> first(p.begin(), p.end() - 1);
    for (size_t i = 0; i + 1 < q.size(); ++i) {
      if (first.count(q[i]) != 0) return false;
    }
    return true;
  }
  const Parents& parents_;
};

// Full siblings S and D of sire A and dam B; their foal is F's subject in several cases.
const Parents kFullSiblings = {{"Foal", {"S", "D"}}, {"S", {"A", "B"}}, {"D", {"A", "B"}}};

}  // namespace

TEST(Inbreeding, HandWorkedPedigrees) {
  struct Case {
    const char* what;
    Parents parents;
    double horse, sire, dam;
  };
  const Case cases[] = {
      {"no common ancestor", {{"Foal", {"S", "D"}}, {"S", {"A", "B"}}, {"D", {"C", "E"}}}, 0, 0, 0},
      {"3x3 of a non-inbred ancestor",
       {{"Foal", {"S", "D"}},
        {"S", {"SS", "SD"}},
        {"D", {"DS", "DD"}},
        {"SS", {"X", "a"}},
        {"DS", {"X", "b"}}},
       1.0 / 32,
       0,
       0},
      {"2x2: full siblings mated", kFullSiblings, 0.25, 0, 0},
      {"1x2: the sire is the dam's sire", {{"Foal", {"S", "D"}}, {"D", {"S", "M"}}}, 0.25, 0, 0},
      {"3x3 of an ancestor itself out of full siblings",
       {{"Foal", {"S", "D"}},
        {"S", {"SS", "SD"}},
        {"D", {"DS", "DD"}},
        {"SS", {"X", "a"}},
        {"DS", {"X", "b"}},
        {"X", {"P", "Q"}},
        {"P", {"G", "H"}},
        {"Q", {"G", "H"}}},
       1.0 / 32 * 1.25,
       0,
       0},
      {"the sire inbred, the dam not",
       {{"Foal", {"S", "D"}}, {"S", {"P", "Q"}}, {"P", {"G", "H"}}, {"Q", {"G", "H"}}},
       0,
       0.25,
       0},
      {"the dam out of her sire's daughter",
       {{"Foal", {"S", "D"}}, {"D", {"X", "M"}}, {"M", {"X", "N"}}},
       0,
       0,
       0.25},
  };
  for (const Case& c : cases) {
    auto a = PedigreeOf("Foal", c.parents);
    PedigreeFigures figures = FiguresOf(*a);
    EXPECT_EQ(figures.Inbreeding, c.horse) << c.what;
    EXPECT_EQ(figures.SireInbreeding, c.sire) << c.what;
    EXPECT_EQ(figures.DamInbreeding, c.dam) << c.what;
    EXPECT_EQ(PathCount(c.parents).Inbreeding("Foal"), c.horse) << c.what;
  }
  EXPECT_EQ(Percent(1.0 / 32), "3.13");
  EXPECT_EQ(Percent(1.0 / 32 * 1.25), "3.91");
}

// A's parents come from its position in generation 2, where the file gives them; at (9, 256),
// at the end of a line of the dam's sires, the file ends. A is out of full siblings, which its
// cross counts: (1 + 1/4) / 2^10.
TEST(Inbreeding, AHorseWhoseDeeperPositionIsCutOffKeepsItsAncestry) {
  Parents parents = {{"Foal", {"S", "D"}},
                     {"S", {"A", "SD"}},
                     {"A", {"P", "Q"}},
                     {"P", {"G", "H"}},
                     {"Q", {"G", "H"}}};
  auto a = PedigreeOf("Foal", parents);
  for (int g = 2; g < kLastGeneration; ++g) a->Set({g, 256 >> (9 - g)}, "L" + std::to_string(g));
  a->Set({9, 256}, "A");
  PedigreeFigures figures = FiguresOf(*a);
  EXPECT_EQ(figures.Inbreeding, 1.25 / 1024);
  EXPECT_EQ(Percent(figures.Inbreeding), "0.12");  // 0.10 were A taken as not inbred
}

// X, the sire, has sire Y; Y's dam is another X whose sire Z is also the dam's sire. Names
// compared, X would be its own grandsire and Z a 4x2 cross; as horses, the second X's link to
// Y is dropped, X's parents are those of (1, 0), and the foal is not inbred.
TEST(Inbreeding, AHomonymLoopIsDroppedAndTheNameListedWithBothParentPairs) {
  auto a = std::make_unique<TestHorse>();
  a->Set({0, 0}, "Foal");
  a->Set({1, 0}, "X");
  a->Set({1, 1}, "D");
  a->Set({2, 0}, "Y");
  a->Set({2, 1}, "M");
  a->Set({2, 2}, "Z");
  a->Set({3, 0}, "YS");
  a->Set({3, 1}, "X");
  a->Set({4, 2}, "Z");
  a->Set({4, 3}, "W");
  a->Analyze();
  PedigreeFigures figures = FiguresOf(*a);
  EXPECT_EQ(figures.Inbreeding, 0);
  EXPECT_EQ(figures.SireInbreeding, 0);
  ASSERT_EQ(figures.Homonyms.size(), 1u);
  EXPECT_EQ(figures.Homonyms[0].Name, "X");
  ASSERT_EQ(figures.Homonyms[0].Parents.size(), 2u);
  EXPECT_EQ(figures.Homonyms[0].Parents[0].Position, (SlotPos{1, 0}));
  EXPECT_EQ(figures.Homonyms[0].Parents[0].Sire, "Y");
  EXPECT_EQ(figures.Homonyms[0].Parents[0].Dam, "M");
  EXPECT_EQ(figures.Homonyms[0].Parents[1].Position, (SlotPos{3, 1}));
  EXPECT_EQ(figures.Homonyms[0].Parents[1].Sire, "Z");
  EXPECT_EQ(figures.Homonyms[0].Parents[1].Dam, "W");
  // The cross analysis, which compares names, makes a cross of Z, which is no homonym.
  ASSERT_EQ(ListedCount(*a), 1u);
  for (size_t i = 0; i < figures.CrossIsHomonym.size(); ++i) {
    EXPECT_EQ(figures.CrossIsHomonym[i] != 0, a->CrossList[i].Name == "X") << a->CrossList[i].Name;
  }
}

TEST(Inbreeding, AHorseAmongItsOwnAncestorsCountsAsUnknownThere) {
  auto a = PedigreeOf("Foal", {{"Foal", {"S", "D"}}, {"S", {"Foal", "SD"}}, {"D", {"S", "M"}}});
  PedigreeFigures figures = FiguresOf(*a);
  // S's sire link to the foal closes a loop and is dropped; what is left is a 1x2 of S.
  EXPECT_EQ(figures.Inbreeding, 0.25);
  EXPECT_TRUE(figures.HasSire);
  EXPECT_TRUE(figures.HasDam);
}

// Random families of few horses per generation, so that horses recur on many lines: the
// graph's coefficient against Wright's paths, for the horse and for its parents.
TEST(Inbreeding, AgreesWithPathEnumerationOnRandomFamilies) {
  std::mt19937 random(24);
  int inbred = 0;
  for (int family = 0; family < 150; ++family) {
    constexpr int kDepth = 6;
    const int perGeneration = 2 + static_cast<int>(random() % 4);
    Parents parents;
    auto name = [](int g, int i) { return "g" + std::to_string(g) + "_" + std::to_string(i); };
    for (int g = 0; g < kDepth; ++g) {
      for (int i = 0; i < (g == 0 ? 1 : perGeneration); ++i) {
        // Parents mostly from the generation before, sometimes from the one before that.
        auto pick = [&](int sex) {
          int from = g + 1 + (random() % 5 == 0 ? 1 : 0);
          if (from > kDepth || random() % 12 == 0) return std::string();
          return name(from, sex + 2 * static_cast<int>(random() % ((perGeneration + 1) / 2)));
        };
        parents[name(g, i)] = {pick(0), pick(1)};
      }
    }
    auto a = PedigreeOf("g0_0", parents);
    PedigreeFigures figures = FiguresOf(*a);
    PathCount paths(parents);
    EXPECT_EQ(figures.Inbreeding, paths.Inbreeding("g0_0")) << "family " << family;
    inbred += figures.Inbreeding > 0 ? 1 : 0;
    if (figures.HasSire) {
      EXPECT_EQ(figures.SireInbreeding, paths.Inbreeding(parents["g0_0"].first)) << family;
    }
    if (figures.HasDam) {
      EXPECT_EQ(figures.DamInbreeding, paths.Inbreeding(parents["g0_0"].second)) << family;
    }
  }
  EXPECT_GT(inbred, 75);  // most of the families are inbred
}

// The table of kinships of a family whose horses are named "g<generation>_<i>", parents
// always of a later generation: f(x, x) = (1 + F(x)) / 2, and otherwise the younger horse's
// parents' kinships with the other, halved; worked out when asked for, each once.
class KinshipTable {
 public:
  explicit KinshipTable(const Parents& parents) {
    auto idOf = [this](const std::string& name) {
      if (name.empty()) return -1;
      auto [it, added] = ids_.emplace(name, static_cast<int>(generation_.size()));
      if (added) generation_.push_back(std::stoi(name.substr(1, name.find('_') - 1)));
      return it->second;
    };
    for (const auto& [horse, pair] : parents) idOf(horse), idOf(pair.first), idOf(pair.second);
    parents_.assign(generation_.size(), {-1, -1});
    for (const auto& [horse, pair] : parents) {
      parents_[static_cast<size_t>(idOf(horse))] = {idOf(pair.first), idOf(pair.second)};
    }
    known_.assign(generation_.size() * generation_.size(), -1.0);
  }
  double Inbreeding(const std::string& horse) { return InbreedingOf(ids_.at(horse)); }

 private:
  double InbreedingOf(int x) {
    auto [sire, dam] = parents_[static_cast<size_t>(x)];
    return sire < 0 || dam < 0 ? 0.0 : Kinship(sire, dam);
  }
  double Kinship(int x, int y) {
    if (x < 0 || y < 0) return 0.0;
    double& known = known_[static_cast<size_t>(x) * generation_.size() + static_cast<size_t>(y)];
    if (known >= 0) return known;
    if (x == y) return known = (1 + InbreedingOf(x)) / 2;
    // The younger of the two is no ancestor of the other.
    const int younger =
        generation_[static_cast<size_t>(x)] <= generation_[static_cast<size_t>(y)] ? x : y;
    const int other = younger == x ? y : x;
    auto [sire, dam] = parents_[static_cast<size_t>(younger)];
    return known = (Kinship(sire, other) + Kinship(dam, other)) / 2;
  }

  std::map<std::string, int> ids_;
  std::vector<int> generation_;
  std::vector<std::pair<int, int>> parents_;
  std::vector<double> known_;  // by pair; -1: not worked out yet
};

// Families of nine generations, wide enough that a pedigree holds up to a hundred and more
// horses with two children (the places where two lines of ancestry can meet, a bit each in
// one or two words): the coefficients against the table of kinships.
TEST(Inbreeding, AgreesWithTheKinshipTableOnWideFamilies) {
  struct Case {
    int perGeneration;
    size_t meetingWords;  // of the graph: one bit per horse with two children
  };
  for (const Case& c : {Case{8, 1}, Case{100, 2}, Case{200, 2}}) {
    std::mt19937 random(static_cast<unsigned>(c.perGeneration));
    constexpr int kDepth = kLastGeneration;
    Parents parents;
    auto name = [](int g, int i) { return "g" + std::to_string(g) + "_" + std::to_string(i); };
    for (int g = 0; g < kDepth; ++g) {
      for (int i = 0; i < (g == 0 ? 1 : c.perGeneration); ++i) {
        // The horse itself has both parents.
        auto pick = [&](int sex) {
          int from = g + 1 + (random() % 20 == 0 ? 1 : 0);
          if (from > kDepth || (g > 0 && random() % 40 == 0)) return std::string();
          return name(from, sex + 2 * static_cast<int>(random() % ((c.perGeneration + 1) / 2)));
        };
        parents[name(g, i)] = {pick(0), pick(1)};
      }
    }
    auto a = PedigreeOf("g0_0", parents);
    FigureWorkspace workspace;
    PedigreeFigures figures;
    ComputePedigreeFigures(*a, figures, workspace);
    KinshipTable table(parents);
    EXPECT_EQ(workspace.Work().MeetingWords, c.meetingWords) << c.perGeneration;
    EXPECT_GT(figures.Inbreeding, 0) << c.perGeneration;
    EXPECT_EQ(figures.Inbreeding, table.Inbreeding("g0_0")) << c.perGeneration;
    ASSERT_TRUE(figures.HasSire && figures.HasDam) << c.perGeneration;
    EXPECT_EQ(figures.SireInbreeding, table.Inbreeding(parents["g0_0"].first)) << c.perGeneration;
    EXPECT_EQ(figures.DamInbreeding, table.Inbreeding(parents["g0_0"].second)) << c.perGeneration;
  }
}

TEST(FigureTexts, RoundHalfUpOnTheExactValue) {
  struct Case {
    double coefficient;
    const char* text;
  };
  for (const Case& c : {Case{0, "0.00"}, Case{1, "100.00"}, Case{0.25, "25.00"},
                        Case{1.0 / 32, "3.13"},     // 3.125: a tie, up
                        Case{3.0 / 32, "9.38"},     // 9.375: a tie, up
                        Case{1.0 / 64, "1.56"},     // 1.5625
                        Case{1.0 / 1024, "0.10"},   // 0.09765625
                        Case{1.0 / 16384, "0.01"},  // 0.006103515625
                        Case{1.0 / 32768, "0.00"},  // 0.0030517578125
                        Case{0.375 + 1.0 / 512, "37.70"}}) {
    EXPECT_EQ(Percent(c.coefficient), c.text) << c.coefficient;
  }
  struct Share {
    int known, positions;
    const char* text;
  };
  for (const Share& s : {Share{0, 62, "0.0"}, Share{62, 62, "100.0"}, Share{1, 16, "6.3"},
                         Share{3, 16, "18.8"}, Share{1, 32, "3.1"}, Share{628, 1022, "61.4"},
                         Share{629, 1022, "61.5"}, Share{1021, 1022, "99.9"}}) {
    std::string text;
    AppendCompletenessPercent(text, s.known, s.positions);
    EXPECT_EQ(text, s.text) << s.known << " of " << s.positions;
  }
  EXPECT_EQ(PositionsOfGenerations(1, 5), 62);
  EXPECT_EQ(PositionsOfGenerations(1, 9), 1022);
}

// Generation 1 whole, generation 2 three of four, the dam's line ending in generation 3; on
// the sire's side every position is named after the generation and a number that repeats every
// four, so that generations 3 to 5 hold four distinct horses each.
TEST(PedigreeCounts, CompletenessDistinctAncestorsAndUnknownBlocks) {
  auto a = std::make_unique<TestHorse>();
  a->Set({0, 0}, "Foal");
  a->Set({1, 0}, "S");
  a->Set({1, 1}, "D");
  a->Set({2, 0}, "SS");
  a->Set({2, 1}, "SD");
  a->Set({2, 2}, "DS");
  for (int g = 3; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g - 1); ++k) {
      a->Set({g, k}, "h" + std::to_string(g) + "_" + std::to_string(k % 4));
    }
  }
  a->Set({3, 5}, "DSD");
  a->Set({9, 300}, "Far");  // behind fifth-generation position 18 only
  PedigreeFigures figures = FiguresOf(*a);
  EXPECT_THAT(figures.Known, testing::ElementsAre(1, 2, 3, 5, 8, 16, 32, 64, 128, 257));
  EXPECT_EQ(figures.Known1To5, 2 + 3 + 5 + 8 + 16);
  EXPECT_EQ(figures.Known1To9, 2 + 3 + 5 + 8 + 16 + 32 + 64 + 128 + 257);
  EXPECT_EQ(figures.NamedPositions1To5, 34);
  EXPECT_EQ(figures.DistinctAncestors1To5, 2 + 3 + 5 + 4 + 4);
  // The dam's side of generation 5 is 16 to 31; 18 has a name in generation 9 behind it.
  std::vector<int32_t> unknown;
  for (int k = 16; k < 32; ++k) {
    if (k != 18) unknown.push_back(k);
  }
  EXPECT_EQ(figures.UnknownBlocks, unknown);
  EXPECT_TRUE(figures.Homonyms.empty());
}

TEST(PedigreeCounts, AnEmptyPedigreeHasNothing) {
  TestHorse a;
  PedigreeFigures figures = FiguresOf(a);
  EXPECT_EQ(figures.Inbreeding, 0);
  EXPECT_FALSE(figures.HasSire);
  EXPECT_EQ(figures.Known1To9, 0);
  EXPECT_EQ(figures.DistinctAncestors1To5, 0);
  EXPECT_EQ(figures.UnknownBlocks.size(), 32u);
  EXPECT_EQ(figures.StrongestCross.Entry, -1);
  EXPECT_TRUE(figures.CloseCrosses.empty());
}

// A homonym needs two known sires, or two known dams, that differ: a position that records
// fewer parents than another is no sign of one.
TEST(Homonyms, OnlyDifferentKnownParentsMakeOne) {
  auto a = std::make_unique<TestHorse>();
  a->Set({0, 0}, "Foal");
  a->Set({1, 0}, "A");
  a->Set({2, 0}, "P");
  a->Set({2, 1}, "Q");
  a->Set({1, 1}, "D");
  a->Set({2, 2}, "A");
  a->Set({3, 4}, "P");  // A's dam not recorded here: the same horse
  a->Set({2, 3}, "B");
  a->Set({3, 6}, "P");
  a->Set({3, 7}, "Q");
  a->Set({4, 14}, "B");  // B's dam differs
  a->Set({5, 28}, "B1");
  a->Set({5, 29}, "B2");
  a->Set({4, 13}, "B");
  a->Set({5, 27}, "B3");
  PedigreeFigures figures = FiguresOf(*a);
  ASSERT_EQ(figures.Homonyms.size(), 1u);
  EXPECT_EQ(figures.Homonyms[0].Name, "B");
  std::vector<std::string> pairs;
  for (const HomonymParents& p : figures.Homonyms[0].Parents) {
    pairs.push_back(std::to_string(p.Position.Generation) + "." + std::to_string(p.Position.Index) +
                    " " + std::string(p.Sire.View()) + "/" + std::string(p.Dam.View()));
  }
  EXPECT_THAT(pairs, testing::ElementsAre("2.3 P/Q", "4.13 /B3", "4.14 B1/B2"));
}

// Homonyms are listed in the order of their first positions, also when the first one records
// no parents and the name's later positions lie deeper than the other homonym's.
TEST(Homonyms, ListedInTheOrderOfTheirFirstPositions) {
  auto a = std::make_unique<TestHorse>();
  a->Set({0, 0}, "Foal");
  a->Set({1, 0}, "A");  // no parents recorded here
  a->Set({1, 1}, "B");
  a->Set({2, 2}, "P");
  a->Set({2, 3}, "Q");
  a->Set({3, 4}, "A");
  a->Set({4, 8}, "S1");
  a->Set({4, 9}, "D1");
  a->Set({3, 5}, "M");
  a->Set({4, 10}, "B");
  a->Set({5, 20}, "X");
  a->Set({5, 21}, "Y");
  a->Set({3, 6}, "A");
  a->Set({4, 12}, "S2");
  a->Set({4, 13}, "D2");
  PedigreeFigures figures = FiguresOf(*a);
  std::vector<std::string> listed;
  for (const Homonym& h : figures.Homonyms) {
    std::string text(h.Name.View());
    for (const HomonymParents& p : h.Parents) {
      text += " " + std::to_string(p.Position.Generation) + "." + std::to_string(p.Position.Index) +
              ":" + std::string(p.Sire.View()) + "/" + std::string(p.Dam.View());
    }
    listed.push_back(text);
  }
  EXPECT_THAT(listed, testing::ElementsAre("A 3.4:S1/D1 3.6:S2/D2", "B 1.1:P/Q 4.10:X/Y"));
}

// X 1x3 (62.5 %), Y 3x3 (25 %: not above), Z 2x3 (37.5 %) of a homonym.
TEST(CloseCrosses, AboveAQuarterInListOrderAndTheStrongest) {
  auto a = std::make_unique<TestHorse>();
  a->Set({0, 0}, "Foal");
  a->Set({1, 0}, "X");
  a->Set({3, 5}, "X");
  a->Set({1, 1}, "D");
  a->Set({2, 2}, "Z");
  a->Set({3, 0}, "Z");
  a->Set({4, 0}, "Z1");
  a->Set({3, 4}, "Z2");  // the dams of the two Z differ
  a->Set({4, 1}, "Z3");
  a->Set({2, 0}, "SS");
  a->Set({3, 1}, "Y");
  a->Set({3, 6}, "Y");
  a->Analyze();
  PedigreeFigures figures = FiguresOf(*a);
  std::vector<std::pair<std::string, int32_t>> close;
  for (const FigureCross& c : figures.CloseCrosses) {
    close.emplace_back(a->CrossList[c.Entry].Name, c.BloodUnits);
    EXPECT_EQ(c.Homonym, a->CrossList[c.Entry].Name == "Z");
  }
  EXPECT_THAT(close, testing::UnorderedElementsAre(std::pair<std::string, int32_t>{"X", 320},
                                                   std::pair<std::string, int32_t>{"Z", 192}));
  EXPECT_EQ(a->CrossList[figures.StrongestCross.Entry].Name, "X");
  EXPECT_EQ(figures.StrongestCross.BloodUnits, 320);
  EXPECT_FALSE(IsCloseCross(128));
  EXPECT_TRUE(IsCloseCross(129));
}

TEST(CloseCrosses, OfEqualBloodTheFirstInListOrderIsTheStrongest) {
  auto a = std::make_unique<TestHorse>();
  a->Set({0, 0}, "Foal");
  for (int k = 0; k < 4; ++k) a->Set({2, k}, "P" + std::to_string(k));
  a->Set({3, 0}, "A");
  a->Set({3, 4}, "A");
  a->Set({3, 2}, "B");
  a->Set({3, 6}, "B");
  a->Analyze();
  PedigreeFigures figures = FiguresOf(*a);
  EXPECT_EQ(figures.StrongestCross.Entry, 0);
  EXPECT_EQ(figures.StrongestCross.BloodUnits, 128);
  EXPECT_TRUE(figures.CloseCrosses.empty());
}

// One workspace, horse after horse, gives what a fresh one gives.
TEST(PedigreeFigures, AReusedWorkspaceForgetsTheHorseBefore) {
  FigureWorkspace workspace;
  PedigreeFigures figures;
  auto inbred = PedigreeOf("Foal", kFullSiblings);
  auto homonym = std::make_unique<TestHorse>();
  homonym->Set({1, 0}, "X");
  homonym->Set({2, 0}, "P");
  homonym->Set({1, 1}, "X");
  homonym->Set({2, 2}, "Q");
  auto tree = std::make_unique<TestHorse>();
  tree->Set({1, 0}, "S");
  tree->Set({2, 0}, "P");
  tree->Set({2, 1}, "Q");
  for (int round = 0; round < 2; ++round) {
    ComputePedigreeFigures(*inbred, figures, workspace);
    EXPECT_EQ(figures.Inbreeding, 0.25);
    EXPECT_TRUE(figures.Homonyms.empty());
    ComputePedigreeFigures(*homonym, figures, workspace);
    EXPECT_EQ(figures.Inbreeding, 0.5);  // the first X gives both parents' identity
    EXPECT_EQ(figures.Homonyms.size(), 1u);
    // No name twice: a tree, whose figures take a shorter way.
    ComputePedigreeFigures(*tree, figures, workspace);
    EXPECT_EQ(figures.Inbreeding, 0);
    EXPECT_EQ(figures.SireInbreeding, 0);
    EXPECT_TRUE(figures.HasSire);
    EXPECT_FALSE(figures.HasDam);
    EXPECT_TRUE(figures.Homonyms.empty());
    EXPECT_EQ(figures.CrossIsHomonym, std::vector<uint8_t>(figures.CrossIsHomonym.size(), 0));
  }
}
