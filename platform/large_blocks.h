// Memory for tables of many megabytes, in the system's large pages where it has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

// A table of tens of megabytes filled in no order, as a hash index is, touches every 4 KiB
// page of it: each first touch costs the system a fault, and nearly every access misses the
// processor's cache of page addresses. Blocks of this size and more are asked for in pages of
// this size where the system has them; smaller ones come from the ordinary heap.
inline constexpr size_t kLargeBlockSize = size_t{2} << 20;

// At least `bytes` bytes, aligned for any fundamental type, not initialised. Raises
// std::bad_alloc when there is no memory.
void* AllocateLargeBlock(size_t bytes);
// Gives back a block of AllocateLargeBlock, told the same size.
void FreeLargeBlock(void* block, size_t bytes) noexcept;

// For a std::vector that may grow to many megabytes.
template <typename T>
class LargeBlockAllocator {
 public:
  using value_type = T;

  LargeBlockAllocator() = default;
  template <typename U>
  LargeBlockAllocator(const LargeBlockAllocator<U>& /*unused*/) noexcept {}

  T* allocate(size_t count) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLargeBlock(count * sizeof(T)));
  }
  void deallocate(T* block, size_t count) noexcept { FreeLargeBlock(block, count * sizeof(T)); }

  friend bool operator==(const LargeBlockAllocator& /*unused*/,
                         const LargeBlockAllocator& /*unused*/) {
    return true;
  }
};
