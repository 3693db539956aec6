#include "platform/large_blocks.h"

// Windows gives large pages only to a process that holds a privilege for them, which a user's
// program does not: every block comes from the heap, whose large blocks the system maps on
// their own.
void* AllocateLargeBlock(size_t bytes) { return ::operator new(bytes); }

void FreeLargeBlock(void* block, size_t /*bytes*/) noexcept { ::operator delete(block); }
