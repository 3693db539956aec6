// LoadPedFile and LoadPedLines: a PED file into the pedigree slots (ped_reader.h).
#include "analysis/ped_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_check.h"
#include "analysis/ped_line.h"
#include "analysis/pedigree_names.h"
#include "analysis/pooled_name.h"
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
  uint32_t nameNumber = 0;  // name.Id(), taken while the name's entry is at hand
  uint32_t secondNumber = 0;
};

ParsedEntry ParseEntry(std::string_view line, NamePool& names) {
  PedEntryLine entry = ParsePedEntryLine(line);
  ParsedEntry parsed;
  parsed.generation = entry.Generation;
  parsed.storesName = !IsPlaceholderName(entry.Name);
  if (parsed.storesName) {
    parsed.name = names.Intern(entry.Name);
    parsed.nameNumber = parsed.name.Id();
  }
  if (entry.Second) {
    parsed.hasSecond = true;
    parsed.storesSecond = !IsPlaceholderName(*entry.Second);
    if (parsed.storesSecond) {
      parsed.second = names.Intern(*entry.Second);
      parsed.secondNumber = parsed.second.Id();
    }
  }
  return parsed;
}

}  // namespace

// The lines a reader took apart last, by their bytes: an ancestor's line, indentation and
// second entry included, recurs wherever the ancestor stands at the same depth. Only lines
// of up to kLongest bytes are kept. The names it holds are of its reader's pool.
class EntryLineMemo {
 public:
  const ParsedEntry& Parse(std::string_view line, NamePool& names) {
    if (line.size() > kLongest) {
      uncached_ = ParseEntry(line, names);
      return uncached_;
    }
    Place& place = places_[PlaceOf(line)];
    if (place.size != line.size() ||
        std::memcmp(place.text.data(), line.data(), line.size()) != 0) {
      place.entry = ParseEntry(line, names);
      place.size = static_cast<uint8_t>(line.size());
      std::memcpy(place.text.data(), line.data(), line.size());
    }
    return place.entry;
  }

 private:
  static constexpr size_t kLongest = 88;
  static constexpr size_t kPlaces = 8192;  // a power of two

  static constexpr uint8_t kNoLine = 0xFF;  // no line has this size: kLongest is below it

  struct Place {
    uint8_t size = kNoLine;
    std::array<char, kLongest> text;
    ParsedEntry entry;
  };

  // From the line's length and its first and last eight bytes, its last byte left out: lines
  // differ in the names that begin and end them. The last byte is the line's LF, which the
  // reader has just written there when it joined a CR LF: reading it again at once, in a
  // wider load, would wait until that write has gone through.
  static size_t PlaceOf(std::string_view line) {
    if (!line.empty()) line.remove_suffix(1);
    return static_cast<size_t>(HashOfEnds(line) >> 40) & (kPlaces - 1);
  }

  // Not the names' hash (platform/name_hash.h), which reads every byte: every entry line of
  // every file is hashed here, and hashing all of a line's bytes took a twentieth of a run's
  // instructions more. Two lines that share their ends and length only share a place of the
  // memo, which costs a parse.
  static uint64_t HashOfEnds(std::string_view text) {
    uint64_t head = 0;
    uint64_t tail = 0;
    if (text.size() >= 8) {
      std::memcpy(&head, text.data(), 8);
      std::memcpy(&tail, text.data() + text.size() - 8, 8);
    } else if (!text.empty()) {
      std::memcpy(&head, text.data(), text.size());
    }
    return ((head * 0x9E3779B97F4A7C15ull) ^ tail ^ text.size()) * 0xC2B2AE3D27D4EB4Full;
  }

  std::vector<Place> places_ = std::vector<Place>(kPlaces);
  ParsedEntry uncached_;
};

PedReader::PedReader(NamePool& names) : names_(&names), memo_(std::make_unique<EntryLineMemo>()) {}

PedReader::~PedReader() = default;

std::unique_ptr<PedigreeNames> PedReader::NamesRead(PedigreeStore& store) const {
  return std::make_unique<PedigreeNames>(store, numbers_);
}

// Of the reader's own: it sees the reader's memo and numbers.
class PedigreeFiller {
 public:
  PedigreeFiller(PedigreeSlots& slots, PedReader& reader)
      : slots_(slots), reader_(reader), numbers_(reader.numbers_) {
    numbers_.fill(0);
  }

  void ReadEntryLine(std::string_view line) {
    const ParsedEntry& entry = reader_.memo_->Parse(line, reader_.Names());
    Place(entry.generation, entry.storesName, entry.name, entry.nameNumber);
    if (entry.hasSecond) {
      Place(kLastGeneration, entry.storesSecond, entry.second, entry.secondNumber);
    }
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
      uint32_t& from = numbers_[FlatIndex({kLastGeneration, k})];
      numbers_[FlatIndex({target, k})] = from;
      from = 0;
    }
  }

 private:
  // Entries beyond a generation's positions are dropped. The counter stops at the end of
  // the generation, so that no number of lines can make it overflow.
  void Place(int generation, bool stores, const PooledName& name, uint32_t number) {
    int& counter = counters_[generation];
    if (counter >= PositionsIn(generation)) return;
    if (stores) {
      slots_[generation][counter].Name = name;
      numbers_[FlatIndex({generation, counter})] = number;
    }
    ++counter;
  }

  PedigreeSlots& slots_;
  PedReader& reader_;
  std::array<uint32_t, kSlotCount>& numbers_;
  std::array<int, kGenerations> counters_{};
};

int CorvaneAnalyze::LoadPedLines(LineReader& lines, PedReader& reader) {
  return LoadPedLines(lines, reader, nullptr);
}

int CorvaneAnalyze::LoadPedLines(LineReader& lines, PedReader& reader, PedLineCheck* check) {
  // Before the header is read: the reader's numbers of a file without lines name nobody.
  PedigreeFiller filler(Slots, reader);
  std::string_view piece;
  if (!lines.ReadLine(piece)) return 1;  // the header, never looked at
  while (lines.ReadLine(piece)) {
    if (piece[0] == '=') break;
    if (check != nullptr) check->See(piece);
    filler.ReadEntryLine(piece);
  }
  filler.MoveSecondColumn();
  return 1;
}

int CorvaneAnalyze::LoadPedFile(const std::string& path, PedReader& reader) {
  TextFileReader file(path, kMaxPedFileBytes, "a PED file", reader.fileBuffer_);
  return LoadPedLines(file, reader);
}
