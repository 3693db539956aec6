// LoadPedFile: reads a pedigree export file (*.PED) into the pedigree slots.
//
// The file is Shift-JIS text. The first line is a header. Every further line, up to the end or
// to a line whose first character is "=", is one entry line (ped_line.h). Each generation has
// its own counter: an entry goes to the next index of its generation, second entries to the
// next index of generation 9. Placeholders are not stored, but they take their place.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_line.h"
#include "platform/line_reader.h"

namespace {

class PedigreeFiller {
 public:
  explicit PedigreeFiller(PedigreeSlots& slots) : slots_(slots) {}

  void ReadEntryLine(std::string_view line) {
    PedEntryLine entry = ParsePedEntryLine(line);
    Place(entry.Generation, entry.Name);
    if (entry.Second) Place(kLastGeneration, *entry.Second);
  }

  // A shallow file lists its last generation as second entries of its deepest lines. They
  // were counted into generation 9; they belong to the first generation that had no line.
  void MoveSecondColumn() {
    int target = 0;
    while (target < kLastGeneration && counters_[target] > 0) ++target;
    if (target >= kLastGeneration) return;
    int moved = std::min(counters_[kLastGeneration], PositionsIn(target));
    for (int k = 0; k < moved; ++k) {
      slots_[target][k].Name = slots_[kLastGeneration][k].Name;
      slots_[kLastGeneration][k].Name.clear();
    }
  }

 private:
  // Entries beyond a generation's positions are dropped; the counter still advances.
  void Place(int generation, std::string_view name) {
    int index = counters_[generation]++;
    if (index < PositionsIn(generation) && !IsPlaceholderName(name)) {
      slots_[generation][index].Name = name;
    }
  }

  PedigreeSlots& slots_;
  std::array<int, kGenerations> counters_{};
};

}  // namespace

int CorvaneAnalyze::LoadPedLines(LineReader& lines) {
  std::string_view piece;
  if (!lines.ReadLine(piece)) return 1;  // the header, never looked at
  PedigreeFiller filler(Slots);
  while (lines.ReadLine(piece)) {
    if (piece[0] == '=') break;
    filler.ReadEntryLine(piece);
  }
  filler.MoveSecondColumn();
  return 1;
}

int CorvaneAnalyze::LoadPedFile(const std::string& path) {
  TextFileReader file(path);
  return LoadPedLines(file);
}
