// BadPos: which fifth-generation ancestors have no cross behind them (欠点, red) or crosses
// only in the ninth generation (弱点, blue).
#include "report/page_rules.h"

namespace {

constexpr int kFifth = 5;

// The first generation behind `q` that holds a MarkCross slot, or 0 when none does.
int FirstCrossGeneration(const CorvaneAnalyze& a, SlotPos q) {
  for (int g = kFifth + 1; g <= kLastGeneration; ++g) {
    int first = FirstAncestorIndex(q, g);
    for (int k = first; k < first + AncestorCount(q, g); ++k) {
      if (a.Slots.Mark(g, k) == MarkCross) return g;
    }
  }
  return 0;
}

}  // namespace

std::array<int, 32> ComputeBadPos(const CorvaneAnalyze& a) {
  std::array<int, 32> badPos{};
  for (int q = 0; q < 32; ++q) {
    int g = FirstCrossGeneration(a, {kFifth, q});
    badPos[q] = g == 0 ? 1 : g == kLastGeneration ? 2 : 0;
  }
  return badPos;
}
