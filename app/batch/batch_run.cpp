#include "app/batch/batch_run.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/ped_check.h"
#include "analysis/pedigree_names.h"
#include "app/batch/damaged_register.h"
#include "app/batch/default_register.h"
#include "app/batch/file_failure.h"
#include "app/batch/in_order_work.h"
#include "app/batch/index/batch_index.h"
#include "app/batch/index/run_index.h"
#include "app/batch/outcome_text.h"
#include "app/batch/ped_file_name.h"
#include "app/batch/register_lock.h"
#include "app/batch/spare_pool.h"
#include "app/batch/stages/horse_stages.h"
#include "app/batch/stages/run_state.h"
#include "platform/file_error.h"
#include "platform/file_name_text.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "platform/usable_cores.h"
#include "register/equal_blood.h"
#include "report/page_composing.h"

namespace {

constexpr int kAnalyzeSteps = 3;

// Makes `folder` with the folders above it; the failure when it cannot be made. `made`
// receives the folders that were missing, the deepest first.
std::optional<FileError> MakeFolders(const std::string& folder, std::vector<std::string>& made) {
  namespace fs = std::filesystem;
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  for (fs::path missing = fs::absolute(PathOf(folder), error).lexically_normal();
       !error && missing.has_relative_path() && !fs::exists(missing, error);
       missing = missing.parent_path()) {
    if (!missing.filename().empty()) made.push_back(PathText(missing));
  }
  fs::create_directories(PathOf(folder), error);
  if (!error && !fs::is_directory(PathOf(folder), error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (!error) return std::nullopt;
  made.clear();
  return FileError::FromErrno(error.value(), folder);
}

// Each worker holds up to four reports written ahead and open, the one it writes and the PED
// file it reads; the rest of the run a few files more. So many workers, and no more, find
// every file they open.
int WorkersTheFilesAllow() {
  constexpr int kFilesAWorker = 6;
  constexpr int kFilesOfTheRun = 24;
  return std::max(1, (OpenFileLimit() - kFilesOfTheRun) / kFilesAWorker);
}

// A file read by a worker: its names, or why it is no pedigree, or why it could not be read;
// and what the run's thread shows of it and extracts from it in run order.
struct ReadResult {
  std::string Status;  // the unit's status text
  std::unique_ptr<PedigreeNames> Names;
  // When the run extracts: what the extraction needs of the horse, and its name as the
  // status text of its extraction shows it.
  std::unique_ptr<ExtractionInput> Extraction;
  std::string ShownName;
  PedRefusal Refusal = PedRefusal::None;
  std::optional<FileError> Failure;
  std::optional<FileFailure> MatingFailure;  // a mating's other parent that fails
  std::string OtherParent;                   // of a mating: the name of the file's horse
};

// A horse analysed, and its report written beside its place, by a worker. The report is put
// in place by the unit that shows it; one that never is, is removed.
struct AnalyzeResult {
  std::unique_ptr<CorvaneAnalyze> Horse;  // null for a file that failed before
  // The status texts of the unit, one a step: the lookup, the crosses, the writing.
  std::array<std::string, kAnalyzeSteps> Statuses;
  std::string ReportPath;  // where the report goes
  std::optional<PendingReplacement> Report;
  std::optional<FileError> Failure;
  std::unique_ptr<MadeIndexRow> IndexRow;  // when the run makes an index
};

class BatchRun {
 public:
  BatchRun(const BatchSettings& settings, RunHost& host, const std::atomic<bool>& cancel);
  RunOutcome Run();

 private:
  struct RunFile {
    std::string Entry;
    // From its reading to its analysis: all that the analysis needs of the horse.
    std::unique_ptr<PedigreeNames> Names;
    bool Failed = false;
    std::string Failure;      // its failure's sentence, for the index
    std::string OtherParent;  // of a mating: the name of the file's horse, once read
    std::string ShownName;    // from its reading until its extraction's unit has shown it
  };

  bool Unit(RunStage stage, void (BatchRun::*work)());
  template <typename Made>
  bool FileStage(RunStage stage, Made (BatchRun::*make)(int, HorseStages&) const,
                 void (BatchRun::*unit)(RunFile&, Made&));
  bool ExtractStage();
  RunOutcome Cancel();
  RunOutcome Abandon();

  void SetUp();
  void ReadUnit(RunFile& file, ReadResult& read);
  void ExtractUnit(RunFile& file);
  void AnalyzeUnit(RunFile& file, AnalyzeResult& analysed);
  void Finish();
  void MakeIndex();
  void WriteIndex();

  bool LoadNotes();
  bool LockRegisterForTheRun();
  bool MakeDestination();
  void RemoveMadeFolders();
  void TakeSelection();
  bool ReadFixedParent();
  // The horse the host may look at during a unit, and what goes back to the spares after it.
  static const CorvaneAnalyze* Shown(const ReadResult&) { return nullptr; }
  const CorvaneAnalyze* Shown(const AnalyzeResult& analysed) const {
    return analysed.Horse ? analysed.Horse.get() : noHorse_.get();
  }
  void GiveBack(ReadResult& read) {
    if (read.Extraction) spareExtractions_.GiveBack(std::move(read.Extraction));
  }
  void GiveBack(AnalyzeResult& analysed) {
    if (analysed.Horse) spareHorses_.GiveBack(std::move(analysed.Horse));
  }
  void NoteWorkers(int started) {
    outcome_.WorkersStarted = std::min(outcome_.WorkersStarted, started);
  }
  // A worker's stages, made by the worker itself when it first needs them, so that the run's
  // thread does not make them one after the other before any work begins.
  HorseStages& StagesOf(int worker) {
    std::unique_ptr<HorseStages>& stages = workers_[worker];
    if (!stages) stages = std::make_unique<HorseStages>(*state_);
    return *stages;
  }
  ReadResult ReadFile(int i, HorseStages& stages) const;
  AnalyzeResult AnalyzeFile(int i, HorseStages& stages) const;
  void AddIndexRow(const RunFile& file, AnalyzeResult& analysed);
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
  std::string_view Translate(std::string_view english) const {
    return settings_.Texts.Translate(english);
  }

  BatchSettings settings_;
  RunHost& host_;
  const std::atomic<bool>& cancel_;
  std::vector<RunFile> files_;
  // From the start of the run to its end; the worker's names are of the run's pool.
  std::optional<AncestorNotebook> notes_;  // the run's notebook, read before any work
  std::unique_ptr<RunState> state_;
  std::unique_ptr<HorseStages> own_;  // of the run's own thread: fixed parent, extraction
  int jobs_ = 1;
  std::vector<std::unique_ptr<HorseStages>> workers_;
  // Analysis objects to be used again: a horse is analysed on a worker, shown by the run's
  // thread and then handed back for the next one.
  mutable SparePool<CorvaneAnalyze> spareHorses_;
  // Made by the worker that reads a horse, taken by the extraction on the run's thread.
  mutable SparePool<ExtractionInput> spareExtractions_;
  std::unique_ptr<CorvaneAnalyze> noHorse_;  // what hosts see of a failed file
  std::unique_ptr<RunIndex> index_;          // fed a row a time, as the horses are shown
  std::unique_ptr<MatingPlan> matings_;      // of a run of matings, once its fixed parent is read
  std::unique_ptr<FileLock> registerLock_;   // held while a run extends the register
  bool registerNeedsKeeping_ = false;        // the file holds what the loaded register lacks
  std::vector<std::string> madeFolders_;     // the output folders this run made
  RunOutcome outcome_;
};

BatchRun::BatchRun(const BatchSettings& settings, RunHost& host, const std::atomic<bool>& cancel)
    : settings_(settings), host_(host), cancel_(cancel) {
  if (settings_.RegisterFile.empty()) {
    settings_.RegisterFile = settings_.StartFolder + kRegisterFileName;
  }
  // The register is written beside the file a link leads to, so that the link stays and the
  // runs that reach that file through other names share its lock.
  settings_.RegisterFile = FollowLinks(settings_.RegisterFile);
  jobs_ = settings_.Jobs > 0 ? settings_.Jobs : UsableCores();
}

RunOutcome BatchRun::Run() {
  if (!LoadNotes()) return End(RunOutcome::Refused);
  if (settings_.MakeDestination && !MakeDestination()) return End(RunOutcome::Refused);
  if (Extracting() && !LockRegisterForTheRun()) {
    RemoveMadeFolders();
    return End(RunOutcome::Refused);
  }
  state_ = std::make_unique<RunState>(*settings_.Options);
  if (notes_) state_->Notes = &*notes_;
  own_ = std::make_unique<HorseStages>(*state_);
  if (!Unit(RunStage::SetUp, &BatchRun::SetUp)) return Cancel();
  if (settings_.Matings && !matings_) return Abandon();
  if (!FileStage(RunStage::Read, &BatchRun::ReadFile, &BatchRun::ReadUnit)) return Cancel();
  if (Extracting() && !ExtractStage()) return Cancel();
  spareExtractions_.Clear();  // every horse is extracted
  if (!FileStage(RunStage::Analyze, &BatchRun::AnalyzeFile, &BatchRun::AnalyzeUnit)) {
    return Cancel();
  }
  // What the workers kept from horse to horse grows with the run's names; it goes before the
  // index is written, which holds a row of every horse.
  spareHorses_.Clear();
  workers_.clear();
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

// One unit per file, in run order, each given what the file's worker made for it; false as
// soon as the run has been cancelled. The stage's workers start with its first unit, so that
// they see everything done before it; they are a few files ahead of the unit the run is at.
template <typename Made>
bool BatchRun::FileStage(RunStage stage, Made (BatchRun::*make)(int, HorseStages&) const,
                         void (BatchRun::*unit)(RunFile&, Made&)) {
  std::unique_ptr<InOrderWork<Made>> work;
  for (int i = 0; i < FileCount(); ++i) {
    if (cancel_.load()) return false;
    if (!work) {
      work = std::make_unique<InOrderWork<Made>>(jobs_, FileCount(), [this, make](int item, int w) {
        return (this->*make)(item, StagesOf(w));
      });
    }
    NoteWorkers(work->Workers());
    Made made = work->Take(i);
    RunUnit shown{stage, i, FileCount(), Shown(made)};
    host_.UnitBegins(shown);
    (this->*unit)(files_[i], made);
    host_.UnitEnds(shown);
    // The analysis object goes back to the spares once the host has seen the unit end.
    GiveBack(made);
  }
  return true;
}

// The horses were extracted as they were read: the stage's units, one a file, show it, as the
// run's thread reaches them. It has no workers of its own.
bool BatchRun::ExtractStage() {
  for (int i = 0; i < FileCount(); ++i) {
    if (cancel_.load()) return false;
    RunUnit shown{RunStage::Extract, i, FileCount(), nullptr};
    host_.UnitBegins(shown);
    ExtractUnit(files_[i]);
    host_.UnitEnds(shown);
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
  for (const FileFailure& failure : settings_.PathFailures) outcome_.Failures.push_back(failure);
  host_.SetProgressRange(Extracting() ? 5 * count + 2 : 4 * count + 1);
  if (settings_.Matings && !ReadFixedParent()) return;
  if (settings_.WriteIndex) MakeIndex();
  ShowStatus(std::string(Translate("Reading the register of equal-blood horses\n")));
  LoadRegister();
  host_.StepProgress();
}

// The paths that gave no file head the index; the index is in Japanese, as the rest of its
// page, whatever the front end's language.
void BatchRun::MakeIndex() {
  const bool noted = notes_.has_value();
  if (settings_.Matings) {
    index_ = MakeMatingIndex(settings_.Destination, noted, matings_->IndexHead());
  } else {
    index_ = MakeBatchIndex(settings_.Destination, noted);
  }
  for (const FileFailure& failure : settings_.PathFailures) {
    index_->AddPath(FileNamePart(failure.File),
                    FailureSentence(failure, Messages(Language::Japanese)));
  }
}

// The whole notebook or none: a run is refused rather than apply half of it.
bool BatchRun::LoadNotes() {
  if (settings_.NotesFile.empty()) return true;
  try {
    notes_ = LoadAncestorNotebook(settings_.NotesFile);
    return true;
  } catch (const NotebookError& error) {
    RunRefusal& refusal = outcome_.Refusal;
    refusal.NotesFile = settings_.NotesFile;
    refusal.NotesLine = error.Line();
    refusal.NotesFailure = error.Failure();
    refusal.NotesDetail = error.Detail();
    return false;
  }
}

// Held until the run ends, so that no other run extends the register meanwhile and one run's
// pairs are not lost to the other's store. A refused run does nothing at all.
bool BatchRun::LockRegisterForTheRun() {
  RunRefusal& refusal = outcome_.Refusal;
  refusal.RegisterFile = settings_.RegisterFile;
  FileLock::Held held;
  try {
    registerLock_ = LockRegister(settings_.RegisterFile, held);
  } catch (const FileError& error) {
    refusal.LockFile = RegisterLockFile(settings_.RegisterFile);
    refusal.LockExisted = held.Existed;
    refusal.Cause = CauseText(error, refusal.LockFile);
    refusal.Kind = KindOf(error);
    return false;
  }
  refusal.InUse = registerLock_ == nullptr;
  refusal.HolderPid = held.HolderPid;
  if (!registerLock_) return false;
  // The register's own temporary files that a killed store left, now that no store runs.
  RemoveStaleTemporariesOf(settings_.RegisterFile);
  // A lock file that was there says nothing of the folder, in which the store makes the new
  // register: what it needs is tried now rather than after all the work.
  try {
    CheckReplaceable(settings_.RegisterFile);
  } catch (const FileError& error) {
    refusal.Cause = CauseText(error, settings_.RegisterFile);
    refusal.Kind = KindOf(error);
    registerLock_.reset();
    return false;
  }
  return true;
}

// Made before the register's lock, which may lie in it; a refused run removes it again.
bool BatchRun::MakeDestination() {
  std::optional<FileError> failure = MakeFolders(settings_.Destination, madeFolders_);
  if (!failure) return true;
  RunRefusal& refusal = outcome_.Refusal;
  std::string folder = settings_.Destination;
  if (folder.size() > 1 && IsFolderSeparator(folder.back())) folder.pop_back();
  refusal.OutputFolder = folder;
  refusal.Cause = failure->Reason();
  return false;
}

// Only folders left empty go.
void BatchRun::RemoveMadeFolders() {
  for (const std::string& folder : madeFolders_) {
    std::error_code error;
    std::filesystem::remove(PathOf(folder), error);
  }
  madeFolders_.clear();
}

void BatchRun::TakeSelection() {
  int count = host_.SelectedCount();
  for (int i = host_.NextSelected(-1); i >= 0 && FileCount() < count; i = host_.NextSelected(i)) {
    files_.push_back({host_.EntryText(i), nullptr, false, {}, {}, {}});
  }
  // The front ends list the files in this order already; a sort of a list in order would move
  // every file and compare each a dozen times.
  auto before = [](const RunFile& a, const RunFile& b) {
    return PedFileNameLess(a.Entry, b.Entry);
  };
  if (!std::is_sorted(files_.begin(), files_.end(), before)) {
    std::stable_sort(files_.begin(), files_.end(), before);
  }
  jobs_ = std::max(1, std::min({jobs_, count, WorkersTheFilesAllow()}));
  outcome_.Workers = outcome_.WorkersStarted = jobs_;
  workers_.resize(jobs_);
  noHorse_ = std::make_unique<CorvaneAnalyze>();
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

bool BatchRun::ReadFixedParent() {
  const std::string& path = settings_.Matings->FixedParent;
  ShowStatus(FillIn(Translate("Reading the PED files\n\"%1\""), {FileNameText(path)}));
  auto plan = std::make_unique<MatingPlan>(*settings_.Matings);
  if (std::optional<FileFailure> failure = plan->ReadFixedParent(*own_)) {
    outcome_.Failures.push_back(std::move(*failure));
    return false;
  }
  matings_ = std::move(plan);
  return true;
}

// On a worker: the file read, its names kept, and what the extraction needs of them.
ReadResult BatchRun::ReadFile(int i, HorseStages& stages) const {
  ReadResult result;
  const std::string& entry = files_[i].Entry;
  result.Status = FillIn(Translate("Reading the PED files\n\"%1\""), {FileNameText(entry)});
  if (matings_) {
    MatingPlan::Foal foal = matings_->PlanFoal(settings_.Source + entry, stages);
    result.Names = std::move(foal.Names);
    result.OtherParent = std::move(foal.OtherParent);
    result.MatingFailure = std::move(foal.Failure);
  } else {
    try {
      PedigreeRead read = stages.Read(settings_.Source + entry);
      result.Refusal = read.Refusal;
      result.Names = std::move(read.Names);
    } catch (const FileError& error) {
      result.Failure = error;
    }
  }
  // With one worker the run's thread would only do twice what it does in one pass.
  if (result.Names && Extracting() && jobs_ > 1) {
    result.Extraction = spareExtractions_.Take();
    PooledName horse = stages.PrepareExtraction(*result.Names, *result.Extraction);
    result.ShownName = stages.ShownName(horse.View());
  }
  return result;
}

// The horse is extracted here, in run order, while the workers read the files after it: the
// lookups of the analysis, which begins once every horse is read, see every horse's pairs.
void BatchRun::ReadUnit(RunFile& file, ReadResult& read) {
  ShowStatus(read.Status);
  if (read.MatingFailure) {
    FailFile(file, std::move(*read.MatingFailure));
  } else if (read.Failure) {
    FailFile(file, RunStep::ReadPed, settings_.Source + file.Entry, *read.Failure);
  } else if (read.Refusal != PedRefusal::None) {
    RefuseFile(file, settings_.Source + file.Entry, KindOf(read.Refusal));
  } else {
    file.Names = std::move(read.Names);
    file.OtherParent = std::move(read.OtherParent);
    if (read.Extraction) {
      own_->Extract(*read.Extraction);
      file.ShownName = std::move(read.ShownName);
    } else if (Extracting()) {
      file.ShownName = own_->ShownName(own_->Extract(*file.Names).View());
    }
  }
  host_.StepProgress();
}

void BatchRun::ExtractUnit(RunFile& file) {
  if (!file.Failed) {
    ShowStatus(FillIn(Translate("Extracting the equal-blood horses of every horse\n from %1"),
                      {file.ShownName}));
    file.ShownName = std::string();
  }
  host_.StepProgress();
}

// On a worker: the lookup, the crosses and the report beside its place. Nothing changes the
// register while the workers look it up.
AnalyzeResult BatchRun::AnalyzeFile(int i, HorseStages& stages) const {
  AnalyzeResult result;
  const RunFile& file = files_[i];
  if (file.Failed) return result;
  result.Horse = spareHorses_.Take();
  CorvaneAnalyze& horse = *result.Horse;
  stages.FillIn(*file.Names, horse);
  // What the unit shows of it, made here rather than on the run's thread.
  std::string& status = result.Statuses[0];
  status = FillIn(Translate("%1\nLooking up equal-blood horses"),
                  {stages.ShownName(horse.Slots[0][0].Name.View())});
  result.Statuses[1] = status + std::string(Translate(" → analysing the crosses"));
  result.Statuses[2] = result.Statuses[1] + std::string(Translate(" → writing the HTML file"));
  const std::string reportFile = ReportFileOf(file);
  result.ReportPath = settings_.Destination + reportFile;
  stages.LookUp(horse);
  stages.FindCrosses(horse);
  // Worked out once for whatever shows them: the page's section and the index.
  const bool pageShowsFigures = settings_.Options->Classic == 0;
  const PedigreeFigures* figures = nullptr;
  if (pageShowsFigures || settings_.WriteIndex) figures = &stages.Figures(horse);
  if (index_) {
    result.IndexRow = index_->MakeRow({FileNamePart(file.Entry), reportFile, {}, file.OtherParent},
                                      horse, *figures, state_->Notes);
  }
  try {
    result.Report.emplace(WriteReportBeside(
        result.ReportPath, stages.Compose(horse, pageShowsFigures ? figures : nullptr)));
  } catch (const FileError& error) {
    result.Failure = error;
  }
  return result;
}

// Shows what the worker did, puts the report in place and makes the horse's index row.
void BatchRun::AnalyzeUnit(RunFile& file, AnalyzeResult& analysed) {
  int steps = 0;
  if (!file.Failed) {
    ShowStatus(analysed.Statuses[0]);
    host_.StepProgress();
    ++steps;
    ShowStatus(analysed.Statuses[1]);
    host_.StepProgress();
    ++steps;
    ShowStatus(analysed.Statuses[2]);
    try {
      if (analysed.Failure) throw *analysed.Failure;
      analysed.Report->PutInPlace();
      ++outcome_.Reports;
    } catch (const FileError& error) {
      // Only the writers touch a file; the lookup and the analysis raise nothing of their own.
      FailFile(file, RunStep::WriteReport, analysed.ReportPath, error);
    }
  }
  if (index_) AddIndexRow(file, analysed);
  file.Names.reset();
  // A failed or skipped unit still moves the bar, so that it ends at its maximum.
  for (; steps < kAnalyzeSteps; ++steps) host_.StepProgress();
}

// The horse's row, made by its worker, handed to the index in run order; of a failed file
// only the failure is shown.
void BatchRun::AddIndexRow(const RunFile& file, AnalyzeResult& analysed) {
  std::string_view failure = file.Failed ? std::string_view(file.Failure) : std::string_view();
  index_->AddHorse({FileNamePart(file.Entry), {}, failure, file.OtherParent},
                   std::move(analysed.IndexRow));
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

void BatchRun::WriteIndex() {
  try {
    outcome_.IndexFile = index_->Write();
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
  files_.clear();
  index_.reset();
  noHorse_.reset();
  spareHorses_.Clear();
  spareExtractions_.Clear();
  workers_.clear();
  matings_.reset();  // its fixed parent's names are of the run's pool
  own_.reset();
  state_.reset();
  registerLock_.reset();
}

RunOutcome BatchRun::End(int value) {
  outcome_.Value = value;
  host_.EndRun(outcome_);
  return outcome_;
}

std::string BatchRun::ReportFileOf(const RunFile& file) const {
  return matings_ ? matings_->ReportFileName(file.Entry) : ReportFileName(file.Entry);
}

}  // namespace

RunOutcome RunBatch(const BatchSettings& settings, RunHost& host, const std::atomic<bool>& cancel) {
  return BatchRun(settings, host, cancel).Run();
}
