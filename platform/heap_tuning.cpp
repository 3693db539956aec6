#include "platform/heap_tuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedHeapMemory() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);  // keep up to 64 MiB of freed memory at the top
  mallopt(M_TOP_PAD, 1024 * 1024);              // and grow the heap a megabyte at a time
  mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);   // pages of any size come from the heap
#endif
}
