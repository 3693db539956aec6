/*
 * Answers both questions from the kernel, with fallbacks that keep the result positive when a call
 * fails.
 */
#include "platform/usable_cores.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>

#include <thread>

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? static_cast<int>(machine) : 1;
}

int OpenFileLimit() {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return INT_MAX;
  // Clamped before the cast: a limit of 0 gives 1, and none overflows int.
  return static_cast<int>(std::clamp<rlim_t>(limit.rlim_cur, 1, INT_MAX));
}
