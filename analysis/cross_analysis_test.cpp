/*
 * Checks the cross analysis on pedigrees built in memory, by several routes that back each other
 * up. Hand-built cases compare the list with written expectations, MarkDifferences works out from
 * listed positions which marks the pedigree must show, and ReferenceAnalysis repeats the walk in a
 * plain form whose list and marks must match. The slots have to be filled before AnalyzeCrosses
 * runs; the checks then read the CrossList and the marks it left in the same object. Random
 * pedigrees from fixed seeds go through the same checks, and the comparison and the sort are also
 * tested on entries made without a pedigree.
 */
#include "analysis/cross_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"

// Found by the test framework through the argument's namespace.
static void PrintTo(const SlotPos& p, std::ostream* os) {
  *os << "(" << p.Generation << ", " << p.Index << ")";
}

namespace {

// Built by appending: GCC 12 warns wrongly about `"x" + std::to_string(n)` when optimising.
std::string Numbered(const char* prefix, int n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

// A pedigree with the pool of its names and the analysis's workspace, as a run holds them.
struct TestHorse : CorvaneAnalyze {
  NamePool Names;
  CrossWorkspace Crosses;
  PooledName Name(std::string_view text) { return Names.Intern(text); }
  // Hides the base's function of the same name, so the call has to name the base class:
  // unqualified, it would find this one, which takes no argument, and not compile.
  int AnalyzeCrosses() { return CorvaneAnalyze::AnalyzeCrosses(Crosses); }
};

// A horse to put at one position. The same name at several positions makes a repeat; different
// names under one key make an equal-blood group.
struct Horse {
  SlotPos at;
  std::string name;
  std::string key = {};  // empty: the name itself
};

// A pedigree in which every position holds a horse of its own, with the horses of `placed`
// put over them, so that only those can repeat.
std::unique_ptr<TestHorse> Pedigree(const std::vector<Horse>& placed) {
  auto a = std::make_unique<TestHorse>();
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      PedigreeSlot& slot = a->Slots[g][k];
      // The filler name carries its position, "h3_1" for (3, 1), so it occurs once. A placed horse
      // must not have a name of this form, or it could repeat a filler.
      slot.Name = a->Name(Numbered("h", g) + Numbered("_", k));
      slot.EqualKey = slot.Name;
    }
  }
  for (const Horse& h : placed) {
    // Runs after the filling, so a placed horse replaces the filler; of two placed at one position
    // the later stays.
    a->Slots[h.at].Name = a->Name(h.name);
    a->Slots[h.at].EqualKey = a->Name(h.key.empty() ? h.name : h.key);
  }
  return a;
}

// Every position except the horse itself, by generation and then by index. The reference walk
// visits positions in this order, and the occurrences of a horse are listed in it within each
// side.
std::vector<SlotPos> AllPositions() {
  std::vector<SlotPos> all;
  for (int g = 1; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) all.push_back({g, k});
  }
  return all;
}

// True when `p` or one of its descendants down to generation 1 is in `marked`.
bool AtOrBehind(SlotPos p, const std::vector<bool>& marked) {
  // Ends before generation 0, so a mark on the horse itself does not count. ChildOf halves the
  // index: (5, 18) leads to (4, 9), (3, 4), (2, 2) and (1, 1).
  for (; p.Generation >= 1; p = ChildOf(p)) {
    if (marked[FlatIndex(p)]) return true;
  }
  return false;
}

// The marks a pedigree must show when `cross` and `repeat` are its marked occurrences: those,
// every other ancestor of them behind, and nothing elsewhere. Returns the first differences.
std::string MarkDifferences(const CorvaneAnalyze& a, const std::vector<SlotPos>& cross,
                            const std::vector<SlotPos>& repeat) {
  std::vector<int> expected(kSlotCount, MarkNone);
  std::vector<bool> marked(kSlotCount, false);
  for (SlotPos p : cross) expected[FlatIndex(p)] = MarkCross;
  for (SlotPos p : repeat) expected[FlatIndex(p)] = MarkRepeat;
  for (int i = 0; i < kSlotCount; ++i) marked[i] = expected[i] != MarkNone;
  std::ostringstream out;
  int shown = 0;
  for (SlotPos p : AllPositions()) {
    int want = expected[FlatIndex(p)];
    // Only a position that is not itself an occurrence can become "behind": an occurrence keeps
    // its own mark even when it lies behind another one.
    if (want == MarkNone && AtOrBehind(p, marked)) want = MarkBehindCross;
    // The counter rises only on a difference, so the first ten are written out and an empty text
    // means that all marks agree.
    if (a.Slots.Mark(p) != want && shown++ < 10) {
      out << "(" << p.Generation << ", " << p.Index << ") is " << a.Slots.Mark(p) << ", expected "
          << want << "\n";
    }
  }
  // AllPositions leaves out generation 0, so the horse itself needs a check of its own.
  if (a.Slots.Mark(0, 0) != MarkNone) out << "the horse itself is marked\n";
  return out.str();
}

struct ListedMarks {
  std::vector<SlotPos> cross;
  std::vector<SlotPos> repeat;
};

// Gathers the occurrences of a list by the mark they must carry. Entries dropped because the list
// was full are missing here, so for a full list the caller has to add their positions or do
// without the check of the marks.
ListedMarks MarksOfList(const std::vector<CrossEntry>& list) {
  ListedMarks m;
  for (const CrossEntry& e : list) {
    m.cross.insert(m.cross.end(), e.Positions.begin(), e.Positions.end());
    m.repeat.insert(m.repeat.end(), e.OtherPositions.begin(), e.OtherPositions.end());
  }
  return m;
}

// A literal rendering of the walk, kept plain and slow: every occurrence is searched over the
// whole pedigree, the ancestors of every marked occurrence are marked one by one, and the list
// is sorted by the comparison itself. The analysis must give the same list and marks.
struct ReferenceResult {
  std::vector<CrossEntry> list;
  std::vector<int32_t> marks;  // by FlatIndex
};

// Every horse's occurrences, by key: the dam's side ones first, each side in position order.
std::map<std::string_view, std::vector<SlotPos>> ReferenceOccurrences(const CorvaneAnalyze& a) {
  // The keys are views of the names' text, not copies, so the map must not outlive the pedigree
  // and its pool.
  std::map<std::string_view, std::vector<SlotPos>> found;
  for (bool sireSide : {false, true}) {
    for (SlotPos p : AllPositions()) {
      // Positions without a horse gather under the empty key. That does no harm, because
      // ReferenceAnalysis takes up no position whose key is empty.
      if (OnSireSide(p) == sireSide) found[a.Slots[p].EqualKey].push_back(p);
    }
  }
  return found;
}

// Marks a band and everything behind it. The band's own marks replace what was there,
// MarkBehindCross included, while an ancestor is marked only if it had no mark, so the occurrences
// found earlier keep theirs. A repeat band also leaves MarkBehindCross behind it.
void ReferenceMarkBand(std::vector<int32_t>& marks, const std::vector<SlotPos>& band, Mark mark) {
  for (SlotPos p : band) marks[FlatIndex(p)] = mark;
  for (SlotPos p : band) {
    for (int d = p.Generation + 1; d < kGenerations; ++d) {
      // The ancestors of a position in one generation are neighbours: those of (3, 1) in
      // generation 5 have the indexes 4 to 7.
      for (int i = 0; i < AncestorCount(p, d); ++i) {
        int32_t& m = marks[FlatIndex({d, FirstAncestorIndex(p, d) + i})];
        if (m == MarkNone) m = MarkBehindCross;
      }
    }
  }
}

// A band is a cross when some pair from opposite sides lies at most two generations apart and has
// children of different names. The pair need not be the nearest one, and the band's other
// occurrences belong to the cross with it.
bool ReferenceIsCross(const CorvaneAnalyze& a, const std::vector<SlotPos>& band) {
  for (SlotPos p : band) {
    for (SlotPos q : band) {
      if (OnSireSide(p) && !OnSireSide(q) && std::abs(p.Generation - q.Generation) <= 2 &&
          a.Slots[ChildOf(p)].Name != a.Slots[ChildOf(q)].Name) {
        return true;
      }
    }
  }
  return false;
}

// Decides whether the horse at `x`, on the sire's side, is listed, then splits its occurrences
// into bands, marks them and adds the entries. `all` holds every occurrence of its key, the dam's
// side first, and the positions of an entry keep that order.
void ReferenceTakeUp(const CorvaneAnalyze& a, SlotPos x, const std::vector<SlotPos>& all,
                     ReferenceResult& r) {
  const PooledName& key = a.Slots[x].EqualKey;
  bool qualified = false;
  for (SlotPos o : all) {
    // Only pairs with an occurrence on the dam's side count, so a horse found on the sire's side
    // alone stays unqualified and gets neither an entry nor marks.
    if (OnSireSide(o)) continue;
    int32_t mx = r.marks[FlatIndex(x)];
    int32_t mo = r.marks[FlatIndex(o)];
    // One pair is enough: either end is still unmarked, or both are behind earlier occurrences but
    // reached through children of different keys. When the sire of X appears only behind X itself,
    // both children have the key X and he is not taken up.
    qualified = qualified || mx == MarkNone || mo == MarkNone ||
                (mx == MarkBehindCross && mo == MarkBehindCross &&
                 a.Slots[ChildOf(x)].EqualKey != a.Slots[ChildOf(o)].EqualKey);
  }
  if (!qualified) return;
  std::vector<SlotPos> leftovers;
  // An index and not a pointer, because a later push_back may move the entries.
  std::optional<size_t> first;
  std::array<bool, kGenerations> occupiedGenerations{};
  for (SlotPos p : all) occupiedGenerations[p.Generation] = true;
  auto occupied = [&](int g) { return occupiedGenerations[g]; };
  // Each round handles one band, generations `u` to `end`, and goes on after it. A single empty
  // generation does not end a band, two in a row do: 3, 5 and 7 make one band, 3 and 6 make two.
  for (int u = 1; u < kGenerations;) {
    if (!occupied(u)) {
      ++u;
      continue;
    }
    int end = u;
    // The bounds are tested before `occupied` is called, since the array has no element for
    // generation kGenerations.
    while (end + 1 < kGenerations &&
           (occupied(end + 1) || (end + 2 < kGenerations && occupied(end + 2)))) {
      end += occupied(end + 1) ? 1 : 2;
    }
    std::vector<SlotPos> band;
    for (SlotPos p : all) {
      if (p.Generation >= u && p.Generation <= end) band.push_back(p);
    }
    if (ReferenceIsCross(a, band)) {
      // A full list drops the entry, but the band is marked below all the same. Those marks still
      // decide which later horses qualify, so leaving them out would change the rest of the walk.
      if (r.list.size() < CorvaneAnalyze::kMaxCrossEntries) {
        r.list.push_back({std::string(key.View()), band, {}, kFlagCross});
        if (!first) first = r.list.size() - 1;
      }
      ReferenceMarkBand(r.marks, band, MarkCross);
    } else {
      // Repeat bands are collected over all generations and listed once, after the last band, when
      // it is known whether the horse also has a cross.
      leftovers.insert(leftovers.end(), band.begin(), band.end());
      ReferenceMarkBand(r.marks, band, MarkRepeat);
    }
    u = end + 1;
  }
  if (leftovers.empty()) return;
  // The leftovers go to the horse's first cross entry, even if they come from a generation after
  // its second. Without a cross they make an entry of their own, if the list has room.
  if (first) {
    r.list[*first].Flags |= kFlagShifted;
    r.list[*first].OtherPositions = leftovers;
  } else if (r.list.size() < CorvaneAnalyze::kMaxCrossEntries) {
    r.list.push_back({std::string(key.View()), {}, leftovers, kFlagShifted});
  }
}

// The order of the list, written out from its rules.
int ReferenceCompare(const CrossEntry& a, const CrossEntry& b) {
  // Negative puts `a` first, positive puts `b` first, and zero leaves both in the order found.
  // Only the sign has a meaning, as some results are differences of counts.
  bool ca = (a.Flags & kFlagCross) != 0;
  bool cb = (b.Flags & kFlagCross) != 0;
  if (ca != cb) return ca ? -1 : 1;
  // [generation][0: sire's side, 1: dam's side]
  auto counts = [](const CrossEntry& e) {
    std::vector<std::array<int, 2>> c(kGenerations, {0, 0});
    // The leftovers in OtherPositions are not counted, so two repeat-only entries have no counts
    // at all and compare equal.
    for (SlotPos p : e.Positions) ++c[p.Generation][OnSireSide(p) ? 0 : 1];
    return c;
  };
  auto ac = counts(a);
  auto bc = counts(b);
  for (int g = 1; g < kGenerations; ++g) {
    // Generations with the same counts on both sides are passed over; the first that differs is
    // judged by presence, the number of sides that have an occurrence there.
    if (ac[g] == bc[g]) continue;
    int presence = ((bc[g][0] > 0) + (bc[g][1] > 0)) - ((ac[g][0] > 0) + (ac[g][1] > 0));
    if (presence != 0) return presence;
    // With equal presence the totals decide, from this generation on and before the presence of
    // the next one. Counts of (1, 0) then (3, 0) against (0, 1) then (1, 1) tie in the first
    // generation and are settled by 3 against 2 in the second. If all totals tie, the outer loop
    // goes on to the next generation.
    for (int h = g; h < kGenerations; ++h) {
      int ta = ac[h][0] + ac[h][1];
      int tb = bc[h][0] + bc[h][1];
      if (ta != tb) return tb - ta;
    }
  }
  return 0;
}

// Walks the sire's side from the nearest generation outwards and takes up each horse not yet dealt
// with. The order matters: marks set for a near horse decide whether the horses behind it qualify.
ReferenceResult ReferenceAnalysis(const CorvaneAnalyze& a) {
  ReferenceResult r;
  r.marks.assign(kSlotCount, MarkNone);
  // The walk does not reach the horse itself, so its mark is copied to make the comparison neutral
  // there; MarkDifferences is what checks it.
  r.marks[0] = a.Slots.Mark(0, 0);
  std::map<std::string_view, std::vector<SlotPos>> occurrences = ReferenceOccurrences(a);
  for (SlotPos x : AllPositions()) {
    const PedigreeSlot& slot = a.Slots[x];
    int32_t mark = r.marks[FlatIndex(x)];
    // Taking up a horse marks all its occurrences as cross or repeat, which keeps it from being
    // listed again from its next position. MarkBehindCross does not rule a position out:
    // ReferenceTakeUp judges it.
    if (!OnSireSide(x) || slot.Name.empty() || slot.EqualKey.empty() || mark == MarkCross ||
        mark == MarkRepeat) {
      continue;
    }
    ReferenceTakeUp(a, x, occurrences[slot.EqualKey], r);
  }
  // Must stay an insertion sort that swaps neighbours. Where entries form a ring, the result
  // depends on which pairs are compared, so another sort could give a different list. Swapping
  // only on a positive result keeps equal entries in the order found.
  for (size_t i = 1; i < r.list.size(); ++i) {
    for (size_t j = i; j > 0 && ReferenceCompare(r.list[j - 1], r.list[j]) > 0; --j) {
      std::swap(r.list[j - 1], r.list[j]);
    }
  }
  return r;
}

// Recomputes the list and marks from the slots and compares them with what AnalyzeCrosses left.
// The sizes are asserted first because the loop indexes both lists.
void ExpectSameAsReference(const CorvaneAnalyze& a) {
  ReferenceResult r = ReferenceAnalysis(a);
  ASSERT_EQ(a.CrossList.size(), r.list.size());
  for (size_t i = 0; i < r.list.size(); ++i) {
    SCOPED_TRACE(Numbered("entry ", static_cast<int>(i)));
    EXPECT_EQ(a.CrossList[i].Name, r.list[i].Name);
    EXPECT_EQ(a.CrossList[i].Flags, r.list[i].Flags);
    EXPECT_EQ(a.CrossList[i].Positions, r.list[i].Positions);
    EXPECT_EQ(a.CrossList[i].OtherPositions, r.list[i].OtherPositions);
  }
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      ASSERT_EQ(a.Slots.Mark(g, k), r.marks[FlatIndex({g, k})]) << g << ", " << k;
    }
  }
}

struct ExpectedEntry {
  std::string name;
  int32_t flags;
  std::vector<SlotPos> positions;
  std::vector<SlotPos> others;
};

// A hand-built pedigree and the list it must give; `what` names the case in a failure message.
struct PedigreeCase {
  const char* what;
  std::vector<Horse> placed;
  std::vector<ExpectedEntry> entries;  // in sorted order
};

// Compares the fields one by one, positions in their order too, so an entry with the right
// positions in another order fails.
void ExpectList(const CorvaneAnalyze& a, const std::vector<ExpectedEntry>& expected) {
  ASSERT_EQ(a.CrossList.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(Numbered("entry ", static_cast<int>(i)));
    const CrossEntry& e = a.CrossList[i];
    EXPECT_EQ(e.Name, expected[i].name);
    EXPECT_EQ(e.Flags, expected[i].flags);
    EXPECT_EQ(e.Positions, expected[i].positions);
    EXPECT_EQ(e.OtherPositions, expected[i].others);
  }
}

// A placed horse is {{generation, index}, name, key}, the key left out when it equals the name.
// The lower half of a generation's indexes is the sire's side: in generation 4, index 2 is the
// sire's side and 9 the dam's. Expected positions therefore start with the dam's side, {4, 9}
// before {3, 1}, although generation 3 is nearer.
const std::vector<PedigreeCase> kPedigreeCases = {
    {"no horse repeats", {}, {}},
    {"one generation apart; the cross's sire is behind it on both sides, through X both times",
     {{{3, 1}, "X"}, {{4, 9}, "X"}, {{4, 2}, "XS"}, {{5, 18}, "XS"}},
     {{"X", kFlagCross, {{4, 9}, {3, 1}}, {}}}},
    {"two empty generations split the occurrences into two one-sided bands",
     {{{3, 0}, "Y"}, {{6, 40}, "Y"}},
     {{"Y", kFlagShifted, {}, {{3, 0}, {6, 40}}}}},
    {"gaps of two keep one band; its far occurrence belongs to the cross",
     {{{3, 0}, "Z"}, {{5, 20}, "Z"}, {{7, 90}, "Z"}},
     {{"Z", kFlagCross, {{5, 20}, {7, 90}, {3, 0}}, {}}}},
    {"a cross band and a later repeat band make one entry",
     {{{2, 1}, "W"}, {{3, 4}, "W"}, {{7, 100}, "W"}},
     {{"W", kFlagCross | kFlagShifted, {{3, 4}, {2, 1}}, {{7, 100}}}}},
    {"two cross bands: the leftovers of the repeat band between them go to the first",
     {{{2, 1}, "T"}, {{3, 4}, "T"}, {{6, 50}, "T"}, {{9, 10}, "T"}, {{9, 400}, "T"}},
     {{"T", kFlagCross | kFlagShifted, {{3, 4}, {2, 1}}, {{6, 50}}},
      {"T", kFlagCross, {{9, 400}, {9, 10}}, {}}}},
    {"two occurrences on the dam's side alone make no cross",
     {{{2, 0}, "U"}, {{5, 20}, "U"}, {{6, 50}, "U"}},
     {{"U", kFlagShifted, {}, {{2, 0}, {5, 20}, {6, 50}}}}},
    {"the sire again on the dam's side; his child is the horse itself",
     {{{1, 0}, "S"}, {{3, 5}, "S"}},
     {{"S", kFlagCross, {{3, 5}, {1, 0}}, {}}}},
    {"sire and dam the same horse: both children are the horse itself, no cross",
     {{{1, 0}, "P"}, {{1, 1}, "P"}},
     {{"P", kFlagShifted, {}, {{1, 1}, {1, 0}}}}},
    {"half-width and full-width katakana are different horses",
     {{{3, 1}, "\xB1\xB2"}, {{4, 9}, "\x83\x41\x83\x43"}},
     {}},
    {"an annotation makes a different horse", {{{3, 1}, "AB"}, {{4, 9}, "AB(USA)"}}, {}},
    {"a horse on one side only never yields an entry",
     {{{3, 0}, "SS"}, {{3, 2}, "SS"}, {{3, 4}, "DD"}, {{4, 12}, "DD"}},
     {}},
    {"equal-blood horses count as one, listed under the group's key; the sire behind both is "
     "reached through one child key and is not taken up, although the children's names differ",
     {{{3, 1}, "X1", "X"}, {{4, 9}, "X2", "X"}, {{4, 2}, "XS"}, {{5, 18}, "XS"}},
     {{"X", kFlagCross, {{4, 9}, {3, 1}}, {}}}},
    {"behind two crosses through different children: taken up, and the list is sorted",
     {{{3, 1}, "X"}, {{4, 9}, "X"}, {{3, 3}, "V"}, {{3, 5}, "V"}, {{4, 2}, "XS"}, {{4, 10}, "XS"}},
     {{"V", kFlagCross, {{3, 5}, {3, 3}}, {}},
      {"X", kFlagCross, {{4, 9}, {3, 1}}, {}},
      {"XS", kFlagCross, {{4, 10}, {4, 2}}, {}}}},
    // G1 and G2 are equal-blood: K behind them qualifies only by its free occurrence (9, 500),
    // and its band in generation 3 is a cross because the children's names differ.
    {"the cross test compares the children's names, not their keys",
     {{{2, 0}, "G1", "G"}, {{2, 2}, "G2", "G"}, {{3, 0}, "K"}, {{3, 4}, "K"}, {{9, 500}, "K"}},
     {{"G", kFlagCross, {{2, 2}, {2, 0}}, {}},
      {"K", kFlagCross | kFlagShifted, {{3, 4}, {3, 0}}, {{9, 500}}}}},
};

TEST(AnalyzeCrosses, HandBuiltPedigrees) {
  for (const PedigreeCase& c : kPedigreeCases) {
    SCOPED_TRACE(c.what);
    auto a = Pedigree(c.placed);
    a->AnalyzeCrosses();
    ExpectList(*a, c.entries);
    // The expected marks come from the analysis's own list, which ExpectList has just compared
    // with the written one.
    ListedMarks m = MarksOfList(a->CrossList);
    EXPECT_EQ(MarkDifferences(*a, m.cross, m.repeat), "");
    ExpectSameAsReference(*a);
  }
}

// Many occurrences of one horse: they are listed by side, generation and index all the same.
TEST(AnalyzeCrosses, HorseInEveryPlaceOfAGeneration) {
  std::vector<Horse> placed;
  ExpectedEntry expected{"R", kFlagCross, {}, {}};
  for (int k = 0; k < 64; ++k) placed.push_back({{6, k}, "R"});
  // Generation 6 has 64 positions; 32 to 63 are the dam's side and come first in the entry.
  for (int k = 32; k < 64; ++k) expected.positions.push_back({6, k});
  for (int k = 0; k < 32; ++k) expected.positions.push_back({6, k});
  auto a = Pedigree(placed);
  a->AnalyzeCrosses();
  ExpectList(*a, {expected});
  EXPECT_EQ(MarkDifferences(*a, expected.positions, {}), "");
}

TEST(AnalyzeCrosses, EmptyPedigreeLeavesEveryMarkAtNone) {
  auto a = std::make_unique<TestHorse>();
  a->Slots.Mark(3, 1) = MarkCross;  // whatever was there before is cleared
  a->AnalyzeCrosses();
  EXPECT_TRUE(a->CrossList.empty());
  EXPECT_EQ(MarkDifferences(*a, {}, {}), "");
}

// A name whose key was never filled in must not match the empty positions.
TEST(AnalyzeCrosses, NamedPositionWithoutKeyIsNoCandidate) {
  auto a = std::make_unique<TestHorse>();
  // The two stand on opposite sides, one generation apart, and would be listed if their keys were
  // filled in.
  a->Slots[1][0].Name = a->Name("A");
  a->Slots[2][3].Name = a->Name("A");
  a->AnalyzeCrosses();
  EXPECT_TRUE(a->CrossList.empty());
  EXPECT_EQ(MarkDifferences(*a, {}, {}), "");
}

// 10 crosses in generation 7 are found first, then 256 in generation 9 (behind them, but
// through different children). The list keeps the first 256 found; the ones dropped are still
// marked, as the walk marked them.
TEST(AnalyzeCrosses, ListStopsAt256Entries) {
  std::vector<Horse> placed;
  for (int j = 0; j < 10; ++j) {
    std::string name = Numbered("C", j);
    placed.push_back({{7, j}, name});
    placed.push_back({{7, 64 + j}, name});
  }
  for (int i = 0; i < 256; ++i) {
    std::string name = Numbered("H", i);
    placed.push_back({{9, i}, name});
    // Generation 9 has 512 positions, so 256 + i is the dam's side. H0 to H39 lie behind the ten
    // crosses, four to each; their children are filler horses of different keys, so they still
    // qualify.
    placed.push_back({{9, 256 + i}, name});
  }
  auto a = Pedigree(placed);
  a->AnalyzeCrosses();

  ASSERT_EQ(a->CrossList.size(), CorvaneAnalyze::kMaxCrossEntries);
  for (int i = 0; i < 256; ++i) {
    // The ten crosses of generation 7 also sort first, being nearer; the others compare equal and
    // keep the order found. That leaves room for H0 to H245.
    std::string name = i < 10 ? Numbered("C", i) : Numbered("H", i - 10);
    ASSERT_EQ(a->CrossList[i].Name, name) << i;
    EXPECT_EQ(a->CrossList[i].Flags, kFlagCross);
  }
  ListedMarks m = MarksOfList(a->CrossList);
  // H246 to H255 found the list full. Their positions are added by hand, since the marks must show
  // them although the list does not.
  for (int i = 246; i < 256; ++i) m.cross.insert(m.cross.end(), {{9, i}, {9, 256 + i}});
  EXPECT_EQ(MarkDifferences(*a, m.cross, m.repeat), "");
  ExpectSameAsReference(*a);
}

// An entry with the given (generation, sire's side count, dam's side count) positions.
struct GenerationCount {
  int g;
  int sire;
  int dam;
};

// Makes an entry with the wanted counts: {4, 1, 1} gives (4, 0) and (4, 8), as the dam's side
// starts at half the generation. The sire's side comes first here, unlike in the analysis, which
// does not matter to a comparison that only counts. A count must not exceed half the generation.
CrossEntry Entry(std::string name, int32_t flags, const std::vector<GenerationCount>& counts) {
  CrossEntry e{std::move(name), {}, {}, flags};
  for (const GenerationCount& c : counts) {
    for (int i = 0; i < c.sire; ++i) e.Positions.push_back({c.g, i});
    for (int i = 0; i < c.dam; ++i) e.Positions.push_back({c.g, PositionsIn(c.g - 1) + i});
  }
  if (flags & kFlagShifted) e.OtherPositions.push_back({1, 0});  // never counted
  return e;
}

// Reduces a comparison result to -1, 0 or 1, since the tests fix only its sign.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareCrossEntries, Order) {
  struct Case {
    const char* what;
    CrossEntry a;
    CrossEntry b;
    int sign;  // -1: a first, 1: b first
  };
  const Case cases[] = {
      {"a cross comes before a repeat-only entry", Entry("a", kFlagShifted, {}),
       Entry("b", kFlagCross, {{9, 1, 1}}), 1},
      {"a cross's leftovers do not make it a repeat-only entry",
       Entry("a", kFlagCross | kFlagShifted, {{9, 1, 1}}), Entry("b", kFlagShifted, {}), -1},
      {"both sides in generation 3 before one side there", Entry("a", kFlagCross, {{3, 1, 1}}),
       Entry("b", kFlagCross, {{3, 2, 0}, {4, 0, 1}}), -1},
      {"equal presence: more occurrences in generation 5 first",
       Entry("a", kFlagCross, {{4, 1, 1}, {5, 1, 0}}),
       Entry("b", kFlagCross, {{4, 1, 1}, {5, 2, 0}}), 1},
      {"equal presence and totals in 3: the totals of 4 decide, not its presence",
       Entry("a", kFlagCross, {{3, 1, 0}, {4, 3, 0}}),
       Entry("b", kFlagCross, {{3, 0, 1}, {4, 1, 1}}), -1},
      {"totals equal from 3 to 9: generation 4 is compared on its own",
       Entry("a", kFlagCross, {{3, 1, 0}, {4, 1, 1}}),
       Entry("b", kFlagCross, {{3, 0, 1}, {4, 2, 0}}), -1},
      {"the same counts are equal, whatever the indexes and names",
       Entry("a", kFlagCross, {{3, 1, 1}}), CrossEntry{"b", {{3, 3}, {3, 7}}, {}, kFlagCross}, 0},
      {"leftovers are not counted", Entry("a", kFlagCross | kFlagShifted, {{4, 1, 1}}),
       Entry("b", kFlagCross, {{4, 1, 1}}), 0},
      {"two repeat-only entries are equal", Entry("a", kFlagShifted, {}),
       Entry("b", kFlagShifted, {}), 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareCrossEntries(c.a, c.b)), c.sign) << c.what;
    // The reversed call must give the opposite sign, and zero again for equal entries; a
    // comparison that favoured its first argument would fail here.
    EXPECT_EQ(Sign(CompareCrossEntries(c.b, c.a)), -c.sign) << c.what << " (reversed)";
  }
}

// a before b, b before c and c before a.
CrossEntry CycleEntry(char which) {
  // In generation 4, `a` has both sides and `b` one, so `a` wins on presence. Against `c`,
  // generation 3 differs but ties at two occurrences, so the totals of generation 4 decide: `b`
  // beats `c` by 4 to 3, and `c` beats `a` by 3 to 2.
  switch (which) {
    case 'a':
      return Entry("a", kFlagCross, {{3, 2, 0}, {4, 1, 1}});
    case 'b':
      return Entry("b", kFlagCross, {{3, 2, 0}, {4, 4, 0}});
    default:
      return Entry("c", kFlagCross, {{3, 0, 2}, {4, 3, 0}});
  }
}

std::string Names(const std::vector<CrossEntry>& list) {
  std::string names;
  for (const CrossEntry& e : list) names += e.Name;
  return names;
}

TEST(SortCrossEntries, OrderWithoutStrictWeakOrdering) {
  // The ring is asserted first, because the expected orders below make sense only while it holds.
  ASSERT_LT(CompareCrossEntries(CycleEntry('a'), CycleEntry('b')), 0);
  ASSERT_LT(CompareCrossEntries(CycleEntry('b'), CycleEntry('c')), 0);
  ASSERT_LT(CompareCrossEntries(CycleEntry('c'), CycleEntry('a')), 0);
  // Each pair is the order found and the order after sorting. For "acb", `c` moves before `a`,
  // then `b` is compared with `a` and stays: "cab". No neighbours are out of order, though `b` at
  // the end would come before `c`.
  const std::pair<std::string, std::string> cases[] = {
      {"abc", "abc"}, {"acb", "cab"}, {"bac", "abc"},
      {"bca", "bca"}, {"cab", "cab"}, {"cba", "bca"},
  };
  for (const auto& [found, sorted] : cases) {
    std::vector<CrossEntry> list;
    for (char c : found) list.push_back(CycleEntry(c));
    SortCrossEntries(list);
    EXPECT_EQ(Names(list), sorted) << found;
  }
}

TEST(SortCrossEntries, EqualEntriesKeepTheOrderFound) {
  std::vector<CrossEntry> list = {
      Entry("p", kFlagShifted, {}),        Entry("q", kFlagCross, {{5, 1, 1}}),
      Entry("r", kFlagShifted, {}),        Entry("s", kFlagCross, {{5, 1, 1}}),
      Entry("t", kFlagCross, {{2, 1, 1}}),
  };
  SortCrossEntries(list);
  // `t` leads with both sides in generation 2, `q` and `s` tie in generation 5, and the
  // repeat-only `p` and `r` come last.
  EXPECT_EQ(Names(list), "tqspr");
}

// Random pedigrees from a small pool of horses, some of them equal-blood under one key.
std::unique_ptr<TestHorse> RandomPedigree(std::mt19937& rng) {
  // Small pools fill the pedigree with repeats, large ones leave many horses single. The
  // generator's output is fixed by the standard and only reduced with %, so a seed gives the same
  // pedigree with any library.
  static const int kPools[] = {2, 5, 12, 30, 80, 200, 500};
  int pool = kPools[rng() % std::size(kPools)];
  auto a = std::make_unique<TestHorse>();
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      if (rng() % 10 == 0) continue;  // no horse
      int horse = static_cast<int>(rng() % pool);
      PedigreeSlot& slot = a->Slots[g][k];
      slot.EqualKey = a->Name(Numbered("n", horse));
      std::string name(slot.EqualKey.View());
      // The key stays without the suffix, so "n3(a)" and "n3(b)" share the key "n3" but differ in
      // name, which the cross test looks at.
      if (horse % 3 == 0) name += rng() % 2 == 0 ? "(a)" : "(b)";  // two of one group
      slot.Name = a->Name(name);
    }
  }
  return a;
}

// Checks what must hold for any list: flags that match the filled position lists, positions that
// carry the entry's key and mark, none listed twice, and neighbours in order.
void CheckInvariants(const CorvaneAnalyze& a) {
  std::set<int> listed;
  for (const CrossEntry& e : a.CrossList) {
    EXPECT_EQ(e.Flags, (e.Positions.empty() ? 0 : kFlagCross) |
                           (e.OtherPositions.empty() ? 0 : kFlagShifted));
    EXPECT_NE(e.Flags, 0);
    for (const auto& [positions, mark] :
         {std::pair{&e.Positions, MarkCross}, std::pair{&e.OtherPositions, MarkRepeat}}) {
      for (SlotPos p : *positions) {
        // An assertion, so that a position out of range ends the check before it is used to read a
        // slot.
        ASSERT_TRUE(p.Generation >= 1 && p.Generation < kGenerations && p.Index >= 0 &&
                    p.Index < PositionsIn(p.Generation));
        EXPECT_EQ(a.Slots[p].EqualKey, e.Name);
        EXPECT_EQ(a.Slots.Mark(p), mark) << e.Name;
        EXPECT_TRUE(listed.insert(FlatIndex(p)).second) << "listed twice";
      }
    }
  }
  // A full list may have dropped entries whose marks remain, so the marks can be derived from the
  // list only below the limit.
  if (a.CrossList.size() < CorvaneAnalyze::kMaxCrossEntries) {
    ListedMarks m = MarksOfList(a.CrossList);
    EXPECT_EQ(MarkDifferences(a, m.cross, m.repeat), "");
  }
  for (size_t i = 1; i < a.CrossList.size(); ++i) {
    // Only neighbours are compared: in a ring, entries further apart may rightly be in the
    // opposite order.
    EXPECT_LE(CompareCrossEntries(a.CrossList[i - 1], a.CrossList[i]), 0) << i;
  }
}

// True when a listed position lies behind another listed one: then a later mark could have
// overwritten it.
bool HasListedBehindListed(const CorvaneAnalyze& a) {
  ListedMarks m = MarksOfList(a.CrossList);
  std::vector<bool> marked(kSlotCount, false);
  for (SlotPos p : m.cross) marked[FlatIndex(p)] = true;
  for (SlotPos p : m.repeat) marked[FlatIndex(p)] = true;
  for (SlotPos p : AllPositions()) {
    // Starts from the child, because the position itself is marked and would match at once.
    if (marked[FlatIndex(p)] && p.Generation > 1 && AtOrBehind(ChildOf(p), marked)) return true;
  }
  return false;
}

TEST(AnalyzeCrosses, InvariantsOverRandomPedigrees) {
  bool nestedSeen = false;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(Numbered("seed ", static_cast<int>(seed)));
    std::mt19937 rng(seed);
    auto a = RandomPedigree(rng);
    a->AnalyzeCrosses();
    CheckInvariants(*a);
    ExpectSameAsReference(*a);
    // Records that the seeds really produce a listed horse behind another; without one, the rule
    // that later marks leave earlier occurrences alone would go untested.
    nestedSeen = nestedSeen || HasListedBehindListed(*a);
    if (HasFailure()) break;
  }
  EXPECT_TRUE(nestedSeen) << "the pedigrees never put a listed horse behind another";
}

void ExpectSameList(const std::vector<CrossEntry>& list, const std::vector<CrossEntry>& expected) {
  ASSERT_EQ(list.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(list[i].Name, expected[i].Name);
    ASSERT_EQ(list[i].Flags, expected[i].Flags);
    ASSERT_EQ(list[i].Positions, expected[i].Positions);
    ASSERT_EQ(list[i].OtherPositions, expected[i].OtherPositions);
  }
}

// A worker analyses horses it has used before: the list an earlier pedigree left must give
// way whole, longer or shorter, to the list of the pedigree analysed now; and a horse with no
// list yet takes the entries a longer list gave up, with their old contents, into its own.
TEST(AnalyzeCrosses, ReplacesTheListOfAnEarlierPedigree) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(Numbered("seed ", static_cast<int>(seed)));
    std::mt19937 rng(seed);
    auto earlier = RandomPedigree(rng);
    auto now = RandomPedigree(rng);
    earlier->AnalyzeCrosses();
    now->AnalyzeCrosses();
    CorvaneAnalyze reused = *earlier;
    // The copied slots bring along the marks of a finished analysis, which the next run has to
    // clear. Their names come from the pool of `now`, so its workspace is the one passed.
    reused.Slots = now->Slots;
    reused.AnalyzeCrosses(now->Crosses);
    ExpectSameList(reused.CrossList, now->CrossList);
    CorvaneAnalyze fresh;
    fresh.Slots = now->Slots;
    fresh.AnalyzeCrosses(now->Crosses);
    ExpectSameList(fresh.CrossList, now->CrossList);
  }
}

}  // namespace
