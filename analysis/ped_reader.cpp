// LoadPedFile: reads a pedigree export file (*.PED) into the pedigree slots.
//
// The file is Shift-JIS text. The first line is a header. Every further line, up to the end or
// to a line whose first character is "=", is one entry line (ped_line.h). Each generation has
// its own counter: an entry goes to the next index of its generation, second entries to the
// next index of generation 9. Placeholders are not stored, but they take their place.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_line.h"
#include "platform/ends_hash.h"
#include "platform/line_reader.h"

namespace {

// An entry line taken apart, with its names in the pool; a placeholder is no name to store.
struct ParsedEntry {
  int generation = 0;
  bool storesName = false;
  bool hasSecond = false;
  bool storesSecond = false;
  PooledName name;
  PooledName second;
};

ParsedEntry ParseEntry(std::string_view line) {
  PedEntryLine entry = ParsePedEntryLine(line);
  ParsedEntry parsed;
  parsed.generation = entry.Generation;
  parsed.storesName = !IsPlaceholderName(entry.Name);
  if (parsed.storesName) parsed.name = entry.Name;
  if (entry.Second) {
    parsed.hasSecond = true;
    parsed.storesSecond = !IsPlaceholderName(*entry.Second);
    if (parsed.storesSecond) parsed.second = *entry.Second;
  }
  return parsed;
}

// The lines a thread took apart last, by their bytes. The pedigrees of a run share most of
// their ancestors, and with them whole lines: an ancestor's line, indentation and second
// entry included, recurs wherever the ancestor stands at the same depth. A line met again is
// not taken apart again. Only lines of up to kLongest bytes are kept.
class EntryLineMemo {
 public:
  const ParsedEntry& Parse(std::string_view line) {
    if (line.size() > kLongest) {
      uncached_ = ParseEntry(line);
      return uncached_;
    }
    Place& place = places_[PlaceOf(line)];
    if (place.size != line.size() ||
        std::memcmp(place.text.data(), line.data(), line.size()) != 0) {
      place.entry = ParseEntry(line);
      place.size = static_cast<uint8_t>(line.size());
      std::memcpy(place.text.data(), line.data(), line.size());
    }
    return place.entry;
  }

 private:
  static constexpr size_t kLongest = 88;
  static constexpr size_t kPlaces = 8192;  // a power of two

  struct Place {
    uint8_t size = 0xFF;  // no line has this size: kLongest is below it
    std::array<char, kLongest> text;
    ParsedEntry entry;
  };

  // From the line's length and its first and last eight bytes: lines differ in the names
  // that begin and end them.
  static size_t PlaceOf(std::string_view line) {
    return static_cast<size_t>(HashOfEnds(line) >> 40) & (kPlaces - 1);
  }

  std::vector<Place> places_ = std::vector<Place>(kPlaces);
  ParsedEntry uncached_;
};

class PedigreeFiller {
 public:
  explicit PedigreeFiller(PedigreeSlots& slots) : slots_(slots) {}

  void ReadEntryLine(std::string_view line) {
    const ParsedEntry& entry = memo_.Parse(line);
    Place(entry.generation, entry.storesName, entry.name);
    if (entry.hasSecond) Place(kLastGeneration, entry.storesSecond, entry.second);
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
  void Place(int generation, bool stores, const PooledName& name) {
    int index = counters_[generation]++;
    if (stores && index < PositionsIn(generation)) slots_[generation][index].Name = name;
  }

  static EntryLineMemo& ThreadMemo() {
    static thread_local EntryLineMemo memo;
    return memo;
  }

  PedigreeSlots& slots_;
  EntryLineMemo& memo_ = ThreadMemo();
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
