/*
 * Packs the pool numbers of a pedigree's names into one byte array and unpacks them again. Both
 * directions walk the slots generation by generation, so a number's place alone says whose it is.
 */
#include "analysis/pedigree_names.h"

#include <array>

PedigreeNames::PedigreeNames(const PedigreeSlots& slots) {
  std::array<uint32_t, kSlotCount> ids;
  size_t flat = 0;
  uint32_t largest = 0;
  for (int g = 0; g < kGenerations; ++g) {
    for (const PedigreeSlot& slot : slots[g]) {
      ids[flat] = slot.Name.Id();
      largest = std::max(largest, ids[flat++]);
    }
  }
  // One width for all, set by the largest number: 0xFFFFFF still takes three bytes, 0x1000000
  // four.
  width_ = largest < (1u << 24) ? 3 : 4;
  bytes_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(width_) * kSlotCount);
  uint8_t* at = bytes_.get();
  for (uint32_t id : ids) {
    // Lowest byte first: 0x012345 is kept as 45 23 01.
    for (int b = 0; b < width_; ++b) *at++ = static_cast<uint8_t>(id >> (8 * b));
  }
}

void PedigreeNames::FillSlots(PedigreeSlots& slots, const NamePool& pool) const {
  std::array<uint32_t, kSlotCount> ids;
  const uint8_t* at = bytes_.get();
  for (uint32_t& id : ids) {
    id = 0;
    for (int b = 0; b < width_; ++b) id |= uint32_t{*at++} << (8 * b);
  }
  std::array<PooledName, kSlotCount> names;
  pool.NamesOf(ids.data(), ids.size(), names.data());
  size_t flat = 0;
  for (int g = 0; g < kGenerations; ++g) {
    for (PedigreeSlot& slot : slots[g]) slot = {names[flat++], PooledName(), MarkNone};
  }
}
