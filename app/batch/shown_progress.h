// What a run's calls ask a window's progress controls to show, gathered between two showings.
// A run makes a dozen such calls a horse, far more than a window can show, and makes them on
// its own thread, while only the window's thread may touch the controls: the calls change a
// pending state under a lock, the window is asked once to show it, and when it shows, it takes
// the whole state at once.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/batch/run_host.h"

class ShownProgress {
 public:
  // What has changed since the last showing; a field without a value is left as it shows.
  struct Changes {
    std::optional<int> Maximum;  // a new range, its position at 0
    int Steps = 0;               // steps forward from there, or from the shown position
    std::optional<std::string> Status;
    std::optional<std::string> Count;  // "n / N"
  };

  // `askToBeShown` is called on the thread of a change that finds nothing asked for since
  // the last Take, outside the lock; it must only ask the window's thread to call Take later.
  explicit ShownProgress(std::function<void()> askToBeShown);

  // The RunHost calls of the progress bar and the status text.
  void SetRange(int maximum);
  void Step();
  void SetStatus(const std::string& utf8);
  // "n / N" while a stage goes through the files; the file or the horse is named once, by the
  // status above it. The set-up and the finish leave the count as it is.
  void UnitBegins(const RunUnit& unit);

  // Everything changed since the last Take, on the window's thread; the next change asks
  // again to be shown.
  Changes Take();

 private:
  template <typename Change>
  void Gather(const Change& change);

  std::function<void()> askToBeShown_;
  std::mutex lock_;
  Changes pending_;     // under lock_
  bool asked_ = false;  // under lock_: a showing is on its way
};
