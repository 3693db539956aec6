// The options of a run, which the report pages are drawn with.
#pragma once

#include <cstdint>

// In the order the settings and the window keep them.
struct RunOptions {
  int32_t OutPattern = 0;  // table layout 0, 1, 2 ("パターン１" to "パターン３")
  int32_t UseCSS = 0;
  int32_t NOWRAP = 0;
  int32_t NotEBCheck = 0;  // no equal-blood extraction
  int32_t UseDHTML = 0;    // the script report
  int32_t Classic = 0;     // per-horse reports as earlier versions wrote them, without the figures
};
