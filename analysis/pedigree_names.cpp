#include "analysis/pedigree_names.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little, "numbers are kept lowest byte first");

constexpr uint32_t kThreeBytes = (1u << 24) - 1;

// The numbers of the names, `Width` bytes each, lowest byte first. Each is written and read
// as four bytes, the fourth overlapping the next number, which the buffer's one byte of room
// beyond the last allows.
template <size_t Width>
void Encode(const std::array<uint32_t, kSlotCount>& ids, uint8_t* at) {
  for (uint32_t id : ids) {
    std::memcpy(at, &id, sizeof id);
    at += Width;
  }
}

template <size_t Width>
void Decode(const uint8_t* at, std::array<uint32_t, kSlotCount>& ids) {
  constexpr uint32_t kMask = Width == 3 ? kThreeBytes : UINT32_MAX;
  for (uint32_t& id : ids) {
    std::memcpy(&id, at, sizeof id);
    id &= kMask;
    at += Width;
  }
}

}  // namespace

PedigreeNames::PedigreeNames(const PedigreeSlots& slots)
    : PedigreeNames([&slots] {
        std::array<uint32_t, kSlotCount> ids;
        size_t flat = 0;
        for (int g = 0; g < kGenerations; ++g) {
          for (const PedigreeSlot& slot : slots[g]) ids[flat++] = slot.Name.Id();
        }
        return ids;
      }()) {}

PedigreeNames::PedigreeNames(const std::array<uint32_t, kSlotCount>& numbers) {
  uint32_t largest = *std::max_element(numbers.begin(), numbers.end());
  width_ = largest <= kThreeBytes ? 3 : 4;
  bytes_ = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(width_) * kSlotCount + 1);
  if (width_ == 3) {
    Encode<3>(numbers, bytes_.get());
  } else {
    Encode<4>(numbers, bytes_.get());
  }
}

void PedigreeNames::Numbers(std::array<uint32_t, kSlotCount>& numbers) const {
  if (width_ == 3) {
    Decode<3>(bytes_.get(), numbers);
  } else {
    Decode<4>(bytes_.get(), numbers);
  }
}

void PedigreeNames::FillSlots(PedigreeSlots& slots, const NamePool& pool) const {
  std::array<uint32_t, kSlotCount> ids;
  if (width_ == 3) {
    Decode<3>(bytes_.get(), ids);
  } else {
    Decode<4>(bytes_.get(), ids);
  }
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
