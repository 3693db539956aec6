// Runs a batch without a window: the active tick is called at once, again and again, until
// the run ends; a cancel request is answered between two calls.
#pragma once

#include <atomic>

#include "app/batch/batch_run.h"
#include "app/batch/run_host.h"

// A host whose ticks are not timed. The front end adds the progress, the status text, the
// selection and the current folder.
class SyncRunHost : public RunHost {
 public:
  void StartTick(int id, int periodMs) override;
  void StopTick(int id) override;
  void EndRun(const RunOutcome& outcome) override;

  // Called after every unit of work, for front ends that show one line per unit.
  virtual void UnitDone() {}

  int ActiveTick() const { return activeTick_; }
  bool Ended() const { return ended_; }
  const RunOutcome& Outcome() const { return outcome_; }

 private:
  int activeTick_ = 0;
  bool ended_ = false;
  RunOutcome outcome_;
};

// Starts the run and drives it to its end. `cancelRequested` may be set at any time, from a
// signal handler too; it is looked at before every tick.
RunOutcome DriveRun(BatchRun& run, SyncRunHost& host, const std::atomic<bool>& cancelRequested);
