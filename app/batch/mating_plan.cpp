/*
 * Plans the foals of a run of matings that share one fixed parent. ReadFixedParent must succeed
 * before PlanFoal is called, because PlanFoal dereferences the stored parent without a check. Both
 * read through one helper, which turns a refusal, a standard exception or an unnamed horse into a
 * FileFailure value.
 */
#include "app/batch/mating_plan.h"

#include <utility>

#include "app/batch/file_failure.h"
#include "app/batch/ped_file_name.h"

std::string MatingReportFileName(const MatingSettings& matings, std::string_view otherEntry) {
  return matings.FixedIsSire ? MatingReportFileName(matings.FixedParent, otherEntry)
                             : MatingReportFileName(otherEntry, matings.FixedParent);
}

namespace {

// A parent's file is read as any PED file is, and must name its horse.
std::optional<FileFailure> ReadParent(const std::string& path, CorvaneAnalyze& parent,
                                      HorseStages& stages) {
  try {
    PedRefusal refusal = stages.ReadParent(path, parent);
    if (refusal != PedRefusal::None)
      return FileFailure{RunStep::RefusePed, path, {}, KindOf(refusal)};
  } catch (const std::exception& error) {
    return FileFailure{RunStep::ReadPed, path, CauseText(error, path), KindOf(error)};
  }
  if (!NamesAHorse(parent)) {
    return FileFailure{RunStep::PlanMating, path, {}, FailureKind::UnnamedHorse};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileFailure> MatingPlan::ReadFixedParent(HorseStages& stages) {
  // Read into a local object first, so that a failed reading leaves fixed_ as it was.
  auto parent = std::make_unique<CorvaneAnalyze>();
  if (std::optional<FileFailure> failure = ReadParent(settings_.FixedParent, *parent, stages)) {
    return failure;
  }
  fixed_ = std::move(parent);
  return std::nullopt;
}

MatingPlan::Foal MatingPlan::PlanFoal(const std::string& path, HorseStages& stages) const {
  Foal foal;
  CorvaneAnalyze other;
  foal.Failure = ReadParent(path, other, stages);
  // On this path Names stays null and OtherParent empty, so callers test Failure first.
  if (foal.Failure) return foal;
  foal.OtherParent = other.GetHorseName();
  foal.Names = stages.PlanFoal(settings_, *fixed_, other).Names;
  return foal;
}
