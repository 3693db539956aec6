// The values of the cross list's columns, shared by the static and the script page.
#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "report/report_parts.h"
#include "report/report_text.h"

size_t ListedCrossCount(const CorvaneAnalyze& a) {
  size_t n = 0;
  while (n < a.CrossList.size() && n < CorvaneAnalyze::kMaxCrossEntries &&
         !a.CrossList[n].Name.empty()) {
    ++n;
  }
  return n;
}

int CrossNumberOf(const CorvaneAnalyze& a, std::string_view equalKey) {
  size_t listed = ListedCrossCount(a);
  for (size_t i = 0; i < listed; ++i) {
    if (a.CrossList[i].Name == equalKey) return static_cast<int>(i) + 1;
  }
  return 0;
}

SlotCrossNumbers CrossNumbersOfSlots(const CorvaneAnalyze& a) {
  // The first entry of a name wins, as in CrossNumberOf.
  std::unordered_map<std::string_view, int16_t> numberOf;
  size_t listed = ListedCrossCount(a);
  numberOf.reserve(listed);
  for (size_t i = 0; i < listed; ++i) {
    numberOf.try_emplace(a.CrossList[i].Name, static_cast<int16_t>(i + 1));
  }
  SlotCrossNumbers numbers{};
  for (int g = 1; g <= kLastGeneration && !numberOf.empty(); ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      const PedigreeSlot& s = a.Slots[g][k];
      if (s.Mark != MarkCross && s.Mark != MarkRepeat) continue;
      auto found = numberOf.find(s.EqualKey);
      if (found != numberOf.end()) numbers[FlatIndex({g, k})] = found->second;
    }
  }
  return numbers;
}

std::vector<std::string> CrossHorseNames(const CorvaneAnalyze& a, const CrossEntry& e) {
  std::vector<std::string> names;
  for (size_t i = 0; i < a.EqualEntries.size() && i < CorvaneAnalyze::kMaxEqualEntries; ++i) {
    const EqualPair& pair = a.EqualEntries[i];
    if (pair.Head.empty()) break;
    if (pair.Head == e.Name) names.push_back(CorvaneAnalyze::NormalizeHorseName(pair.Member));
  }
  if (names.empty()) names.push_back(CorvaneAnalyze::NormalizeHorseName(e.Name));
  return names;
}

namespace {

// A parent's line covers two quarters; it is listed under the first quarter of its side.
int ListedQuarter(SlotPos p) {
  if (p.Generation <= 1) return OnSireSide(p) ? 0 : 2;
  return QuarterOf(p);
}

}  // namespace

std::array<std::vector<int>, 4> QuarterGenerations(const CrossEntry& e) {
  std::array<std::vector<int>, 4> quarters;
  for (SlotPos p : e.Positions) quarters[ListedQuarter(p)].push_back(p.Generation);
  return quarters;
}

// Every term 100 / 2^g is a multiple of 100 / 2^9, so the sum is exact in those units and the
// rounding to three decimals can be done on integers, ties upwards.
void AppendBloodQuantity(std::string& out, const CrossEntry& e) {
  int64_t units = 0;  // of 1 / 2^9
  for (SlotPos p : e.Positions) units += int64_t{1} << (kLastGeneration - p.Generation);
  int64_t thousandths = (units * 100'000 + 256) / 512;
  // "%2.3f" never pads: the text has at least five characters.
  AppendNumber(out, thousandths / 1000);
  out.push_back('.');
  int64_t fraction = thousandths % 1000;
  if (fraction < 100) out.push_back('0');
  if (fraction < 10) out.push_back('0');
  AppendNumber(out, fraction);
  out += " %";
}

std::string BloodQuantity(const CrossEntry& e) {
  std::string out;
  AppendBloodQuantity(out, e);
  return out;
}

std::optional<SlotPos> TopOccurrence(const CrossEntry& e, bool includeOthers) {
  std::optional<SlotPos> top;
  auto consider = [&top](const std::vector<SlotPos>& positions) {
    for (SlotPos p : positions) {
      if (!top || p.Generation < top->Generation) top = p;
    }
  };
  consider(e.Positions);
  if (includeOthers) consider(e.OtherPositions);
  return top;
}

std::vector<int> InnerCrossNumbers(const SlotCrossNumbers& crossNumbers, const CorvaneAnalyze& a,
                                   std::optional<SlotPos> top) {
  std::vector<int> numbers;
  if (!top || top->Generation >= kLastGeneration) return numbers;
  for (int g = top->Generation + 1; g <= kLastGeneration; ++g) {
    int first = FirstAncestorIndex(*top, g);
    for (int k = first; k < first + AncestorCount(*top, g); ++k) {
      if (a.Slots[g][k].Mark != MarkCross) continue;
      if (int n = CrossNumberAt(crossNumbers, g, k); n > 0) numbers.push_back(n);
    }
  }
  std::ranges::sort(numbers);
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

std::vector<int> InnerCrossNumbers(const CorvaneAnalyze& a, std::optional<SlotPos> top) {
  return InnerCrossNumbers(CrossNumbersOfSlots(a), a, top);
}
