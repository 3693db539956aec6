// What a batch run needs from the program that shows it: a progress bar, a status text, the
// selected files, the units of work as they pass, the end of the run and the current folder.
// The window and the command line each implement it; the run itself (batch_run.h) does
// everything else.
//
// The run makes these calls on the thread that called RunBatch, never two at once. A window
// that runs the batch on a thread of its own hands them to its event loop.
#pragma once

#include <string>
#include <vector>
#include "analysis/ancestor_notebook.h"

class CorvaneAnalyze;

// The step of a run in which a file failed.
enum class RunStep {
  TakePath,       // a path given to the run names no PED file
  LoadRegister,   // the register file is damaged or cannot be read
  ReadPed,        // a PED file cannot be opened or read
  RefusePed,      // a file is not a pedigree export, so it gets no report
  PlanMating,     // a parent's PED file of a mating gives no foal
  WriteReport,    // a report cannot be created or written
  KeepRegister,   // the damaged register could not be kept aside, so the new one was not stored
  StoreRegister,  // the register cannot be written
  WriteIndex,     // index.html or index.csv cannot be written
};

// What went wrong, as far as the program itself can say it; the rest is in the system's text.
enum class FailureKind {
  Other,            // only the system's text says it
  FileNotFound,     // the file or a folder of its path does not exist
  BadPath,          // the path names no file (a folder, too long)
  AccessDenied,     // no right to read or write it
  DiskFull,         // the disk is full or the file too large
  EndOfFile,        // a binary file ended before a field was complete
  Damaged,          // a binary file holds what its format does not allow
  EmptyFile,        // a PED file without a byte
  NoHorse,          // a PED file that names no horse and no ancestor
  NulBytes,         // a PED file with NUL bytes: not text
  NotText,          // a PED file of which most bytes are not Shift-JIS text
  NotPedName,       // a path that is neither a folder nor a *.PED file
  NoPedInFolder,    // a folder without *.PED files
  NotRegularFile,   // a FIFO, a device or a socket in a PED file's place
  TooLarge,         // a PED file larger than any real one
  UnnamedHorse,     // a PED file whose first entry, the horse itself, is empty or a placeholder
  NoEntryLine,      // a PED file whose second line is no entry line naming a horse
  BadLines,         // a PED file of which many lines hold control bytes or bad Shift-JIS
  NotShiftJisText,  // a UTF-8 PED file with a character that Shift-JIS does not have
};

struct FileFailure {
  RunStep Step;
  std::string File;   // the path as the run used it
  std::string Cause;  // the system's reason, or what is wrong in the file; may be empty
  FailureKind Kind = FailureKind::Other;
};

// Why a run was refused before any work.
struct RunRefusal {
  // The notebook could not be read, or a line of it (NotesLine from 1; 0 for the file).
  std::string NotesFile;
  int NotesLine = 0;
  NotebookFailure NotesFailure = NotebookFailure::Unreadable;
  std::string NotesDetail;  // the system's reason, or the earlier line of a name twice
  std::string RegisterFile;
  bool InUse = false;  // another run holds the register's lock
  long HolderPid = 0;  // that run's process id; 0 when it is not known
  // Else the lock file could not be created or opened (LockExisted), or is no regular file
  // (Kind NotRegularFile); or, with LockFile empty, the register could not be written in its
  // folder; or, with OutputFolder set, the output folder could not be made.
  std::string LockFile;
  bool LockExisted = false;
  std::string OutputFolder;
  std::string Cause;  // the system's reason
  FailureKind Kind = FailureKind::Other;
};

// What a run hands back when it ends.
struct RunOutcome {
  static constexpr int Completed = 1;
  static constexpr int Cancelled = 2;
  static constexpr int Failed = 3;   // completed, but some file failed; see Failures
  static constexpr int Refused = 4;  // refused before any work; see Refusal

  int Value = Failed;
  int Horses = 0;                     // the PED files of the run
  int Reports = 0;                    // the reports written
  std::vector<FileFailure> Failures;  // in the order they happened
  // Where the damaged register file was kept before the new register replaced it; empty
  // when no damaged register was replaced.
  std::string DamagedRegisterKeptAs;
  // The index page the run wrote (index.html, or "<stem>-matings.html" for matings); empty
  // when it wrote none.
  std::string IndexFile;
  RunRefusal Refusal;
  // The workers the run was to have, and the fewest that the system started in any stage
  // (the run's own thread counts as one); fewer started than asked is said once.
  int Workers = 0;
  int WorkersStarted = 0;
};

// The stages of a run, in the order they run. Every stage goes over all files before the
// next begins; Extract is left out with NotEBCheck.
enum class RunStage { SetUp, Read, Extract, Analyze, Finish };

// One unit of work: the set-up, one file of a file stage, or the finish.
struct RunUnit {
  RunStage Stage = RunStage::SetUp;
  int File = -1;      // the file's place in run order in a file stage, else -1
  int FileCount = 0;  // the files of the run; 0 in the set-up, which takes the selection
  // The file's analysis object in the analysis stage, with all the analysis in it; else null
  // (the extraction takes a horse's names as they were read, without an analysis object).
  // Valid until the unit ends.
  const CorvaneAnalyze* Horse = nullptr;
};

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The progress bar: range 0 to `maximum` with the position at 0; one step forward.
  virtual void SetProgressRange(int maximum) = 0;
  virtual void StepProgress() = 0;

  // The status text, UTF-8; a line feed starts its second line.
  virtual void SetStatusText(const std::string& utf8) = 0;

  // The selected entries of the file list. NextSelected(-1) is the first selected entry;
  // -1 means there is no further one. An entry's text is a PED file name as it is on disk,
  // or a path to one when the source folder is empty.
  virtual int SelectedCount() const = 0;
  virtual int NextSelected(int afterIndex) const = 0;
  virtual std::string EntryText(int index) const = 0;

  // Around every unit of work, for front ends that show more than the status text. The
  // cancel flag is looked at before every unit.
  virtual void UnitBegins(const RunUnit& /*unit*/) {}
  virtual void UnitEnds(const RunUnit& /*unit*/) {}

  // The run's last call, with its outcome.
  virtual void EndRun(const RunOutcome& outcome) = 0;

  // Makes `folder` the process's current folder.
  virtual void SetCurrentFolder(const std::string& folder) = 0;
};
