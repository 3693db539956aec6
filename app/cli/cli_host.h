// The command line's side of a run: the files from its arguments and the progress on
// standard error, redrawn in place on a terminal; otherwise (a pipe, a log file) a line for
// each stage of the register and, for a stage that goes through the files, one at its first
// file and at every tenth of it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/batch/run_host.h"
#include "app/messages/messages.h"

enum class ProgressStyle { Terminal, Lines, None };

class CliRunHost : public RunHost {
 public:
  CliRunHost(std::vector<std::string> files, ProgressStyle style, std::FILE* out,
             const Messages& messages);

  void SetProgressRange(int maximum) override;
  void StepProgress() override;
  void SetStatusText(const std::string& utf8) override;
  int SelectedCount() const override { return static_cast<int>(files_.size()); }
  int NextSelected(int afterIndex) const override;
  std::string EntryText(int index) const override { return files_.at(index); }
  void UnitBegins(const RunUnit& unit) override;
  void UnitEnds(const RunUnit& unit) override;
  void EndRun(const RunOutcome& outcome) override;
  void SetCurrentFolder(const std::string& folder) override;

 private:
  void ShowPendingStatus();
  std::string StageName(RunStage stage) const;
  void Redraw();
  int BarFilled() const;

  std::vector<std::string> files_;
  ProgressStyle style_;
  std::FILE* out_;
  Messages messages_;
  int stageFile_ = -1;  // the file of a file stage's unit, else -1
  int stageFiles_ = 0;
  std::string fileCount_;  // "3/5" while a file stage goes through the files, else empty
  std::string status_;
  std::string statusCount_;  // the file count when the status was set
  bool statusShown_ = true;  // the last status has been written as a line
  bool lineOpen_ = false;    // the terminal's cursor stands on the progress line
  int maximum_ = 0;
  int position_ = 0;
};
