#include "app/batch/run_driver.h"

void SyncRunHost::StartTick(int id, int /*periodMs*/) { activeTick_ = id; }

void SyncRunHost::StopTick(int id) {
  if (activeTick_ == id) activeTick_ = 0;
}

void SyncRunHost::EndRun(const RunOutcome& outcome) {
  ended_ = true;
  activeTick_ = 0;
  outcome_ = outcome;
}

RunOutcome DriveRun(BatchRun& run, SyncRunHost& host, const std::atomic<bool>& cancelRequested) {
  run.OnInitDialog();
  while (!host.Ended()) {
    if (cancelRequested.load()) {
      run.OnCancel();
      break;
    }
    int tick = host.ActiveTick();
    if (tick == 0) {
      // Every unit starts the next tick before it returns; without one the run would never
      // end, so it is ended the only way left.
      run.OnCancel();
      break;
    }
    run.OnTimer(tick);
    host.UnitDone();
  }
  return host.Outcome();
}
