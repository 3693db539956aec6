// The summary of one horse for the batch index, from the same functions the reports use.
#include <algorithm>
#include <array>

#include "app/batch/index/batch_index.h"
#include "platform/codepage.h"
#include "report/report_parts.h"

namespace {

std::string JoinGenerations(const std::vector<int>& generations) {
  std::string out;
  for (int g : generations) {
    if (!out.empty()) out += "・";
    out += std::to_string(g);
  }
  return out;
}

}  // namespace

std::string CrossNotation(const CrossEntry& e) {
  std::vector<int> sire;
  std::vector<int> dam;
  for (SlotPos p : e.Positions) (OnSireSide(p) ? sire : dam).push_back(p.Generation);
  // The cross analysis lists the dam's side first; the notation puts each side in order.
  std::ranges::sort(sire);
  std::ranges::sort(dam);
  return JoinGenerations(sire) + "×" + JoinGenerations(dam) + " (" + BloodQuantity(e) + ")";
}

IndexRow SummarizeHorse(const CorvaneAnalyze& a) {
  IndexRow row;
  row.HorseName = CorvaneAnalyze::NormalizeHorseName(a.GetHorseName());
  row.Kinds = static_cast<int>(KindCount(a, PageKind::Static));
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
