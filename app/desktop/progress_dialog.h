// The progress window: carries a batch run tick by tick with status text, progress bar and
// a cancel button, and hands back the run's outcome.
#pragma once

#include <QDialog>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "app/batch/run_host.h"

class CMainDialog;
class QLabel;
class QProgressBar;
class QTimer;

class CProgressDialog : public QDialog, public RunHost {
  Q_OBJECT

 public:
  // The run reads the main window's selection, folders and options, which stay fixed while
  // this modal window is open. `startFolder` ends with "/".
  CProgressDialog(const CMainDialog& mainWindow, std::string startFolder);
  ~CProgressDialog() override;

  // Valid once the window has closed; a window that never ran reports a failure.
  const RunOutcome& Outcome() const { return outcome_; }
  const BatchRun& Run() const { return *run_; }

  void OnInitDialog();
  void OnTimer(int id);
  void OnCancel();

  // RunHost
  void StartTick(int id, int periodMs) override;
  void StopTick(int id) override;
  void SetProgressRange(int maximum) override;
  void StepProgress() override;
  void SetStatusText(const std::string& utf8) override;
  int SelectedCount() const override;
  int NextSelected(int afterIndex) const override;
  std::string EntryText(int index) const override;
  void EndRun(const RunOutcome& outcome) override;
  void SetCurrentFolder(const std::string& folder) override;

 signals:
  // After every tick the run handled: lets a watcher act between two ticks.
  void TickHandled(int id);

 protected:
  void reject() override { OnCancel(); }
  void showEvent(QShowEvent* event) override;

 private:
  void CloseIfEnded();

  const CMainDialog& mainWindow_;
  // The main window is disabled during the run, so its selection is taken once.
  std::vector<int> selectedRows_;
  std::unique_ptr<BatchRun> run_;
  std::map<int, QTimer*> ticks_;
  QLabel* status_ = nullptr;
  QProgressBar* progress_ = nullptr;
  RunOutcome outcome_;
  bool initialised_ = false;
  bool inTick_ = false;
  bool cancelPending_ = false;
  bool ended_ = false;
};
