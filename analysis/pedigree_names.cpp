#include "analysis/pedigree_names.h"

namespace {

std::array<uint32_t, kSlotCount> NumbersOf(const PedigreeSlots& slots) {
  std::array<uint32_t, kSlotCount> numbers;
  size_t flat = 0;
  for (int g = 0; g < kGenerations; ++g) {
    for (const PedigreeSlot& slot : slots[g]) numbers[flat++] = slot.Name.Id();
  }
  return numbers;
}

}  // namespace

PedigreeNames::PedigreeNames(PedigreeStore& store, const PedigreeSlots& slots)
    : PedigreeNames(store, NumbersOf(slots)) {}

PedigreeNames::PedigreeNames(PedigreeStore& store, const std::array<uint32_t, kSlotCount>& numbers)
    : store_(&store), pedigree_(store.Add(numbers)) {}

void PedigreeNames::FillSlots(PedigreeSlots& slots, const NamePool& pool) const {
  std::array<uint32_t, kSlotCount> ids;
  Numbers(ids);
  std::array<PooledName, kSlotCount> names;
  pool.NamesOf(ids.data(), ids.size(), names.data());
  size_t flat = 0;
  for (int g = 0; g < kGenerations; ++g) {
    // Field by field: a whole slot put together first would be stored, then loaded again.
    for (PedigreeSlot& slot : slots[g]) {
      slot.Name = names[flat++];
      slot.EqualKey.clear();
    }
  }
  slots.ClearMarks();
}
