// How the process's heap treats the memory a batch frees and asks for again.
#pragma once

// A batch run builds a report page of about a hundred kilobytes per horse and frees it, horse
// after horse. Left to its defaults the C library hands that memory back to the system at
// every free and takes it anew at the next page, so that every horse pays for fresh, zeroed
// pages. Keeping freed memory for reuse removes that cost. Call once, early in main.
void KeepFreedHeapMemory();
