// The index of a run, fed by the run one row per horse in run order, each handed over once
// the horse has been shown; the index keeps what it needs of a row and never asks the run for
// more. A plain run's index reads each row at once (BatchIndexBuilder); a run of matings
// orders its foals by their crosses, so that its index keeps every foal to the end.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "app/batch/index/batch_index.h"

// What the run knows of a horse besides its analysis, as the index shows it.
struct RunIndexRow {
  std::string_view PedFile;      // the PED file's name as on disk
  std::string_view ReportFile;   // the report beside the index; empty when none
  std::string_view Failure;      // the failure's sentence; empty for an analysed horse
  std::string_view OtherParent;  // of a mating: the other parent's name (Shift-JIS), if read
};

class RunIndex {
 public:
  virtual ~RunIndex() = default;

  // A path that gave no file: listed with its failure before every horse.
  virtual void AddPath(std::string_view name, std::string_view failure) = 0;
  // The next horse: `horse` is null for a file that failed, and `figures` are read from it.
  // The index may take both over; a horse it leaves goes back to the run.
  virtual void AddHorse(const RunIndexRow& row, std::unique_ptr<CorvaneAnalyze>& horse,
                        IndexFigures&& figures) = 0;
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
