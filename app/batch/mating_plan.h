// A run of matings: one parent, fixed, for every mating of the run; each file of the run is the
// other parent. Every mating is analysed as the foal it would give (planned_foal.h).
#pragma once

#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/pooled_name.h"

struct MatingSettings {
  std::string FixedParent;  // the fixed parent's PED file: a path as the run uses it
  bool FixedIsSire = false;
};

// A parent must name its horse: a file whose first entry is empty or a placeholder gives no
// foal, however many ancestors it names.
inline bool NamesAHorse(const CorvaneAnalyze& parent) { return !parent.Slots[0][0].Name.empty(); }

// The report of the mating of the fixed parent with the parent of `otherEntry`.
std::string MatingReportFileName(const MatingSettings& matings, std::string_view otherEntry);
