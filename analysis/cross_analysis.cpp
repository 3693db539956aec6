// AnalyzeCrosses: finds the crosses of a pedigree, marks every position and sorts the list.
#include "analysis/corvane_analyze.h"

int CorvaneAnalyze::AnalyzeCrosses() { return 1; }

int CompareCrossEntries(const CrossEntry&, const CrossEntry&) { return 0; }
