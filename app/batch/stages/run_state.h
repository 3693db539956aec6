// What one batch run holds, in one place, shared by the run's workers: the pool of every name
// the run met, the register and the options. A worker's own caches are its HorseStages
// (horse_stages.h). Both live exactly as long as the run; a second run starts with nothing of
// the first, and nothing a page shows depends on which worker made it or in which order the
// names came into the pool.
#pragma once

#include "analysis/ancestor_notebook.h"
#include "analysis/pooled_name.h"
#include "register/equal_blood.h"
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
