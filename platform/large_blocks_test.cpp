#include "platform/large_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Sizes on both sides of the point where blocks are mapped on their own: the whole block is
// there to write, and a mapped one lies on a large page's bound.
TEST(LargeBlocks, EveryByteOfBlocksAroundTheLargeSizeIsUsable) {
  for (size_t bytes : {size_t{1}, kLargeBlockSize - 1, kLargeBlockSize, kLargeBlockSize + 1,
                       3 * kLargeBlockSize + 5}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(AllocateLargeBlock(bytes));
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[bytes - 1], 0xA5);
#ifndef _WIN32
    // Windows gives these blocks from the heap, on no particular bounds.
    if (bytes >= kLargeBlockSize) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kLargeBlockSize, 0u);
    }
#endif
    FreeLargeBlock(block, bytes);
  }
}

TEST(LargeBlocks, AVectorKeepsItsValuesWhenItGrowsIntoLargeBlocks) {
  std::vector<uint64_t, LargeBlockAllocator<uint64_t>> values;
  const size_t count = 3 * kLargeBlockSize / sizeof(uint64_t);
  for (size_t i = 0; i < count; ++i) values.push_back(i * 7);
  for (size_t i = 0; i < count; i += 4099) ASSERT_EQ(values[i], i * 7);
  EXPECT_EQ(values.back(), (count - 1) * 7);
}

}  // namespace
