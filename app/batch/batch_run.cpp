#include "app/batch/batch_run.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/ped_check.h"
#include "app/batch/damaged_register.h"
#include "app/batch/index/batch_index.h"
#include "app/batch/outcome_text.h"
#include "app/batch/ped_file_name.h"
#include "app/batch/register_lock.h"
#include "app/batch/run_state.h"
#include "platform/codepage.h"
#include "platform/file_error.h"
#include "platform/replace_file.h"
#include "platform/visible_text.h"
#include "register/equal_blood.h"

namespace {

constexpr int kAnalyzeSteps = 3;

// The reason alone when the error is about the failure's own file, which is named beside it;
// an error about another file keeps that file's path.
std::string CauseText(const std::exception& error, const std::string& file) {
  const auto* fileError = dynamic_cast<const FileError*>(&error);
  if (fileError != nullptr && fileError->Path() == file) return fileError->Reason();
  return error.what();
}

FailureKind KindOf(const std::exception& error) {
  const auto* fileError = dynamic_cast<const FileError*>(&error);
  return fileError != nullptr ? KindOfFileError(*fileError) : FailureKind::Other;
}

FailureKind KindOf(PedRefusal refusal) {
  switch (refusal) {
    case PedRefusal::EmptyFile:
      return FailureKind::EmptyFile;
    case PedRefusal::NulBytes:
      return FailureKind::NulBytes;
    case PedRefusal::NotText:
      return FailureKind::NotText;
    default:
      return FailureKind::NoHorse;
  }
}

class BatchRun {
 public:
  BatchRun(const BatchSettings& settings, RunHost& host, const std::atomic<bool>& cancel);
  RunOutcome Run();

 private:
  struct RunFile {
    std::string Entry;
    std::unique_ptr<CorvaneAnalyze> Analysis;
    bool Failed = false;
    std::string Failure;      // its failure's sentence, for the index
    std::string OtherParent;  // of a mating: the name of the file's horse, once read
  };
  // A path that gave no file, as the index shows it.
  struct PathRow {
    std::string Name;
    std::string Failure;
  };

  bool Unit(RunStage stage, void (BatchRun::*work)());
  bool FileStage(RunStage stage, void (BatchRun::*work)(RunFile&));
  RunOutcome Cancel();
  RunOutcome Abandon();

  void SetUp();
  void ReadUnit(RunFile& file);
  void ExtractUnit(RunFile& file);
  void AnalyzeUnit(RunFile& file);
  void WritePage(const CorvaneAnalyze& analysis, const std::string& path);
  void Finish();
  void WriteIndex();

  bool LockRegisterForTheRun();
  void TakeSelection();
  bool ReadFixedParent();
  std::optional<FileFailure> ReadParent(const std::string& path, CorvaneAnalyze& parent);
  void ReadMating(RunFile& file, const std::string& path);
  void LoadRegister();
  void StoreRegister();
  bool KeepDamagedRegisterAside();
  void ShowStatus(const std::string& utf8);
  void Fail(RunStep step, const std::string& file, const std::exception& error);
  void FailFile(RunFile& file, RunStep step, const std::string& path, const std::exception& error);
  void FailFile(RunFile& file, FileFailure failure);
  void RefuseFile(RunFile& file, const std::string& path, FailureKind kind);
  void Release();
  RunOutcome End(int value);

  int FileCount() const { return static_cast<int>(files_.size()); }
  bool Extracting() const { return settings_.Options->NotEBCheck == 0; }
  std::string ReportFileOf(const RunFile& file) const;
  std::string ReportPath(const RunFile& file) const;
  std::string_view Translate(std::string_view english) const {
    return settings_.Texts.Translate(english);
  }

  BatchSettings settings_;
  RunHost& host_;
  const std::atomic<bool>& cancel_;
  std::vector<RunFile> files_;
  // From the start of the run to its end; the worker's names are of the run's pool.
  std::unique_ptr<RunState> state_;
  std::unique_ptr<WorkerState> worker_;
  std::vector<PathRow> pathRows_;
  std::unique_ptr<CorvaneAnalyze> fixedParent_;  // of a run of matings, once read
  std::unique_ptr<FileLock> registerLock_;       // held while a run extends the register
  bool registerNeedsKeeping_ = false;            // the file holds what the loaded register lacks
  RunOutcome outcome_;
};

BatchRun::BatchRun(const BatchSettings& settings, RunHost& host, const std::atomic<bool>& cancel)
    : settings_(settings), host_(host), cancel_(cancel) {
  if (settings_.RegisterFile.empty()) {
    settings_.RegisterFile = settings_.StartFolder + "EqualData.dat";
  }
}

RunOutcome BatchRun::Run() {
  if (Extracting() && !LockRegisterForTheRun()) return End(RunOutcome::Refused);
  state_ = std::make_unique<RunState>(*settings_.Options);
  worker_ = std::make_unique<WorkerState>(*state_);
  if (!Unit(RunStage::SetUp, &BatchRun::SetUp)) return Cancel();
  if (settings_.Matings && !fixedParent_) return Abandon();
  if (!FileStage(RunStage::Read, &BatchRun::ReadUnit)) return Cancel();
  if (Extracting() && !FileStage(RunStage::Extract, &BatchRun::ExtractUnit)) return Cancel();
  if (!FileStage(RunStage::Analyze, &BatchRun::AnalyzeUnit)) return Cancel();
  if (!Unit(RunStage::Finish, &BatchRun::Finish)) return Cancel();
  return End(outcome_.Failures.empty() ? RunOutcome::Completed : RunOutcome::Failed);
}

// False, without doing the work, when the run has been cancelled.
bool BatchRun::Unit(RunStage stage, void (BatchRun::*work)()) {
  if (cancel_.load()) return false;
  RunUnit unit{stage, -1, FileCount(), nullptr};
  host_.UnitBegins(unit);
  (this->*work)();
  host_.UnitEnds(unit);
  return true;
}

// One unit per file, in run order; false as soon as the run has been cancelled.
bool BatchRun::FileStage(RunStage stage, void (BatchRun::*work)(RunFile&)) {
  for (int i = 0; i < FileCount(); ++i) {
    if (cancel_.load()) return false;
    RunUnit unit{stage, i, FileCount(), files_[i].Analysis.get()};
    host_.UnitBegins(unit);
    (this->*work)(files_[i]);
    host_.UnitEnds(unit);
  }
  return true;
}

// Between two units: releases everything, stores nothing, ends the run.
RunOutcome BatchRun::Cancel() {
  Release();
  host_.SetCurrentFolder(settings_.StartFolder);
  return End(RunOutcome::Cancelled);
}

// The fixed parent of a run of matings failed: no mating is made and nothing is stored.
RunOutcome BatchRun::Abandon() {
  Release();
  host_.SetCurrentFolder(settings_.StartFolder);
  return End(RunOutcome::Failed);
}

void BatchRun::SetUp() {
  TakeSelection();
  // What a killed run left half-written beside its reports.
  RemoveStaleTemporaries(settings_.Destination);
  int count = FileCount();
  outcome_.Horses = count;
  for (const FileFailure& failure : settings_.PathFailures) {
    outcome_.Failures.push_back(failure);
    pathRows_.push_back({std::string(FileNamePart(failure.File)),
                         FailureSentence(failure, Messages(Language::Japanese))});
  }
  host_.SetProgressRange(Extracting() ? 5 * count + 2 : 4 * count + 1);
  if (settings_.Matings && !ReadFixedParent()) return;
  ShowStatus(std::string(Translate("Reading the register of equal-blood horses\n")));
  LoadRegister();
  host_.StepProgress();
}

// Held until the run ends, so that no other run extends the register meanwhile and one run's
// pairs are not lost to the other's store. A refused run does nothing at all.
bool BatchRun::LockRegisterForTheRun() {
  RunRefusal& refusal = outcome_.Refusal;
  refusal.RegisterFile = settings_.RegisterFile;
  try {
    registerLock_ = LockRegister(settings_.RegisterFile, refusal.HolderPid);
  } catch (const FileError& error) {
    refusal.LockFile = RegisterLockFile(settings_.RegisterFile);
    refusal.Cause = CauseText(error, refusal.LockFile);
    refusal.Kind = KindOf(error);
    return false;
  }
  refusal.InUse = registerLock_ == nullptr;
  if (!registerLock_) return false;
  // The register's own temporary files that a killed store left, now that no store runs.
  RemoveStaleTemporariesOf(settings_.RegisterFile);
  return true;
}

void BatchRun::TakeSelection() {
  int count = host_.SelectedCount();
  for (int i = host_.NextSelected(-1); i >= 0 && FileCount() < count; i = host_.NextSelected(i)) {
    files_.push_back({host_.EntryText(i), std::make_unique<CorvaneAnalyze>(), false, {}, {}});
  }
  std::stable_sort(files_.begin(), files_.end(), [](const RunFile& a, const RunFile& b) {
    return PedFileNameLess(a.Entry, b.Entry);
  });
}

void BatchRun::LoadRegister() {
  const std::string& path = settings_.RegisterFile;
  try {
    LoadEqualBloodFile(state_->Register, path);  // without a register yet, the run starts empty
  } catch (const std::exception& error) {
    // The run goes on with what was read before the damage; the file is kept aside before
    // a new register replaces it.
    registerNeedsKeeping_ = true;
    Fail(RunStep::LoadRegister, path, error);
  }
}

// Read once, before any mating, so that its failure is named once.
bool BatchRun::ReadFixedParent() {
  const std::string& path = settings_.Matings->FixedParent;
  ShowStatus(FillIn(Translate("Reading the PED files\nReading \"%1\""), {VisibleText(path)}));
  auto parent = std::make_unique<CorvaneAnalyze>();
  if (std::optional<FileFailure> failure = ReadParent(path, *parent)) {
    outcome_.Failures.push_back(std::move(*failure));
    return false;
  }
  fixedParent_ = std::move(parent);
  return true;
}

// A parent's file is read as any PED file is, and must name its horse.
std::optional<FileFailure> BatchRun::ReadParent(const std::string& path, CorvaneAnalyze& parent) {
  try {
    PedRefusal refusal = LoadCheckedPedFile(parent, path, worker_->Reader);
    if (refusal != PedRefusal::None)
      return FileFailure{RunStep::RefusePed, path, {}, KindOf(refusal)};
  } catch (const std::exception& error) {
    return FileFailure{RunStep::ReadPed, path, CauseText(error, path), KindOf(error)};
  }
  if (!NamesAHorse(parent)) {
    return FileFailure{RunStep::PlanMating, path, {}, FailureKind::UnnamedHorse};
  }
  return std::nullopt;
}

void BatchRun::ReadUnit(RunFile& file) {
  ShowStatus(FillIn(Translate("Reading the PED files\nReading \"%1\""), {VisibleText(file.Entry)}));
  std::string path = settings_.Source + file.Entry;
  if (settings_.Matings) {
    ReadMating(file, path);
  } else {
    try {
      PedRefusal refusal = LoadCheckedPedFile(*file.Analysis, path, worker_->Reader);
      if (refusal != PedRefusal::None) RefuseFile(file, path, KindOf(refusal));
    } catch (const std::exception& error) {
      FailFile(file, RunStep::ReadPed, path, error);
    }
  }
  host_.StepProgress();
}

// The other parent is held only while its foal is made.
void BatchRun::ReadMating(RunFile& file, const std::string& path) {
  auto other = std::make_unique<CorvaneAnalyze>();
  if (std::optional<FileFailure> failure = ReadParent(path, *other)) {
    FailFile(file, std::move(*failure));
    return;
  }
  file.OtherParent = other->GetHorseName();
  PlanFoal(*settings_.Matings, *fixedParent_, *other, *file.Analysis, state_->Names);
}

void BatchRun::ExtractUnit(RunFile& file) {
  if (!file.Failed) {
    ShowStatus(FillIn(Translate("Extracting the equal-blood horses of every horse\n from %1"),
                      {VisibleText(SjisToUtf8(file.Analysis->GetHorseName()))}));
    state_->Register.ExtractEqualBlood(*file.Analysis, worker_->Lookup);
  }
  host_.StepProgress();
}

void BatchRun::AnalyzeUnit(RunFile& file) {
  int steps = 0;
  if (!file.Failed) {
    std::string path = ReportPath(file);
    try {
      std::string status = FillIn(Translate("%1\nLooking up equal-blood horses"),
                                  {VisibleText(SjisToUtf8(file.Analysis->GetHorseName()))});
      ShowStatus(status);
      FindEqualBlood(*file.Analysis, state_->Register, worker_->Lookup);
      host_.StepProgress();
      ++steps;
      ShowStatus(status += Translate(" → analysing the crosses"));
      file.Analysis->AnalyzeCrosses(worker_->Crosses);
      host_.StepProgress();
      ++steps;
      ShowStatus(status += Translate(" → writing the HTML file"));
      WritePage(*file.Analysis, path);
      ++outcome_.Reports;
    } catch (const std::exception& error) {
      // Only the writers touch a file; the lookup and the analysis raise nothing of their own.
      FailFile(file, RunStep::WriteReport, path, error);
    }
  }
  // A failed or skipped unit still moves the bar, so that it ends at its maximum.
  for (; steps < kAnalyzeSteps; ++steps) host_.StepProgress();
}

void BatchRun::WritePage(const CorvaneAnalyze& analysis, const std::string& path) {
  std::string& page = worker_->Page;
  page.clear();
  if (settings_.Options->UseDHTML != 0) {
    ComposeScriptReport(page, analysis, *settings_.Options, worker_->Pages);
  } else {
    ComposeHtmlReport(page, analysis, *settings_.Options, worker_->Pages);
  }
  WriteReportFile(path, page);
}

void BatchRun::Finish() {
  // Before the current folder changes: an empty destination is the reports' folder.
  if (settings_.WriteIndex) WriteIndex();
  if (Extracting()) {
    ShowStatus(std::string(Translate("Writing the register of equal-blood horses\n")));
    host_.SetCurrentFolder(settings_.StartFolder);
    StoreRegister();
    host_.StepProgress();
  }
  Release();
  host_.SetCurrentFolder(settings_.StartFolder);
}

// From the analysis objects, which the run holds until the end: each row is read from its
// object while it is written, so that a long run holds no more than the objects themselves.
void BatchRun::WriteIndex() {
  std::vector<std::string> reportFiles;
  reportFiles.reserve(files_.size());
  for (const RunFile& file : files_) {
    reportFiles.push_back(file.Failed ? std::string() : ReportFileOf(file));
  }
  std::vector<IndexHorse> horses;
  horses.reserve(pathRows_.size() + files_.size());
  for (const PathRow& row : pathRows_) horses.push_back({nullptr, row.Name, {}, row.Failure, {}});
  for (size_t i = 0; i < files_.size(); ++i) {
    const RunFile& file = files_[i];
    std::string_view failure = file.Failed ? std::string_view(file.Failure) : std::string_view();
    horses.push_back(
        {file.Analysis.get(), FileNamePart(file.Entry), reportFiles[i], failure, file.OtherParent});
  }
  try {
    if (settings_.Matings) {
      std::string fixedName = fixedParent_->GetHorseName();
      WriteMatingIndex(settings_.Destination, horses, {fixedName, settings_.Matings->FixedIsSire});
    } else {
      WriteBatchIndex(settings_.Destination, horses);
    }
  } catch (const FileError& error) {
    Fail(RunStep::WriteIndex, error.Path(), error);
  }
}

void BatchRun::StoreRegister() {
  if (registerNeedsKeeping_ && !KeepDamagedRegisterAside()) return;
  const std::string& path = settings_.RegisterFile;
  try {
    StoreEqualBloodFile(state_->Register, path);
  } catch (const std::exception& error) {
    Fail(RunStep::StoreRegister, path, error);
  }
}

// False when the damaged file could not be kept: then the new register is not stored, so
// the old file stays as it was.
bool BatchRun::KeepDamagedRegisterAside() {
  try {
    outcome_.DamagedRegisterKeptAs = KeepDamagedRegister(settings_.RegisterFile);
    return true;
  } catch (const FileError& error) {
    Fail(RunStep::KeepRegister, error.Path(), error);
    return false;
  }
}

void BatchRun::ShowStatus(const std::string& utf8) { host_.SetStatusText(utf8); }

void BatchRun::Fail(RunStep step, const std::string& file, const std::exception& error) {
  outcome_.Failures.push_back({step, file, CauseText(error, file), KindOf(error)});
}

void BatchRun::FailFile(RunFile& file, RunStep step, const std::string& path,
                        const std::exception& error) {
  FailFile(file, {step, path, CauseText(error, path), KindOf(error)});
}

// What was read of a file that is no pedigree is no horse's name: the index shows none.
void BatchRun::RefuseFile(RunFile& file, const std::string& path, FailureKind kind) {
  *file.Analysis = CorvaneAnalyze();
  FailFile(file, {RunStep::RefusePed, path, {}, kind});
}

// The index is in Japanese, as the rest of its page, whatever the front end's language.
void BatchRun::FailFile(RunFile& file, FileFailure failure) {
  file.Failed = true;
  file.Failure = FailureSentence(failure, Messages(Language::Japanese));
  outcome_.Failures.push_back(std::move(failure));
}

// The analysis objects in run order, then the worker's caches, then the register and the
// pool of names; each exactly once.
void BatchRun::Release() {
  for (RunFile& file : files_) file.Analysis.reset();
  files_.clear();
  fixedParent_.reset();  // its names are of the run's pool
  worker_.reset();
  state_.reset();
  registerLock_.reset();
}

RunOutcome BatchRun::End(int value) {
  outcome_.Value = value;
  host_.EndRun(outcome_);
  return outcome_;
}

std::string BatchRun::ReportFileOf(const RunFile& file) const {
  return settings_.Matings ? MatingReportFileName(*settings_.Matings, file.Entry)
                           : ReportFileName(file.Entry);
}

std::string BatchRun::ReportPath(const RunFile& file) const {
  return settings_.Destination + ReportFileOf(file);
}

}  // namespace

RunOutcome RunBatch(const BatchSettings& settings, RunHost& host, const std::atomic<bool>& cancel) {
  return BatchRun(settings, host, cancel).Run();
}
