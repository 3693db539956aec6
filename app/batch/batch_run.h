// The batch run: turns the selected PED files into reports, one unit of work per tick, and
// keeps the equal-blood register up to date on the way.
//
//   tick  period  stage                         units    progress steps
//   1     100 ms  set-up, register load         1        1
//   2      10 ms  reading the PED files         k        1 per file
//   3     100 ms  extraction (not NotEBCheck)   k        1 per file
//   4     100 ms  lookup, crosses, report       k        3 per file
//   5     100 ms  finish, index, register store 1        1 (none with NotEBCheck)
//
// Every stage goes over all files before the next begins, so the lookup of every file sees
// what the extraction of every file of the run added. A file that fails is recorded and
// skips its later units; the run goes on with the others.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "app/batch/run_host.h"

class EqualBlood;

struct BatchSettings {
  // Folder texts: empty for the current folder, else ending with "/". A PED file's path is
  // Source followed by the entry text, a report's Destination followed by its name.
  std::string Source;
  std::string Destination;
  // The folder the program started in, ending with "/"; the current folder is set back to it.
  std::string StartFolder;
  // The register file; empty for StartFolder followed by "EqualData.dat".
  std::string RegisterFile;
  // Read by the run and, through every analysis object, by the report writers. Must outlive
  // the run.
  const RunOptions* Options = nullptr;
  // index.html and index.csv beside the reports, at the finish of a run not cancelled.
  bool WriteIndex = true;
};

class BatchRun {
 public:
  static constexpr int kSetupTick = 1;
  static constexpr int kReadTick = 2;
  static constexpr int kExtractTick = 3;
  static constexpr int kAnalyzeTick = 4;
  static constexpr int kFinishTick = 5;

  BatchRun(RunHost& host, BatchSettings settings);
  ~BatchRun();
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // Creates the register and starts tick 1.
  void OnInitDialog();
  // One unit of the stage that `id` drives. False for an id that is not one of this run's
  // ticks, which the host then handles as it would without the run.
  bool OnTimer(int id);
  // The cancel command, between two ticks: releases everything, stores nothing, ends the run.
  void OnCancel();

  // For a front end that shows more than the status text.
  int ActiveTick() const { return activeTick_; }  // 0 before the start and after the end
  int CurrentIndex() const { return index_; }     // the file of the current stage
  int FileCount() const { return static_cast<int>(files_.size()); }
  bool Ended() const { return ended_; }
  // The analysis objects in run order, until they are released at the end.
  const CorvaneAnalyze* Analysis(int i) const { return files_.at(i).Analysis.get(); }
  const std::string& EntryText(int i) const { return files_.at(i).Entry; }

 private:
  struct RunFile {
    std::string Entry;
    std::unique_ptr<CorvaneAnalyze> Analysis;
    bool Failed = false;
    std::string Failure;  // its failure's sentence, for the index
  };

  void SetUp();
  void ReadUnit(RunFile& file);
  void ExtractUnit(RunFile& file);
  void AnalyzeUnit(RunFile& file);
  void Finish();
  void WriteIndex();

  void TakeSelection();
  void LoadRegister();
  void StoreRegister();
  bool KeepDamagedRegisterAside();
  void ForEachFileUnit(int nextTick, void (BatchRun::*unit)(RunFile&));
  void ChangeTick(int nextTick);
  void ShowStatus(const std::string& utf8);
  void Fail(RunStep step, const std::string& file, const std::exception& error);
  void FailFile(RunFile& file, RunStep step, const std::string& path, const std::exception& error);
  void Release();
  void End(int value);

  bool Extracting() const { return settings_.Options->NotEBCheck == 0; }
  std::string ReportPath(const RunFile& file) const;

  RunHost& host_;
  BatchSettings settings_;
  std::vector<RunFile> files_;
  std::unique_ptr<EqualBlood> register_;
  int activeTick_ = 0;
  int index_ = 0;
  bool registerNeedsKeeping_ = false;  // the file holds what the loaded register lacks
  bool ended_ = false;
  RunOutcome outcome_;
};
