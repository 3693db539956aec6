// A run on several workers writes and shows exactly what a run on one worker does: the same
// reports, register and index, the same host calls in the same order, the same outcome,
// with failing files and when cancelled at any unit.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "app/batch/batch_run.h"
#include "platform/codepage.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(CORVANE_SOURCE_DIR) / "examples";
const fs::path kTestData = fs::path(CORVANE_SOURCE_DIR) / "app" / "batch" / "testdata";
const char* const kSamples[] = {"RepeatOnly.PED", "Sample.PED", "Shallow.ped", "Siblings.PED",
                                "Unknown.PED"};
constexpr int kCopies = 8;

// Every call of the run as a line; cancels after `cancelAfter` units when set.
class LoggingHost : public RunHost {
 public:
  LoggingHost(std::vector<std::string> entries, std::atomic<bool>& cancel, int cancelAfter)
      : entries_(std::move(entries)), cancel_(cancel), cancelAfter_(cancelAfter) {}

  void SetProgressRange(int maximum) override { Log("range " + std::to_string(maximum)); }
  void StepProgress() override { Log("step"); }
  void SetStatusText(const std::string& utf8) override { Log("status " + utf8); }
  int SelectedCount() const override { return static_cast<int>(entries_.size()); }
  int NextSelected(int i) const override { return i + 1 < SelectedCount() ? i + 1 : -1; }
  std::string EntryText(int i) const override { return entries_.at(i); }
  void UnitBegins(const RunUnit& unit) override {
    std::string horse = unit.Horse ? SjisToUtf8(unit.Horse->GetHorseName()) : "-";
    Log("begins " + std::to_string(static_cast<int>(unit.Stage)) + " " + std::to_string(unit.File) +
        " " + horse);
  }
  void UnitEnds(const RunUnit&) override {
    Log("ends");
    if (++units_ == cancelAfter_) cancel_.store(true);
  }
  void EndRun(const RunOutcome& outcome) override { Log("end " + std::to_string(outcome.Value)); }
  void SetCurrentFolder(const std::string& folder) override { Log("folder " + folder); }

  std::string log;

 private:
  void Log(const std::string& line) { log += line + "\n"; }

  std::vector<std::string> entries_;
  std::atomic<bool>& cancel_;
  int cancelAfter_;
  int units_ = 0;
};

// Everything a run leaves and shows.
struct RunResult {
  std::string hostLog;
  std::string outcome;  // the value and every failure
  std::map<std::string, std::string> output;
  std::string registerBytes;

  bool operator==(const RunResult&) const = default;
};

class RunOnWorkers : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder("workers_");
    fs::create_directories(root_ / "in");
    for (int copy = 0; copy < kCopies; ++copy) {
      for (const char* sample : kSamples) {
        std::string name = "G" + std::to_string(copy) + sample;
        fs::copy_file(kExamples / sample, root_ / "in" / name);
        entries_.push_back(name);
      }
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  // A PED file that has gone, one that is a folder, and a report that cannot take its place.
  void AddFailingFiles() {
    std::error_code noLinksHere;  // where links cannot be made, the folder fails alone
    fs::create_symlink(root_ / "nowhere.PED", root_ / "in" / "G2Lost.PED", noLinksHere);
    fs::create_directory(root_ / "in" / "G5Folder.PED");
    entries_.push_back("G2Lost.PED");
    entries_.push_back("G5Folder.PED");
    blockedReport_ = true;
  }

  RunResult Run(int jobs, int cancelAfter = 0) {
    fs::remove_all(root_ / "out");
    fs::remove(root_ / "EqualData.dat");
    fs::create_directories(root_ / "out");
    if (blockedReport_) fs::create_directories(root_ / "out" / "G3Sample.html" / "inside");
    std::atomic<bool> cancel{false};
    LoggingHost host(entries_, cancel, cancelAfter);
    BatchSettings settings;
    settings.Source = (root_ / "in").string() + "/";
    settings.Destination = (root_ / "out").string() + "/";
    settings.StartFolder = root_.string() + "/";
    settings.Options = &options_;
    settings.Jobs = jobs;
    RunOutcome outcome = RunBatch(settings, host, cancel);
    RunResult result{
        host.log, std::to_string(outcome.Value), {}, ReadBytes(root_ / "EqualData.dat")};
    for (const FileFailure& f : outcome.Failures) {
      result.outcome +=
          "\n" + std::to_string(static_cast<int>(f.Step)) + " " + f.File + " " + f.Cause;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "out")) {
      result.output[fs::relative(entry.path(), root_ / "out").string()] =
          entry.is_regular_file() ? ReadBytes(entry.path()) : "(folder)";
    }
    return result;
  }

  int Units() const {
    return 2 + (options_.NotEBCheck ? 2 : 3) * static_cast<int>(entries_.size());
  }

  fs::path root_;
  std::vector<std::string> entries_;
  RunOptions options_;
  bool blockedReport_ = false;
};

TEST_F(RunOnWorkers, EveryFormWritesAndShowsWhatOneWorkerDoes) {
  AddFailingFiles();
  struct Form {
    int useCss, useDhtml, notEbCheck;
  };
  for (Form form : {Form{0, 0, 0}, Form{1, 0, 0}, Form{0, 1, 0}, Form{0, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << form.useCss << form.useDhtml << form.notEbCheck);
    options_.UseCSS = form.useCss;
    options_.UseDHTML = form.useDhtml;
    options_.NotEBCheck = form.notEbCheck;
    RunResult one = Run(1);
    EXPECT_EQ(one.outcome.substr(0, 1), "3");  // failures
    EXPECT_EQ(one.output.count("index.html"), 1u);
    EXPECT_EQ(Run(8), one);
    EXPECT_EQ(Run(3), one);
  }
}

// Cancelled after each unit in turn: in the reading, the extraction and the analysis, the
// output folder holds the reports that one worker had written and no file beside them.
TEST_F(RunOnWorkers, CancelAtAnyUnitLeavesWhatOneWorkerLeaves) {
  AddFailingFiles();
  for (int after = 1; after <= Units(); ++after) {
    SCOPED_TRACE(after);
    RunResult one = Run(1, after);
    ASSERT_EQ(Run(8, after), one);
    if (after < Units() - 1) {
      EXPECT_EQ(one.registerBytes, "");
    }
  }
}

// What the host is told is the front ends' whole view of a run: the units, the status texts,
// the steps of the bar and the folders, call by call, as fixtures recorded them. A register
// that knows some of the horses makes the extraction join groups that are there already.
TEST_F(RunOnWorkers, TheHostIsToldWhatTheRecordedRunsShow) {
  entries_.resize(std::size(kSamples));
  AddFailingFiles();
  fs::copy_file(kExamples / "Sample.PED", root_ / "in" / "G6Empty.PED");
  fs::resize_file(root_ / "in" / "G6Empty.PED", 0);
  entries_.push_back("G6Empty.PED");
  const std::pair<int, const char*> forms[] = {{0, "host-calls.txt"},
                                               {1, "host-calls-no-extract.txt"}};
  for (const auto& [notEbCheck, fixture] : forms) {
    SCOPED_TRACE(fixture);
    options_.NotEBCheck = notEbCheck;
    for (int jobs : {1, 8}) {
      std::string log = Run(jobs).hostLog;
      for (size_t at = log.find(root_.string()); at != std::string::npos;
           at = log.find(root_.string(), at)) {
        log.replace(at, root_.string().size(), "ROOT");
      }
      EXPECT_EQ(log, ReadBytes(kTestData / fixture)) << jobs << " workers";
    }
  }
}

}  // namespace
