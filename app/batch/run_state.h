// What one batch run holds, in one place. The run state is shared by the run's workers: the
// pool of every name the run met, the register and the options. A worker state is one
// worker's: the caches that make the next horse cheaper than the first, each in the library
// that uses it. Both live exactly as long as the run; a second run starts with nothing of the
// first, and nothing a page shows depends on which worker made it or in which order the
// names came into the pool.
#pragma once

#include "analysis/ancestor_notebook.h"
#include "analysis/cross_analysis.h"
#include "analysis/ped_reader.h"
#include "analysis/pedigree_figures.h"
#include "analysis/pooled_name.h"
#include "register/equal_blood.h"
#include "register/equal_blood_lookup.h"
#include "report/report_writer.h"
#include "report/run_options.h"

struct RunState {
  explicit RunState(const RunOptions& options) : Options(options) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  NamePool Names;  // safe to intern into from several workers
  EqualBlood Register;
  const RunOptions& Options;
  const AncestorNotebook* Notes = nullptr;  // the run's notebook, read-only; null for none
};

// The names a worker keeps are of its run's pool: a worker state never outlives its run.
struct WorkerState {
  explicit WorkerState(RunState& run) : Reader(run.Names), Lookup(run.Names) {}
  WorkerState(const WorkerState&) = delete;
  WorkerState& operator=(const WorkerState&) = delete;

  PedReader Reader;            // the lines of PED files taken apart last
  RegisterLookup Lookup;       // the register's answers while it is unchanged, the scan's tables
  CrossWorkspace Crosses;      // the cross analysis's tables
  ReportWorkspace Pages;       // the texts of the cells and names, the table plans
  FigureWorkspace FigureWork;  // the graph of a pedigree's horses
  PedigreeFigures Figures;     // of the horse at hand
  std::string Page;            // the page being composed, reused horse after horse
};
