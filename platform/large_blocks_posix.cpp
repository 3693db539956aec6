#include <sys/mman.h>

#include <new>

#include "platform/large_blocks.h"

namespace {

uintptr_t RoundUp(uintptr_t value, uintptr_t step) { return (value + step - 1) / step * step; }

}  // namespace

// A large block is mapped on its own with a large page to spare and cut to large pages'
// bounds, since the system puts a large page only where one fits whole.
void* AllocateLargeBlock(size_t bytes) {
  if (bytes < kLargeBlockSize) return ::operator new(bytes);
  size_t size = RoundUp(bytes, kLargeBlockSize);
  if (size + kLargeBlockSize < size) throw std::bad_alloc();
  void* mapped = ::mmap(nullptr, size + kLargeBlockSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t begin = RoundUp(start, kLargeBlockSize);
  uintptr_t end = begin + size;
  if (begin > start) ::munmap(mapped, begin - start);
  if (start + kLargeBlockSize > begin) {
    ::munmap(reinterpret_cast<void*>(end), start + kLargeBlockSize - begin);
  }
  auto* block = reinterpret_cast<void*>(begin);
#ifdef MADV_HUGEPAGE
  // Only a wish: where the system keeps large pages for those who ask, or has none free, the
  // block works the same in small pages.
  ::madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeLargeBlock(void* block, size_t bytes) noexcept {
  if (block == nullptr) return;
  if (bytes < kLargeBlockSize) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, RoundUp(bytes, kLargeBlockSize));
}
