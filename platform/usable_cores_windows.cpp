#include <stdio.h>
#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

#include "platform/usable_cores.h"

int UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  }
  unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? static_cast<int>(machine) : 1;
}

// The C runtime's streams, which every file of the program is opened as.
int OpenFileLimit() { return std::max(1, ::_getmaxstdio()); }
