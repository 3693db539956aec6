// Writes the static and the script page of generated pedigrees side by side, for the browser
// comparison of script_browser_test.py:
//
//   script_compare_pages FOLDER
//
// Every case gives FOLDER/CASE.static.html and FOLDER/CASE.script.html, and one line "CASE
// LAYOUT NOWRAP" on standard output. The pedigrees are drawn from a small pool of horses
// with fixed parents, so that horses repeat at many depths with the same ancestry each time,
// as in a real pedigree; some horses are unknown, some are full siblings counted as one.
// One set is marked by AnalyzeCrosses, the other by a simple marking of its own that gives
// every kind of entry (cross, cross with shifted occurrences, repeat only) in every layout;
// one case stays unmarked, as a pedigree without repeated horses would be.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/cross_analysis.h"
#include "platform/file_error.h"
#include "report/report_test_support.h"

namespace {

struct PoolHorse {
  std::string name;
  std::string key;  // the counting key: the name of the group's first horse
  int sire = -1;
  int dam = -1;
};

constexpr int kPoolSize = 420;
constexpr int kParentWindow = 44;

// Names of every kind the pages must carry: half-width katakana, second bytes 0x5C, HTML
// and script specials, annotations with and without a space before them.
std::string PoolName(int i) {
  std::string n = std::to_string(i);
  switch (i % 7) {
    case 0:
      return "Horse" + n;
    case 1:
      return "\xCA\xDF\xB0\xB6\xDE" + n;  // ﾊﾟｰｶﾞ
    case 2:
      return "Name" + n + " (USA)";
    case 3:
      return "\x83\x5C\x95\x5C" + n;  // ソ表
    case 4:
      return "A&B<" + n + ">\"q\"\\";
    case 5:
      return "Star" + n + "(GB)";
    default:
      return "\x88\xA0\x83\x5C" + n + " (\x95\x5C)";  // 唖ソ (表)
  }
}

std::vector<PoolHorse> MakePool(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<PoolHorse> pool(kPoolSize);
  for (int i = 0; i < kPoolSize; ++i) {
    pool[i].name = i % 37 == 36 ? "" : PoolName(i);  // an unknown horse
    pool[i].key = pool[i].name;
    // Horses with even numbers are stallions; parents are older, that is higher-numbered.
    auto parent = [&](int parity) {
      int first = i + 1 + (i + 1 + parity) % 2;
      int candidate = first + 2 * static_cast<int>(random() % (kParentWindow / 2));
      return candidate < kPoolSize ? candidate : -1;
    };
    pool[i].sire = parent(0);
    pool[i].dam = parent(1);
  }
  // Full siblings: one blood, counted under the elder's name.
  for (int i = 5; i + 2 < kPoolSize; i += 11) {
    if (pool[i].name.empty() || pool[i + 2].name.empty()) continue;
    if (pool[i].sire <= i + 2 || pool[i].dam <= i + 2) continue;  // no horse its own parent
    pool[i + 2].sire = pool[i].sire;
    pool[i + 2].dam = pool[i].dam;
    pool[i + 2].key = pool[i].key;
  }
  return pool;
}

void FillPedigree(ReportHorse& a, const std::vector<PoolHorse>& pool, int root) {
  std::vector<int> horses{root};
  for (int g = 0; g <= kLastGeneration; ++g) {
    std::vector<int> parents;
    for (int k = 0; k < PositionsIn(g); ++k) {
      int h = horses[k];
      PedigreeSlot& slot = a.Slots[g][k];
      slot.Name = a.Name(h >= 0 ? pool[h].name : "");
      slot.EqualKey = a.Name(h >= 0 ? pool[h].key : "");
      parents.push_back(h >= 0 ? pool[h].sire : -1);
      parents.push_back(h >= 0 ? pool[h].dam : -1);
    }
    horses = parents;
  }
}

// The register's answer for this pedigree: every horse of a group of two or more.
void ListEqualEntries(ReportHorse& a, const std::vector<PoolHorse>& pool) {
  std::map<std::string, int> members;
  for (const PoolHorse& h : pool) ++members[h.key];
  for (int g = 0; g <= kLastGeneration; ++g) {
    for (const PedigreeSlot& s : a.Slots[g]) {
      std::string key(s.EqualKey.View());
      if (s.Name.empty() || members[key] < 2) continue;
      EqualPair pair{key, std::string(s.Name.View())};
      bool known = std::any_of(a.EqualEntries.begin(), a.EqualEntries.end(), [&](auto& e) {
        return e.Head == pair.Head && e.Member == pair.Member;
      });
      if (!known && a.EqualEntries.size() < CorvaneAnalyze::kMaxEqualEntries) {
        a.EqualEntries.push_back(pair);
      }
    }
  }
}

void MarkBehind(ReportHorse& a, SlotPos p) {
  for (int g = p.Generation + 1; g <= kLastGeneration; ++g) {
    for (int k = FirstAncestorIndex(p, g); k < FirstAncestorIndex(p, g) + AncestorCount(p, g);
         ++k) {
      if (a.Slots.Mark(g, k) == MarkNone) a.Slots.Mark(g, k) = MarkBehindCross;
    }
  }
}

// Not the cross analysis: every repeated key down to generation 6 becomes an entry, a cross
// when it stands on both sides (its deepest occurrence shifted when it has three or more),
// else a repeat-only entry. What the pages show does not depend on the rule, only on the
// marks and the list agreeing.
void MarkByHand(ReportHorse& a) {
  std::map<std::string, std::vector<SlotPos>> occurrences;
  std::vector<std::string> order;
  for (int g = 1; g <= kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      std::string key(a.Slots[g][k].EqualKey.View());
      if (key.empty()) continue;
      if (occurrences[key].empty() && g <= 6) order.push_back(key);
      occurrences[key].push_back({g, k});
    }
  }
  std::vector<CrossEntry> crosses, repeats;
  for (const std::string& key : order) {
    std::vector<SlotPos>& at = occurrences[key];
    if (at.size() < 2 || crosses.size() + repeats.size() >= 90) continue;
    bool sire = std::any_of(at.begin(), at.end(), OnSireSide);
    bool dam = std::any_of(at.begin(), at.end(), OnDamSide);
    CrossEntry e;
    e.Name = key;
    if (sire && dam) {
      e.Positions = at;
      if (at.size() >= 3) {
        e.OtherPositions.push_back(at.back());
        e.Positions.pop_back();
      }
    } else {
      e.OtherPositions = at;
    }
    e.Flags =
        (e.Positions.empty() ? 0 : kFlagCross) | (e.OtherPositions.empty() ? 0 : kFlagShifted);
    for (SlotPos p : e.Positions) a.Slots.Mark(p) = MarkCross;
    for (SlotPos p : e.OtherPositions) a.Slots.Mark(p) = MarkRepeat;
    (e.Positions.empty() ? repeats : crosses).push_back(e);
  }
  a.CrossList = crosses;
  a.CrossList.insert(a.CrossList.end(), repeats.begin(), repeats.end());
  for (const CrossEntry& e : a.CrossList) {
    for (SlotPos p : e.Positions) MarkBehind(a, p);
    for (SlotPos p : e.OtherPositions) MarkBehind(a, p);
  }
}

enum class Marking { ByAnalysis, ByHand, None };

struct Case {
  std::string name;
  unsigned seed;
  int root;
  Marking marking;
  int layout;
  int nowrap;
};

void WriteCase(const std::string& folder, const Case& c) {
  std::vector<PoolHorse> pool = MakePool(c.seed);
  auto a = std::make_unique<ReportHorse>();
  FillPedigree(*a, pool, c.root);
  ListEqualEntries(*a, pool);
  if (c.marking == Marking::ByHand) MarkByHand(*a);
  CrossWorkspace crosses;
  if (c.marking == Marking::ByAnalysis) a->AnalyzeCrosses(crosses);
  RunOptions staticOptions;
  staticOptions.OutPattern = c.layout;
  staticOptions.NOWRAP = c.nowrap;
  RunOptions scriptOptions = staticOptions;
  scriptOptions.UseDHTML = 1;
  scriptOptions.UseCSS = c.seed % 2;  // has no effect on the script page
  a->Options = staticOptions;
  WriteReportFile(folder + "/" + c.name + ".static.html", StaticPage(*a));
  a->Options = scriptOptions;
  WriteReportFile(folder + "/" + c.name + ".script.html", ScriptPage(*a));
  std::printf("%s %d %d\n", c.name.c_str(), c.layout, c.nowrap);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: script_compare_pages FOLDER\n");
    return 2;
  }
  std::vector<Case> cases;
  for (int layout = 0; layout < 3; ++layout) {
    for (bool byHand : {true, false}) {
      unsigned seed = 11 + 7 * layout + (byHand ? 0 : 3);
      std::string name = std::string(byHand ? "marked" : "analysed") + "-" + std::to_string(seed) +
                         "-p" + std::to_string(layout);
      cases.push_back({name, seed, static_cast<int>(seed % 3),
                       byHand ? Marking::ByHand : Marking::ByAnalysis, layout,
                       static_cast<int>(seed % 2)});
    }
  }
  cases.push_back({"unmarked-5-p1", 5, 0, Marking::None, 1, 1});
  try {
    for (const Case& c : cases) WriteCase(argv[1], c);
  } catch (const FileError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
