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
  // The slots lie generation after generation, by FlatIndex. Field by field: a whole slot put
  // together first would be stored, then loaded again.
  PedigreeSlot* flat = slots[0].data();
  pool.EachNameOf(ids.data(), ids.size(), [flat](size_t i, PooledName name) {
    flat[i].Name = name;
    flat[i].EqualKey.clear();
  });
  slots.ClearMarks();
}
