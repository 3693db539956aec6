// The summary of one horse for the batch index, from the same functions the reports use.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "analysis/pedigree_position.h"
#include "app/batch/index/batch_index.h"
#include "report/report_parts.h"
#include "report/report_text.h"

namespace {

// How often each generation occurs on one side of the pedigree.
using GenerationCounts = std::array<int, kGenerations>;

constexpr std::string_view kGenerationSeparator = "・";
constexpr std::string_view kSideSeparator = "×";

// Each generation as often as it occurs, smallest first, joined by "・". Generations are
// single digits.
void AppendGenerations(std::string& out, const GenerationCounts& counts) {
  bool first = true;
  for (int g = 0; g < kGenerations; ++g) {
    for (int n = 0; n < counts[g]; ++n) {
      if (!first) out += kGenerationSeparator;
      first = false;
      out.push_back(static_cast<char>('0' + g));
    }
  }
}

// The cross analysis lists the dam's side first; the notation puts each side in order, which
// counting the generations gives without sorting.
void AppendCrossNotation(std::string& out, const CrossEntry& e) {
  GenerationCounts sire{};
  GenerationCounts dam{};
  for (SlotPos p : e.Positions) ++(OnSireSide(p) ? sire : dam)[p.Generation];
  // Four bytes a generation and the blood quantity: the text is made without regrowing.
  out.reserve(out.size() + 4 * e.Positions.size() + 16);
  AppendGenerations(out, sire);
  out += kSideSeparator;
  AppendGenerations(out, dam);
  out += " (";
  AppendBloodQuantity(out, e);
  out += ")";
}

// CrossHorseNames of the first `count` cross entries, with one pass over EqualEntries instead
// of one per entry: each Head is looked up among the entries' names. An entry whose name is
// listed twice (two bands) takes the names of the first.
std::vector<std::vector<std::string>> CrossHorseNamesOfEntries(const CorvaneAnalyze& a,
                                                               size_t count) {
  std::vector<std::vector<std::string>> names(count);
  std::unordered_map<std::string_view, size_t> entryOf;
  entryOf.reserve(count);
  for (size_t i = 0; i < count; ++i) entryOf.try_emplace(a.CrossList[i].Name, i);
  for (size_t m = 0; m < a.EqualEntries.size() && m < CorvaneAnalyze::kMaxEqualEntries; ++m) {
    const EqualPair& pair = a.EqualEntries[m];
    if (pair.Head.empty()) break;
    auto entry = entryOf.find(pair.Head);
    if (entry == entryOf.end()) continue;
    names[entry->second].push_back(CorvaneAnalyze::NormalizeHorseName(pair.Member));
  }
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = a.CrossList[i].Name;
    size_t first = entryOf.find(name)->second;
    if (first != i) {
      names[i] = names[first];
    } else if (names[i].empty()) {
      names[i].push_back(CorvaneAnalyze::NormalizeHorseName(name));
    }
  }
  return names;
}

// WeakAndDefect in UTF-8: "無し" stands for none, the weakness (弱点) count comes first.
std::string WeakAndDefectUtf8(int weak, int defect) {
  std::string out = weak > 0 ? std::to_string(weak) : "無し";
  out += "・";
  out += defect > 0 ? std::to_string(defect) : "無し";
  return out;
}

}  // namespace

std::string CrossNotation(const CrossEntry& e) {
  std::string out;
  AppendCrossNotation(out, e);
  return out;
}

IndexRow SummarizeHorse(const CorvaneAnalyze& a) {
  IndexRow row;
  row.HorseName = CorvaneAnalyze::NormalizeHorseName(a.GetHorseName());
  row.Kinds = static_cast<int>(KindCount(a, PageKind::Static));
  std::vector<std::vector<std::string>> names = CrossHorseNamesOfEntries(a, row.Kinds);
  row.Crosses.resize(row.Kinds);
  for (int i = 0; i < row.Kinds; ++i) {
    const CrossEntry& e = a.CrossList[i];
    IndexCross& cross = row.Crosses[i];
    cross.Head = e.Name;
    cross.HorseNames = std::move(names[i]);
    AppendCrossNotation(cross.Notation, e);
  }
  const std::array<int, 32> bad = ComputeBadPos(a);
  const int weak = static_cast<int>(std::count(bad.begin(), bad.end(), 2));
  const int defect = static_cast<int>(std::count(bad.begin(), bad.end(), 1));
  row.WeakAndDefect = WeakAndDefectUtf8(weak, defect);
  row.InfluenceBalance = InfluenceBalance(a);
  return row;
}
