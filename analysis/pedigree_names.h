// The names of a pedigree in little room: what a batch keeps of a horse between reading its
// file and analysing it. The pedigree is kept in the store of the worker that read it
// (pedigree_store.h), where the ancestries it shares with the worker's other pedigrees are
// kept once; what the horse itself holds is the store and its number there, so that a horse
// takes a few dozen bytes where its names' numbers alone would take 3 KiB.
//
// A PedigreeNames is valid while its store lives, and may be read on any thread once it has
// been handed there.
#pragma once

#include <array>
#include <cstdint>

#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_store.h"
#include "analysis/pooled_name.h"

class PedigreeNames {
 public:
  // The names of the slots, as LoadPedFile left them, kept in `store`.
  PedigreeNames(PedigreeStore& store, const PedigreeSlots& slots);
  // The names whose pool numbers are `numbers`, position by position (by FlatIndex), kept in
  // `store`.
  PedigreeNames(PedigreeStore& store, const std::array<uint32_t, kSlotCount>& numbers);

  // The pool number of every position's name, by FlatIndex, 0 for a position without one.
  void Numbers(std::array<uint32_t, kSlotCount>& out) const { store_->Numbers(pedigree_, out); }
  // Every slot gets its name back from `pool`, the pool the names are of, with no key and no
  // mark, as after LoadPedFile.
  void FillSlots(PedigreeSlots& slots, const NamePool& pool) const;

 private:
  const PedigreeStore* store_;
  uint32_t pedigree_;  // its number in the store
};
