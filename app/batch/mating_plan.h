// A run of matings: one parent, fixed, for every mating of the run; each file of the run is the
// other parent. Every mating is analysed as the foal it would give (planned_foal.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_names.h"
#include "app/batch/index/run_index.h"
#include "app/batch/run_host.h"
#include "app/batch/stages/horse_stages.h"

struct MatingSettings {
  std::string FixedParent;  // the fixed parent's PED file: a path as the run uses it
  bool FixedIsSire = false;
};

// A parent must name its horse: a file whose first entry is empty or a placeholder gives no
// foal, however many ancestors it names.
inline bool NamesAHorse(const CorvaneAnalyze& parent) { return !parent.Slots[0][0].Name.empty(); }

// The report of the mating of the fixed parent with the parent of `otherEntry`.
std::string MatingReportFileName(const MatingSettings& matings, std::string_view otherEntry);

// The matings of a run: the fixed parent, read once before any mating, and the foal it gives
// with each file's parent. It holds the fixed parent, whose names are of the run's pool, from
// its reading to the end of the run.
class MatingPlan {
 public:
  explicit MatingPlan(MatingSettings settings) : settings_(std::move(settings)) {}

  // Read once, before any mating, so that its failure is named once.
  std::optional<FileFailure> ReadFixedParent(HorseStages& stages);

  // The foal of the other parent at `path`, or the failure of that parent; on any worker,
  // once the fixed parent is read. The other parent is held only while its foal is made.
  struct Foal {
    std::unique_ptr<PedigreeNames> Names;
    std::string OtherParent;  // its name, Shift-JIS
    std::optional<FileFailure> Failure;
  };
  Foal PlanFoal(const std::string& path, HorseStages& stages) const;

  std::string ReportFileName(std::string_view otherEntry) const {
    return MatingReportFileName(settings_, otherEntry);
  }
  MatingIndexHead IndexHead() const {
    return {fixed_->GetHorseName(), settings_.FixedIsSire, settings_.FixedParent};
  }

 private:
  MatingSettings settings_;
  std::unique_ptr<CorvaneAnalyze> fixed_;
};
