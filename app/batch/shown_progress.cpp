/*
 * Merges a run's progress calls into one pending state, which Take swaps for an empty one under
 * the same mutex.
 */
#include "app/batch/shown_progress.h"

#include <utility>

ShownProgress::ShownProgress(std::function<void()> askToBeShown)
    : askToBeShown_(std::move(askToBeShown)) {}

template <typename Change>
void ShownProgress::Gather(const Change& change) {
  bool ask = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    change(pending_);
    ask = !std::exchange(asked_, true);
  }
  // Called with the lock released, because a callback that reached Take on this thread would lock
  // the mutex a second time.
  if (ask) askToBeShown_();
}

void ShownProgress::SetRange(int maximum) {
  Gather([maximum](Changes& shown) {
    shown.Maximum = maximum;
    shown.Steps = 0;
  });
}

void ShownProgress::Step() {
  Gather([](Changes& shown) { ++shown.Steps; });
}

void ShownProgress::SetStatus(const std::string& utf8) {
  Gather([&utf8](Changes& shown) { shown.Status = utf8; });
}

void ShownProgress::UnitBegins(const RunUnit& unit) {
  if (unit.File < 0) return;
  std::string count = std::to_string(unit.File + 1) + " / " + std::to_string(unit.FileCount);
  Gather([&count](Changes& shown) { shown.Count = std::move(count); });
}

ShownProgress::Changes ShownProgress::Take() {
  std::lock_guard<std::mutex> lock(lock_);
  // Reset together with the swap: a change lands either in what is taken or after it, and then
  // asks again.
  asked_ = false;
  return std::exchange(pending_, Changes());
}
