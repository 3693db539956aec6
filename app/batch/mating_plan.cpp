#include "app/batch/mating_plan.h"

#include "app/batch/ped_file_name.h"

std::string MatingReportFileName(const MatingSettings& matings, std::string_view otherEntry) {
  return matings.FixedIsSire ? MatingReportFileName(matings.FixedParent, otherEntry)
                             : MatingReportFileName(otherEntry, matings.FixedParent);
}
