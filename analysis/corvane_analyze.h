// The analysis object of one horse: its pedigree, its crosses and its equal-blood pairs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/pedigree_position.h"
#include "analysis/pooled_name.h"

class EqualBlood;
class LineReader;

// How the cross analysis marks a pedigree position.
enum Mark : int32_t {
  MarkNone = 0,         // not touched by the cross analysis
  MarkBehindCross = 1,  // an ancestor of a position marked MarkCross or MarkRepeat
  MarkCross = 2,        // an occurrence that belongs to a cross
  MarkRepeat = 3,       // an occurrence of a repeated horse outside any cross (世代ずれ)
};

struct PedigreeSlot {
  PooledName Name;      // as the PED file gives it, annotation included; empty: no horse
  PooledName EqualKey;  // the name the horse is counted under: its group head, or Name
  int32_t Mark = MarkNone;
};

// The run options, in the order the settings and the window keep them.
struct RunOptions {
  int32_t OutPattern = 0;  // table layout 0, 1, 2 ("パターン１" to "パターン３")
  int32_t UseCSS = 0;
  int32_t NOWRAP = 0;
  int32_t NotEBCheck = 0;  // no equal-blood extraction
  int32_t UseDHTML = 0;    // the script report
};

struct EqualPair {
  std::string Head;    // the head name of an equal-blood group
  std::string Member;  // one horse of that group
};

// Flags of a cross entry.
constexpr int32_t kFlagCross = 1;    // Positions is not empty
constexpr int32_t kFlagShifted = 2;  // OtherPositions is not empty

struct CrossEntry {
  std::string Name;                     // the EqualKey of the horse
  std::vector<SlotPos> Positions;       // the occurrences that form the cross
  std::vector<SlotPos> OtherPositions;  // further occurrences that belong to no cross
  int32_t Flags = 0;
};

// The pedigree as Slots[generation][index]. Only the 2^g positions of each generation are
// held, so that the thousands of horses of a batch stay small in memory.
class PedigreeSlots {
 public:
  std::span<PedigreeSlot> operator[](int generation) {
    return {slots_.data() + PositionsIn(generation) - 1,
            static_cast<size_t>(PositionsIn(generation))};
  }
  std::span<const PedigreeSlot> operator[](int generation) const {
    return {slots_.data() + PositionsIn(generation) - 1,
            static_cast<size_t>(PositionsIn(generation))};
  }
  PedigreeSlot& operator[](SlotPos p) { return slots_[FlatIndex(p)]; }
  const PedigreeSlot& operator[](SlotPos p) const { return slots_[FlatIndex(p)]; }

 private:
  std::array<PedigreeSlot, kSlotCount> slots_;
};

class CorvaneAnalyze {
 public:
  // The lists have 256 places; a list holds at most that many entries.
  static constexpr size_t kMaxCrossEntries = 256;
  static constexpr size_t kMaxEqualEntries = 256;

  std::vector<EqualPair> EqualEntries;  // filled by FindEqualBlood
  std::vector<CrossEntry> CrossList;    // filled and sorted by AnalyzeCrosses
  PedigreeSlots Slots;
  const RunOptions* Options = nullptr;  // the run's options; never owned

  // Reads a PED file into Slots. Raises FileError when the file cannot be opened or read.
  int LoadPedFile(const std::string& path);
  // The same from lines already at hand (the first is the header).
  int LoadPedLines(LineReader& lines);

  // Gives every position its EqualKey and lists the horses the register knows.
  int FindEqualBlood(const EqualBlood& reg);

  // Fills the marks and the cross list.
  int AnalyzeCrosses();

  // The name for display: half-width katakana become full-width.
  static std::string NormalizeHorseName(std::string_view name);

  // The name of the horse itself, position (0, 0).
  std::string GetHorseName() const { return std::string(Slots[0][0].Name.View()); }

  // The report writers. Raise FileError when the report cannot be created or written.
  int WriteHtmlReport(const std::string& path) const;
  int WriteScriptReport(const std::string& path) const;

  // The HTML of the pedigree table's cell for position (g, k), g from 1 to 9.
  std::string FormatPedigreeCell(int g, int k) const;
};

// The order of the cross list: negative when a comes first, positive when b does.
int CompareCrossEntries(const CrossEntry& a, const CrossEntry& b);
