// Analysed pedigrees for the report tests and the browser check.
#pragma once

#include <string>

#include "report/report_test_support.h"

// Names from FOLDER/NAME.PED; EqualKeys, marks, the cross list and the equal-blood entries from
// FOLDER/NAME.crosses, whose lines are
//   cross POSITIONS [| OTHER POSITIONS]   an entry with Flags 1 (3 with others)
//   repeat OTHER POSITIONS                an entry with Flags 2
//   equal POSITIONS                       every listed horse counts under the first one's name
// with positions written "g,k" and "#" starting a comment. The entry's Name is the EqualKey of
// its first position; ancestors of marked positions are marked MarkBehindCross.
void LoadReportFixture(ReportHorse& a, const std::string& folder, const std::string& name);
