#include "app/batch/mating_plan.h"

#include "analysis/planned_foal.h"
#include "app/batch/ped_file_name.h"

NoHorseError::NoHorseError(const std::string& path)
    : std::runtime_error(path + ": it names no horse (its first entry is empty or " +
                         "\xE6\x9C\xAA\xE7\x99\xBB\xE9\x8C\xB2)"),  // 未登録
      path_(path) {}

std::unique_ptr<CorvaneAnalyze> ReadParent(const std::string& path, PedReader& reader) {
  auto parent = std::make_unique<CorvaneAnalyze>();
  parent->LoadPedFile(path, reader);
  if (parent->Slots[0][0].Name.empty()) throw NoHorseError(path);
  return parent;
}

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
