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

class CrossWorkspace;
class PedLineCheck;
class PedReader;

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
// held, so that the thousands of horses of a batch stay small in memory. The marks lie apart
// from the names: a pass over the names and keys reads 32 KiB, what a core's first-level
// cache holds, where with a mark beside them a position would take 24 bytes and the pass
// 48 KiB; a pass over the marks alone reads 8 KiB.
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

  // The mark of a position: MarkNone until the cross analysis marks it. FlatMarks has them
  // by FlatIndex.
  int32_t& Mark(SlotPos p) { return marks_[FlatIndex(p)]; }
  int32_t Mark(SlotPos p) const { return marks_[FlatIndex(p)]; }
  int32_t& Mark(int g, int k) { return marks_[PositionsIn(g) - 1 + k]; }
  int32_t Mark(int g, int k) const { return marks_[PositionsIn(g) - 1 + k]; }
  int32_t* FlatMarks() { return marks_.data(); }
  const int32_t* FlatMarks() const { return marks_.data(); }
  void ClearMarks() { marks_.fill(MarkNone); }

 private:
  std::array<PedigreeSlot, kSlotCount> slots_;
  static_assert(MarkNone == 0, "a new pedigree's marks are zeros");
  std::array<int32_t, kSlotCount> marks_{};
};

// One horse of a run: read by PedReader, keyed by the register's lookup (FindEqualBlood),
// analysed by AnalyzeCrosses and shown by the report pages.
class CorvaneAnalyze {
 public:
  // The lists have 256 places; a list holds at most that many entries.
  static constexpr size_t kMaxCrossEntries = 256;
  static constexpr size_t kMaxEqualEntries = 256;
  // Real PED files are about 40 KB; a larger file is refused rather than read without end.
  static constexpr uint64_t kMaxPedFileBytes = 4 * 1024 * 1024;

  std::vector<EqualPair> EqualEntries;  // filled by FindEqualBlood
  std::vector<CrossEntry> CrossList;    // filled and sorted by AnalyzeCrosses
  PedigreeSlots Slots;

  // Reads a PED file into Slots. Raises FileError when the file cannot be opened or read, is
  // no regular file, or is larger than kMaxPedFileBytes.
  int LoadPedFile(const std::string& path, PedReader& reader);
  // The same from the bytes of a whole file, which stay as they are; with `check`, the check
  // is told of every line on the way, and needs no pass of its own.
  int LoadPedText(std::string_view text, PedReader& reader, PedLineCheck* check = nullptr);

  // Fills the marks and the cross list, in the working storage of the caller's worker.
  int AnalyzeCrosses(CrossWorkspace& workspace);

  // The name for display: half-width katakana become full-width.
  static std::string NormalizeHorseName(std::string_view name);

  // The name of the horse itself, position (0, 0).
  std::string GetHorseName() const { return std::string(Slots[0][0].Name.View()); }
};

// The order of the cross list: negative when a comes first, positive when b does.
int CompareCrossEntries(const CrossEntry& a, const CrossEntry& b);
