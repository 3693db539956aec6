// The parts of the cross analysis that are used, and tested, on their own.
#pragma once

#include <memory>
#include <vector>

#include "analysis/corvane_analyze.h"

struct CrossScratch;

// The working storage of the cross analysis, kept by a worker and reused horse after horse:
// a pedigree's walk needs tables by the pool numbers of its names, which grow with the run.
class CrossWorkspace {
 public:
  CrossWorkspace();
  ~CrossWorkspace();
  CrossWorkspace(const CrossWorkspace&) = delete;
  CrossWorkspace& operator=(const CrossWorkspace&) = delete;

  CrossScratch& Scratch() { return *scratch_; }

 private:
  std::unique_ptr<CrossScratch> scratch_;
};

// Sorts a cross list into the order of CompareCrossEntries. That order is not a strict weak
// ordering: three entries can each come before the next in a ring. A library sort may give any
// order for it, or run past the list. This insertion sort is defined for any comparator, gives
// the same order everywhere and keeps entries that compare equal in the order they were found.
void SortCrossEntries(std::vector<CrossEntry>& entries);
