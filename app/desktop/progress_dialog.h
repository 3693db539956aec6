// The progress window: runs a batch on a thread of its own with status text, progress bar and
// a cancel button, and hands back the run's outcome.
#pragma once

#include <QDialog>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/run_host.h"
#include "app/batch/shown_progress.h"

class CMainDialog;
class QLabel;
class QProgressBar;

// The run calls the RunHost functions on its own thread; what those that touch the controls
// change is gathered (ShownProgress) and shown by the window's event loop a moment later.
class CProgressDialog : public QDialog, public RunHost {
  Q_OBJECT

 public:
  // The run reads the main window's folders and options, which stay fixed while this modal
  // window is open; its selection is taken here. `startFolder` ends with "/".
  CProgressDialog(const CMainDialog& mainWindow, std::string startFolder);
  // A run of matings with the main window's output folder and options: each of `entries`, a
  // PED file in the folder `source`, is the other parent of a foal of the fixed parent.
  CProgressDialog(const CMainDialog& mainWindow, std::string startFolder, MatingSettings matings,
                  std::string source, std::vector<std::string> entries);
  // Cancels a run that is still going and waits for it.
  ~CProgressDialog() override;

  // Valid once the window has closed; a window that never ran reports a failure.
  const RunOutcome& Outcome() const { return outcome_; }

  void OnInitDialog();
  // Asks the run to stop before its next unit of work.
  void OnCancel();

  // RunHost, called on the run's thread.
  void SetProgressRange(int maximum) override;
  void StepProgress() override;
  void SetStatusText(const std::string& utf8) override;
  int SelectedCount() const override;
  int NextSelected(int afterIndex) const override;
  std::string EntryText(int index) const override;
  void UnitBegins(const RunUnit& unit) override;
  void UnitEnds(const RunUnit& unit) override;
  void EndRun(const RunOutcome& outcome) override;
  void SetCurrentFolder(const std::string& folder) override;

  // The controls as the run's calls set them: for a window shown without a run.
  void ShowProgressRange(int maximum);
  void ShowStep();
  void ShowStatus(const std::string& utf8);
  void ShowCount(const std::string& count);
  // Shows at once what the run has asked for and the controls do not show yet, for a
  // watcher that looks at them between two units.
  void ShowPendingChanges();

 signals:
  // Emitted on the run's thread after every unit of work. A watcher connected with
  // Qt::BlockingQueuedConnection acts in the window's thread between two units.
  void UnitHandled(RunStage stage, int file);

 protected:
  void reject() override { OnCancel(); }
  void showEvent(QShowEvent* event) override;

 private:
  CProgressDialog(BatchSettings settings, std::vector<std::string> entries);
  void AskToBeShown();
  void ShowPending();
  void RunFinished();
  void JoinRun();

  BatchSettings settings_;
  // The main window is disabled during the run, so its selection is taken once.
  std::vector<std::string> entries_;
  std::atomic<bool> cancel_{false};
  std::thread run_;
  QLabel* status_ = nullptr;
  QLabel* count_ = nullptr;
  QProgressBar* progress_ = nullptr;
  RunOutcome outcome_;
  bool initialised_ = false;
  ShownProgress shown_{[this] { AskToBeShown(); }};
};
