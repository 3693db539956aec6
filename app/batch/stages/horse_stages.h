// The stages a horse goes through, on one worker's state: reading its PED file (or planning
// the foal of a mating), the extraction into the register from the names read, filling in
// the pedigree that the lookup starts from, the lookup, the crosses, the figures and the
// page. The run orders the stages over its horses and puts the pages in place; the fuzzer,
// the benchmark and the tests take their horses through the same stages.
//
// A worker's HorseStages keeps the caches that make the next horse cheaper than the first,
// each in the library that uses it; their names are of the run's pool, so it never outlives
// its run. Extraction changes the register and is done in run order on one thread, while
// other workers read (reading never looks at the register); the lookup and the stages after
// it run on any worker while nothing changes the register.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/cross_analysis.h"
#include "analysis/ped_check.h"
#include "analysis/ped_reader.h"
#include "analysis/pedigree_figures.h"
#include "analysis/pedigree_names.h"
#include "app/batch/stages/run_state.h"
#include "platform/codepage.h"
#include "register/equal_blood_lookup.h"
#include "report/report_writer.h"

struct MatingSettings;

// A PED file read: the names of its pedigree, or why it is no pedigree.
struct PedigreeRead {
  PedRefusal Refusal = PedRefusal::None;
  std::unique_ptr<PedigreeNames> Names;  // null when refused
};

class HorseStages {
 public:
  explicit HorseStages(RunState& run);
  HorseStages(const HorseStages&) = delete;
  HorseStages& operator=(const HorseStages&) = delete;

  // Reading: the PED file at `path`, checked on the way; raises FileError when it cannot be
  // read. The bytes of a whole file are read alike.
  PedigreeRead Read(const std::string& path);
  PedigreeRead ReadBytes(std::string_view bytes);
  // A parent of a mating, read whole into `parent`.
  PedRefusal ReadParent(const std::string& path, CorvaneAnalyze& parent);
  // The foal of the fixed parent and `other`, each in its role, as a mating run reads it; the
  // foal's name goes into the run's pool.
  PedigreeRead PlanFoal(const MatingSettings& matings, const CorvaneAnalyze& fixed,
                        const CorvaneAnalyze& other);

  // What the extraction needs of a horse read: the names of its positions, on any worker.
  void PositionsOf(const PedigreeNames& names, PositionNames& positions) const;
  // Adds the equal-blood pairs the pedigree of `positions` shows to the run's register.
  void Extract(const PositionNames& positions);
  // The same for the pedigree of `names`; gives the name of the horse itself.
  PooledName Extract(const PedigreeNames& names);
  // The same in two steps: what the extraction needs of the horse, on the worker that read
  // it, which gives the name of the horse itself, and the extraction itself, in run order.
  PooledName PrepareExtraction(const PedigreeNames& names, ExtractionInput& input);
  void Extract(const ExtractionInput& input);
  // The pedigree the later stages start from, in `horse`, which may be one used before: its
  // names as they were read, no keys, no marks, no entries.
  void FillIn(const PedigreeNames& names, CorvaneAnalyze& horse);
  // The register's key of every position, and the horses it knows.
  void LookUp(CorvaneAnalyze& horse);
  void FindCrosses(CorvaneAnalyze& horse);
  // The figures of `horse`, which stay with the stages until the next horse's.
  const PedigreeFigures& Figures(const CorvaneAnalyze& horse);
  // The page of `horse`, as the run's options ask for it; valid until the next page.
  // `figures` are those Figures gave for it, or null for a page that shows none.
  const std::string& Compose(const CorvaneAnalyze& horse, const PedigreeFigures* figures);

  // A horse's name as the run's status texts show it, in UTF-8.
  std::string ShownName(std::string_view name);

 private:
  PedigreeRead NamesRead(PedRefusal refusal);

  RunState& run_;
  PedReader reader_;            // the lines of PED files taken apart last
  RegisterLookup lookup_;       // the register's answers while it is unchanged, the scan's tables
  CrossWorkspace crosses_;      // the cross analysis's tables
  ReportWorkspace pages_;       // the texts of the cells and names, the table plans
  FigureWorkspace figureWork_;  // the graph of a pedigree's horses
  PedigreeFigures figures_;     // of the horse at hand
  CorvaneAnalyze readHorse_;    // the foal being planned
  // The pedigrees this worker read or planned, for as long as the stages live: only this
  // worker adds to it, while it reads; the pedigrees in it are read by every worker
  // afterwards, and by the run's thread as soon as they are handed to it.
  PedigreeStore pedigrees_;
  std::string page_;         // the page being composed, reused horse after horse
  PositionNames positions_;  // of the horse extracted from its names
  // The UTF-8 of the characters the shown names held so far: a status text a horse is too
  // many to open a converter for each.
  SjisToUtf8Table shownCharacters_;
};
