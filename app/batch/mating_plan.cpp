/*
 * Puts the fixed parent and the run's other parent into sire and dam order, so that the planned
 * foal and the report's file name both take the sire first, whichever parent is fixed.
 */
#include "app/batch/mating_plan.h"

#include "analysis/planned_foal.h"
#include "app/batch/ped_file_name.h"

void PlanFoal(const MatingSettings& matings, const CorvaneAnalyze& fixed,
              const CorvaneAnalyze& other, CorvaneAnalyze& foal, NamePool& names) {
  if (matings.FixedIsSire) {
    LoadPlannedFoal(foal, fixed, other, names);
  } else {
    LoadPlannedFoal(foal, other, fixed, names);
  }
}

std::string MatingReportFileName(const MatingSettings& matings, std::string_view otherEntry) {
  return matings.FixedIsSire ? MatingReportFileName(matings.FixedParent, otherEntry)
                             : MatingReportFileName(otherEntry, matings.FixedParent);
}
