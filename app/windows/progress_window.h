// The progress window of the Windows program (dialog 130): runs the batch on a thread of its
// own with status text, "n / N" and the horse, a progress bar and a cancel button.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/run_host.h"
#include "app/batch/shown_progress.h"

// The run calls the RunHost functions on its own thread; what they change is gathered
// (ShownProgress) and shown by the window's thread, which a posted message wakes.
class ProgressWindow : public RunHost {
 public:
  ProgressWindow(BatchSettings settings, std::vector<std::string> entries);
  ~ProgressWindow() override;

  // Runs the window modally over `owner` until the run has ended; the run's outcome.
  RunOutcome DoModal(HWND owner);
  // Called with the window once it shows, before the run starts.
  std::function<void(HWND window)> Shown;

  // RunHost, called on the run's thread.
  void SetProgressRange(int maximum) override;
  void StepProgress() override;
  void SetStatusText(const std::string& utf8) override;
  int SelectedCount() const override { return static_cast<int>(entries_.size()); }
  int NextSelected(int afterIndex) const override;
  std::string EntryText(int index) const override { return entries_.at(index); }
  void UnitBegins(const RunUnit& unit) override;
  void EndRun(const RunOutcome& outcome) override;
  void SetCurrentFolder(const std::string& folder) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool OnMessage(UINT message, WPARAM wParam);
  void OnInitDialog();
  void ShowPending();

  BatchSettings settings_;
  std::vector<std::string> entries_;
  std::atomic<bool> cancel_{false};
  std::thread run_;
  HWND window_ = nullptr;
  RunOutcome outcome_;
  // Asks the window's thread, by a posted message, to show what the run changed.
  ShownProgress shown_;
};
