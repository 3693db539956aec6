// The names of a pedigree in little room: what a batch keeps of a horse between reading its
// file and analysing it. Each position's name is its number in the run's pool, in three bytes
// while the pool's numbers fit them (four beyond), so that a horse takes 3 KiB however long
// its names are, where its analysis object takes ten times as much.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "analysis/corvane_analyze.h"
#include "analysis/pooled_name.h"

class PedigreeNames {
 public:
  // The names of the slots, as LoadPedFile left them.
  explicit PedigreeNames(const PedigreeSlots& slots);
  // The names whose pool numbers are `numbers`, position by position (PedReader::Numbers).
  explicit PedigreeNames(const std::array<uint32_t, kSlotCount>& numbers);

  // Every slot gets its name back from `pool`, the pool the names are of, with no key and no
  // mark, as after LoadPedFile.
  void FillSlots(PedigreeSlots& slots, const NamePool& pool) const;
  // The pool numbers of the positions in flat order (FlatIndex), 0 where the pedigree names
  // none: what the extraction needs, without the slots.
  void Numbers(std::array<uint32_t, kSlotCount>& numbers) const;

 private:
  int width_ = 3;  // bytes a number
  std::unique_ptr<uint8_t[]> bytes_;
};
