// A run of matings: one parent, fixed, for every mating of the run; each file of the run is the
// other parent. Every mating is analysed as the foal it would give (planned_foal.h).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_reader.h"
#include "analysis/pooled_name.h"

struct MatingSettings {
  std::string FixedParent;  // the fixed parent's PED file: a path as the run uses it
  bool FixedIsSire = false;
};

// A PED file that was read but names no horse: its first entry is empty or a placeholder.
class NoHorseError : public std::runtime_error {
 public:
  explicit NoHorseError(const std::string& path);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Reads a parent's PED file. Raises FileError when it cannot be read, NoHorseError when it
// names no horse.
std::unique_ptr<CorvaneAnalyze> ReadParent(const std::string& path, PedReader& reader);

// Fills `foal`, freshly constructed, with the foal of the fixed parent and `other`, each in
// its role; the foal's name goes into `names`, the pool of the parents' names.
void PlanFoal(const MatingSettings& matings, const CorvaneAnalyze& fixed,
              const CorvaneAnalyze& other, CorvaneAnalyze& foal, NamePool& names);

// The report of the mating of the fixed parent with the parent of `otherEntry`.
std::string MatingReportFileName(const MatingSettings& matings, std::string_view otherEntry);
