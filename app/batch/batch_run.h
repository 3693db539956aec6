// The batch run: turns the selected PED files into reports, one unit of work at a time, and
// keeps the equal-blood register up to date on the way.
//
//   stage                          units    progress steps
//   set-up, register load          1        1
//   reading the PED files          k        1 per file
//   extraction (not NotEBCheck)    k        1 per file
//   lookup, crosses, report        k        3 per file
//   finish, index, register store  1        1 (none with NotEBCheck)
//
// Every stage goes over all files before the next begins, so the lookup of every file sees
// what the extraction of every file of the run added. A file that fails is recorded and
// skips its later units; the run goes on with the others.
//
// The reading and the work of the analysis stage are done by several workers (Jobs), each
// with a HorseStages of its own (stages/horse_stages.h), a few files ahead of the unit the
// run is at. Extraction keeps its order on the run's own thread: each horse is extracted
// from its names when its reading unit takes them, while the workers read the later files,
// and the extraction stage's units only show it. A unit shows, records and
// puts in place what its file's worker made, so that a run writes and shows the same bytes in
// the same order on any number of workers, and a cancel leaves what a run on one worker
// leaves. Of each horse the run keeps its names from its reading to its analysis, and hands
// its row to the index (index/run_index.h) once its report is in place.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "app/batch/mating_plan.h"
#include "app/batch/run_host.h"
#include "app/messages/messages.h"
#include "report/run_options.h"

struct BatchSettings {
  // Folder texts: empty for the current folder, else ending with "/". A PED file's path is
  // Source followed by the entry text, a report's Destination followed by its name.
  std::string Source;
  std::string Destination;
  // The folder the program started in, ending with "/"; the current folder is set back to it.
  std::string StartFolder;
  // The register file; empty for StartFolder followed by "EqualData.dat".
  std::string RegisterFile;
  // Read by the run and the report writers. Must outlive the run.
  const RunOptions* Options = nullptr;
  // index.html and index.csv beside the reports, at the finish of a run not cancelled.
  bool WriteIndex = true;
  // The language of the status texts.
  Messages Texts = Messages(Language::Japanese);
  // Paths the front end was given that name no PED file: failures of the run before its
  // first file, listed in the outcome and the index.
  std::vector<FileFailure> PathFailures = {};
  // A run of matings: every file is the other parent of a foal of the fixed parent, which is
  // read before any mating. A fixed parent that cannot be read or names no horse fails the
  // run before any mating.
  std::optional<MatingSettings> Matings = std::nullopt;
  // The breeder's notebook (UTF-8 path); empty for none. A notebook that cannot be read, or
  // a line of it, refuses the run before any work.
  std::string NotesFile = {};
  // The workers that read the files and analyse and write the horses; 0 for one per core
  // the process may use (UsableCores()).
  int Jobs = 0;
  // Destination is made, with the folders above it, once the run is allowed: a refused run
  // leaves no folder behind.
  bool MakeDestination = false;
};

// Runs the whole batch and returns its outcome, which it also hands to host.EndRun. `cancel`
// may be set at any time, from another thread or a signal handler too; it is looked at
// before every unit of work. A cancelled run releases everything and stores nothing: the
// reports written so far stay, the register file stays as it was.
RunOutcome RunBatch(const BatchSettings& settings, RunHost& host, const std::atomic<bool>& cancel);
