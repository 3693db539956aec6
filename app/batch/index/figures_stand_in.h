// The few figures of a pedigree that the index shows, worked out plainly, until the figures
// module of the analysis gives them.
#pragma once

#include <string>
#include <vector>

#include "analysis/corvane_analyze.h"

struct StandInFigures {
  double Inbreeding = 0;     // F of the horse, 0 to 1
  int KnownPositions = 0;    // named positions of generations 1 to 9
  int UnknownBlocks = 0;     // fifth-generation positions with no name behind them
  std::vector<std::string> Homonyms;  // names at two positions with different parents
};

void ComputeStandInFigures(const CorvaneAnalyze& a, StandInFigures& figures);
