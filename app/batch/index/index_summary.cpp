// The summary of one horse for the batch index, from the same functions the reports use.
#include <algorithm>
#include <array>

#include "analysis/pedigree_position.h"
#include "app/batch/index/batch_index.h"
#include "platform/codepage.h"
#include "report/report_parts.h"

namespace {

// How often each generation occurs on one side of the pedigree.
using GenerationCounts = std::array<int, kGenerations>;

// Each generation as often as it occurs, smallest first, joined by "・".
void AppendGenerations(std::string& out, const GenerationCounts& counts) {
  bool first = true;
  for (int g = 0; g < kGenerations; ++g) {
    for (int n = 0; n < counts[g]; ++n) {
      if (!first) out += "・";
      first = false;
      out += std::to_string(g);
    }
  }
}

}  // namespace

// The cross analysis lists the dam's side first; the notation puts each side in order, which
// counting the generations gives without sorting.
std::string CrossNotation(const CrossEntry& e) {
  GenerationCounts sire{};
  GenerationCounts dam{};
  for (SlotPos p : e.Positions) ++(OnSireSide(p) ? sire : dam).at(p.Generation);
  std::string out;
  AppendGenerations(out, sire);
  out += "×";
  AppendGenerations(out, dam);
  return out.append(" (").append(BloodQuantity(e)).append(")");
}

IndexRow SummarizeHorse(const CorvaneAnalyze& a) {
  IndexRow row;
  row.HorseName = CorvaneAnalyze::NormalizeHorseName(a.GetHorseName());
  row.Kinds = static_cast<int>(KindCount(a, PageKind::Static));
  row.Crosses.reserve(row.Kinds);
  for (int i = 0; i < row.Kinds; ++i) {
    const CrossEntry& e = a.CrossList[i];
    row.Crosses.push_back({e.Name, CrossHorseNames(a, e), CrossNotation(e)});
  }
  const std::array<int, 32> bad = ComputeBadPos(a);
  const int weak = static_cast<int>(std::count(bad.begin(), bad.end(), 2));
  const int defect = static_cast<int>(std::count(bad.begin(), bad.end(), 1));
  row.WeakAndDefect = SjisToUtf8(WeakAndDefect(weak, defect));
  row.InfluenceBalance = InfluenceBalance(a);
  return row;
}
