// The index of a run, fed by the run one row per horse in run order, each handed over once
// the horse has been shown; the index keeps what it needs of a row and never asks the run for
// more. Each horse's row is made on the worker that analysed it (MakeRow), so that the run's
// thread only puts the rows in order: a plain run's index writes each row's text at once
// (BatchIndexBuilder); a run of matings orders its foals by their crosses, so that its index
// keeps every foal's row to the end, in a file of the run's own (KeptMatingRows), and only
// the numbers that rank it in memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/ancestor_notebook.h"
#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_figures.h"
#include "app/batch/index/batch_index.h"

// What the run knows of a horse besides its analysis, as the index shows it.
struct RunIndexRow {
  std::string_view PedFile;      // the PED file's name as on disk
  std::string_view ReportFile;   // the report beside the index; empty when none
  std::string_view Failure;      // the failure's sentence; empty for an analysed horse
  std::string_view OtherParent;  // of a mating: the other parent's name (Shift-JIS), if read
};

// A horse's row as the index made it from the horse's analysis; the run only carries it from
// MakeRow to AddHorse.
class MadeIndexRow {
 public:
  virtual ~MadeIndexRow() = default;
};

class RunIndex {
 public:
  virtual ~RunIndex() = default;

  // A path that gave no file: listed with its failure before every horse.
  virtual void AddPath(std::string_view name, std::string_view failure) = 0;
  // On a worker, while other workers make theirs and the run's thread adds earlier rows: the
  // row of an analysed horse whose report is to be `row.ReportFile`, from the horse and its
  // ComputePedigreeFigures, with the marks of the run's notebook where it has one. Nothing of
  // the horse is kept. `row.Failure` is not read.
  virtual std::unique_ptr<MadeIndexRow> MakeRow(const RunIndexRow& row, const CorvaneAnalyze& horse,
                                                const PedigreeFigures& figures,
                                                const AncestorNotebook* notebook) = 0;
  // The next horse: `made` is what MakeRow made of it, null for a file that failed before its
  // analysis. With a failure in `row`, the row shows the failure instead of the figures and
  // links no report. `row.ReportFile` is not read: the report is the one MakeRow was given.
  virtual void AddHorse(const RunIndexRow& row, std::unique_ptr<MadeIndexRow> made) = 0;
  // Puts the index files in place beside the reports and gives back the page's path. Raises
  // FileError with the path of the file that failed.
  virtual std::string Write() = 0;
};

// The index files go into `folder` (a folder text: "" or ending with "/"); with `notedColumn`
// (a run with a notebook), the column 注目馬 of the figures' Noted.
std::unique_ptr<RunIndex> MakeBatchIndex(const std::string& folder, bool notedColumn);
// The fixed parent's name as its file gives it, and its PED file, which names the index.
struct MatingIndexHead {
  std::string FixedParent;
  bool FixedIsSire = false;
  std::string FixedParentFile;
};
std::unique_ptr<RunIndex> MakeMatingIndex(const std::string& folder, bool notedColumn,
                                          MatingIndexHead head);
