// WriteScriptReport: the page whose pedigree table and cross list a script draws.
#include "analysis/corvane_analyze.h"

int CorvaneAnalyze::WriteScriptReport(const std::string&) const { return 1; }
