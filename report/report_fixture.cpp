// Analysed pedigrees for the report tests: names from a PED file, and the analysis as the
// equal-blood lookup and the cross analysis leave it, from a ".crosses" file beside it.
#include "report/report_fixture.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "analysis/ped_reader.h"

namespace {

SlotPos ParsePosition(const std::string& text) {
  size_t comma = text.find(',');
  return {std::stoi(text.substr(0, comma)), std::stoi(text.substr(comma + 1))};
}

// Marks every unmarked ancestor of a cross or repeat occurrence, as the cross analysis does.
void MarkBehind(CorvaneAnalyze& a) {
  for (int g = 1; g < kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      int32_t m = a.Slots.Mark(g, k);
      if (m != MarkCross && m != MarkRepeat && m != MarkBehindCross) continue;
      for (SlotPos parent : {SireOf({g, k}), DamOf({g, k})}) {
        if (a.Slots.Mark(parent) == MarkNone) a.Slots.Mark(parent) = MarkBehindCross;
      }
    }
  }
}

}  // namespace

void LoadReportFixture(ReportHorse& a, const std::string& folder, const std::string& name) {
  PedReader reader(a.Names);
  a.LoadPedFile(folder + name + ".PED", reader);
  for (int g = 0; g <= kLastGeneration; ++g) {
    for (PedigreeSlot& s : a.Slots[g]) s.EqualKey = s.Name;
  }
  std::ifstream in(folder + name + ".crosses");
  if (!in) throw std::runtime_error(folder + name + ".crosses cannot be read");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string kind;
    if (!(words >> kind)) continue;
    std::vector<SlotPos> lists[2];
    int list = kind == "repeat" ? 1 : 0;
    for (std::string word; words >> word;) {
      if (word == "|") {
        list = 1;
      } else {
        lists[list].push_back(ParsePosition(word));
      }
    }
    if (kind == "equal") {
      std::string head(a.Slots[lists[0].front()].Name.View());
      for (SlotPos p : lists[0]) {
        a.Slots[p].EqualKey = a.Name(head);
        a.EqualEntries.push_back({head, std::string(a.Slots[p].Name.View())});
      }
      continue;
    }
    CrossEntry e;
    e.Positions = lists[0];
    e.OtherPositions = lists[1];
    e.Name = a.Slots[e.Positions.empty() ? e.OtherPositions.front() : e.Positions.front()].EqualKey;
    e.Flags =
        (e.Positions.empty() ? 0 : kFlagCross) | (e.OtherPositions.empty() ? 0 : kFlagShifted);
    for (SlotPos p : e.Positions) a.Slots.Mark(p) = MarkCross;
    for (SlotPos p : e.OtherPositions) a.Slots.Mark(p) = MarkRepeat;
    a.CrossList.push_back(e);
  }
  MarkBehind(a);
}
