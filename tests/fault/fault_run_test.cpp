// Batch runs under faults. After each: every file that could be processed has the report a
// clean run gives it, the failed ones are named, and EqualData.dat is the old file byte for
// byte or the complete new one; a damaged register's bytes are kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "platform/archive.h"
#include "register/equal_blood.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const fs::path kExamples = fs::path(CORVANE_SOURCE_DIR) / "examples";
// The sample files, in run order; Siblings.PED gives the register a group.
const std::vector<std::string> kPedFiles = {"RepeatOnly.PED", "Sample.PED", "Shallow.ped",
                                            "Siblings.PED", "Unknown.PED"};

std::string ReportName(const std::string& ped) { return ped.substr(0, ped.size() - 4) + ".html"; }

// The reports of the sample files that a folder holds, with their bytes; the run's index
// pages beside them are not compared.
std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& ped : kPedFiles) {
    fs::path report = folder / ReportName(ped);
    if (fs::is_regular_file(report)) files[report.filename().string()] = ReadBytes(report);
  }
  return files;
}

// A register file that loads whole.
bool LoadsWhole(const fs::path& path) {
  EqualBlood reg;
  try {
    return LoadEqualBloodFile(reg, path.string());
  } catch (const std::exception&) {
    return false;
  }
}

// The files of a run, with a hook after every unit of work.
class FaultHost : public RunHost {
 public:
  explicit FaultHost(std::vector<std::string> entries) : entries_(std::move(entries)) {}
  std::function<void(int count, const RunUnit& unit)> afterUnit;  // count: units before

  void SetProgressRange(int) override {}
  void StepProgress() override {}
  void SetStatusText(const std::string&) override {}
  int SelectedCount() const override { return static_cast<int>(entries_.size()); }
  int NextSelected(int i) const override { return i + 1 < SelectedCount() ? i + 1 : -1; }
  std::string EntryText(int i) const override { return entries_.at(i); }
  void SetCurrentFolder(const std::string&) override {}
  void UnitEnds(const RunUnit& unit) override {
    if (afterUnit) afterUnit(units_, unit);
    ++units_;
  }
  void EndRun(const RunOutcome&) override {}
  int Units() const { return units_; }

 private:
  std::vector<std::string> entries_;
  int units_ = 0;
};

// One work folder: in/ with PED files, out/ for the reports, EqualData.dat beside them.
class FaultRun : public ::testing::Test {
 protected:
  void SetUp() override { root_ = MakeTempFolder("fault_"); }
  void TearDown() override { fs::remove_all(root_); }

  fs::path In() const { return root_ / "in"; }
  fs::path Out() const { return root_ / "out"; }
  fs::path RegisterFile() const { return root_ / "EqualData.dat"; }

  void CopyPedFiles(const std::vector<std::string>& names, const fs::path& folder) {
    fs::create_directories(folder);
    for (const std::string& name : names) fs::copy_file(kExamples / name, folder / name);
  }

  RunOutcome Run(FaultHost& host, const std::string& destination, int notEBCheck = 0) {
    options_.NotEBCheck = notEBCheck;
    BatchSettings settings;
    settings.Source = In().string() + "/";
    settings.Destination = destination;
    settings.StartFolder = root_.string() + "/";
    settings.RegisterFile = RegisterFile().string();
    settings.Options = &options_;
    settings.Jobs = jobs_;
    return RunBatch(settings, host, cancel_);
  }

  RunOutcome Run(const std::string& destination) {
    FaultHost host(kPedFiles);
    return Run(host, destination);
  }

  // What a clean run over `names` writes, starting from `registerBytes` (none when empty):
  // the reports and the register.
  struct CleanResult {
    std::map<std::string, std::string> reports;
    std::string registerBytes;
  };
  CleanResult CleanRun(const std::vector<std::string>& names, const std::string& registerBytes) {
    fs::path root = MakeTempFolder("clean_");
    fs::create_directories(root / "out");
    CopyPedFiles(names, root / "in");
    if (!registerBytes.empty()) WriteBytes(root / "EqualData.dat", registerBytes);
    RunOptions options;
    BatchSettings settings{(root / "in").string() + "/", (root / "out").string() + "/",
                           root.string() + "/", (root / "EqualData.dat").string(), &options};
    FaultHost host(names);
    std::atomic<bool> never{false};
    RunOutcome outcome = RunBatch(settings, host, never);
    EXPECT_EQ(outcome.Value, RunOutcome::Completed);
    CleanResult result{FolderContents(root / "out"), ReadBytes(root / "EqualData.dat")};
    fs::remove_all(root);
    return result;
  }

  std::vector<std::string> FailedFiles(const RunOutcome& outcome, RunStep step) const {
    std::vector<std::string> files;
    for (const FileFailure& f : outcome.Failures) {
      if (f.Step == step) files.push_back(f.File);
    }
    return files;
  }

  // Register files left in the folder besides EqualData.dat and its released (empty) lock
  // file, and temporary files of reports or of the register anywhere.
  std::vector<std::string> StrayRegisterFiles() const {
    std::vector<std::string> stray;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root_)) {
      std::string name = e.path().filename().string();
      if (name == "EqualData.dat.lock" && fs::file_size(e.path()) == 0) continue;
      bool registerFile =
          name.rfind("EqualData.dat.", 0) == 0 && name.find(".damaged") == std::string::npos;
      if (registerFile || name.find(".corvane-tmp-") != std::string::npos) stray.push_back(name);
    }
    return stray;
  }

  fs::path root_;
  RunOptions options_;
  int jobs_ = 0;  // the workers of a run; 0: one per usable core
  std::atomic<bool> cancel_{false};
};

// A group of two names, as an earlier run stored it.
const std::string kOldRegister = std::string(
    "\x03"
    "0.3"
    "\x01\0\0\0"
    "\x02"
    "AB"
    "\x01\0\0\0"
    "\x02"
    "AB"
    "\x02"
    "CD",
    21);

// Files vanish or turn into folders after the listing, before or while the reading stage
// runs; the others are processed as if the lost ones had never been selected.
TEST_F(FaultRun, PedFilesLostBetweenListingAndReading) {
  struct Case {
    const char* what;
    int afterUnits;  // 1: after the set-up; 2: after the first file was read
    bool replaceByFolder;
  };
  for (const Case& c :
       {Case{"deleted before reading", 1, false}, Case{"made a folder before reading", 1, true},
        Case{"deleted while reading", 2, false}, Case{"made a folder while reading", 2, true}}) {
    SCOPED_TRACE(c.what);
    // Several workers read files ahead of the unit that shows them: a file lost while the
    // reading goes on is lost to a run on one worker only.
    jobs_ = c.afterUnits > 1 ? 1 : 0;
    CopyPedFiles(kPedFiles, In());
    fs::create_directories(Out());
    WriteBytes(RegisterFile(), kOldRegister);
    const std::vector<std::string> lost = {"Sample.PED", "Unknown.PED"};
    FaultHost host(kPedFiles);
    host.afterUnit = [&](int unit, const RunUnit&) {
      if (unit + 1 != c.afterUnits) return;
      for (const std::string& name : lost) {
        fs::remove(In() / name);
        if (c.replaceByFolder) fs::create_directory(In() / name);
      }
    };
    RunOutcome outcome = Run(host, Out().string() + "/");

    EXPECT_EQ(outcome.Value, RunOutcome::Failed);
    EXPECT_THAT(FailedFiles(outcome, RunStep::ReadPed),
                ElementsAre((In() / "Sample.PED").string(), (In() / "Unknown.PED").string()));
    CleanResult clean = CleanRun({"RepeatOnly.PED", "Shallow.ped", "Siblings.PED"}, kOldRegister);
    EXPECT_EQ(FolderContents(Out()), clean.reports);
    EXPECT_EQ(ReadBytes(RegisterFile()), clean.registerBytes);
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
}

// Reports that cannot be written are named one by one; the register is still stored.
TEST_F(FaultRun, OutputFolderThroughARegularFile) {
  CopyPedFiles(kPedFiles, In());
  WriteBytes(root_ / "plain", "not a folder");
  WriteBytes(RegisterFile(), kOldRegister);
  RunOutcome outcome = Run((root_ / "plain").string() + "/");

  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  std::vector<std::string> expected;
  for (const std::string& ped : kPedFiles) {
    expected.push_back((root_ / "plain").string() + "/" + ReportName(ped));
  }
  EXPECT_EQ(FailedFiles(outcome, RunStep::WriteReport), expected);
  EXPECT_EQ(ReadBytes(RegisterFile()), CleanRun(kPedFiles, kOldRegister).registerBytes);
  EXPECT_THAT(StrayRegisterFiles(), IsEmpty());
}

// A register that cannot be stored (its folder is gone) leaves nothing half-written.
TEST_F(FaultRun, RegisterFolderVanishesBeforeTheFinish) {
  CopyPedFiles(kPedFiles, In());
  fs::create_directories(Out());
  options_.NotEBCheck = 0;
  BatchSettings settings{In().string() + "/", Out().string() + "/", root_.string() + "/",
                         (root_ / "reg" / "EqualData.dat").string(), &options_};
  fs::create_directories(root_ / "reg");
  WriteBytes(root_ / "reg" / "EqualData.dat", kOldRegister);
  FaultHost host(kPedFiles);
  host.afterUnit = [&](int, const RunUnit& unit) {
    bool lastAnalysis = unit.Stage == RunStage::Analyze && unit.File + 1 == unit.FileCount;
    if (lastAnalysis) fs::remove_all(root_ / "reg");
  };
  RunOutcome outcome = RunBatch(settings, host, cancel_);

  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  EXPECT_THAT(FailedFiles(outcome, RunStep::StoreRegister),
              ElementsAre((root_ / "reg" / "EqualData.dat").string()));
  EXPECT_EQ(FolderContents(Out()), CleanRun(kPedFiles, kOldRegister).reports);
  EXPECT_FALSE(fs::exists(root_ / "reg"));
}

// A register cut off anywhere, or damaged inside: the run goes on with what was read, keeps
// the damaged bytes aside and stores the complete new register.
TEST_F(FaultRun, DamagedRegister) {
  const std::string good = CleanRun({"Siblings.PED", "Sample.PED"}, kOldRegister).registerBytes;
  ASSERT_GT(good.size(), kOldRegister.size());
  std::vector<std::string> damaged;
  for (size_t cut = 0; cut < good.size(); ++cut) damaged.push_back(good.substr(0, cut));
  std::string hugeLength = good;
  hugeLength[4 + 4] = '\xFF';  // the first head's prefix now announces 65535 or more bytes
  damaged.push_back(hugeLength);

  for (const std::string& bytes : damaged) {
    SCOPED_TRACE("register of " + std::to_string(bytes.size()) + " bytes");
    fs::remove_all(root_);
    fs::create_directories(Out());
    CopyPedFiles(kPedFiles, In());
    WriteBytes(RegisterFile(), bytes);
    RunOutcome outcome = Run(Out().string() + "/");

    EXPECT_EQ(outcome.Value, RunOutcome::Failed);
    EXPECT_THAT(FailedFiles(outcome, RunStep::LoadRegister), ElementsAre(RegisterFile().string()));
    ASSERT_FALSE(outcome.DamagedRegisterKeptAs.empty());
    EXPECT_EQ(ReadBytes(outcome.DamagedRegisterKeptAs), bytes);
    EXPECT_TRUE(LoadsWhole(RegisterFile()));
    EXPECT_EQ(FolderContents(Out()).size(), kPedFiles.size());
    EXPECT_THAT(StrayRegisterFiles(), IsEmpty());
  }
}

// A register with a name in the UTF-16 form loads like any other and is written back in the
// 8-bit form.
TEST_F(FaultRun, RegisterInUtf16Form) {
  // Head "AB" in UTF-16 (FF FE FF, then 2 code units), member "CD" in the 8-bit form.
  const std::string utf16 = std::string(
      "\x03"
      "0.3"
      "\x01\0\0\0"
      "\xFF\xFE\xFF\x02"
      "A\0B\0"
      "\x01\0\0\0"
      "\xFF\xFE\xFF\x02"
      "A\0B\0"
      "\x02"
      "CD",
      31);
  CopyPedFiles(kPedFiles, In());
  fs::create_directories(Out());
  WriteBytes(RegisterFile(), utf16);
  RunOutcome outcome = Run(Out().string() + "/");

  EXPECT_EQ(outcome.Value, RunOutcome::Completed);
  EXPECT_THAT(outcome.Failures, IsEmpty());
  CleanResult clean = CleanRun(kPedFiles, kOldRegister);
  EXPECT_EQ(ReadBytes(RegisterFile()), clean.registerBytes);
  EXPECT_EQ(FolderContents(Out()), clean.reports);
}

// A cancel after every unit of the run: the register is untouched, and the reports written
// so far are those of a clean run.
TEST_F(FaultRun, CancelAfterEveryUnit) {
  const CleanResult clean = CleanRun(kPedFiles, kOldRegister);
  int k = static_cast<int>(kPedFiles.size());
  int units = 1 + 3 * k + 1;
  for (int notEBCheck : {0, 1}) {
    int runUnits = notEBCheck ? units - k : units;
    for (int cancelAt = 0; cancelAt < runUnits; ++cancelAt) {
      SCOPED_TRACE("NotEBCheck " + std::to_string(notEBCheck) + ", cancel after " +
                   std::to_string(cancelAt) + " units");
      fs::remove_all(root_);
      fs::create_directories(Out());
      CopyPedFiles(kPedFiles, In());
      WriteBytes(RegisterFile(), kOldRegister);
      cancel_ = cancelAt == 0;
      FaultHost host(kPedFiles);
      host.afterUnit = [&](int unit, const RunUnit&) { cancel_ = unit + 1 == cancelAt; };
      RunOutcome outcome = Run(host, Out().string() + "/", notEBCheck);

      EXPECT_EQ(outcome.Value, RunOutcome::Cancelled);
      EXPECT_EQ(ReadBytes(RegisterFile()), kOldRegister);
      EXPECT_THAT(StrayRegisterFiles(), IsEmpty());
      int analysed = std::max(0, cancelAt - (runUnits - 1 - k));
      std::map<std::string, std::string> reports = FolderContents(Out());
      EXPECT_EQ(static_cast<int>(reports.size()), analysed);
      if (notEBCheck == 0) {
        for (const auto& [name, bytes] : reports) EXPECT_EQ(bytes, clean.reports.at(name));
      }
    }
  }
}

// The command line in a child process whose files may not grow beyond `limit` bytes, as
// on a disk that fills: writes fail with EFBIG instead of a signal.
struct ChildRun {
  int exitStatus = -1;
  std::string errors;
};

ChildRun RunCliWithFileLimit(const fs::path& root, rlim_t limit) {
  fs::path errors = root / "stderr.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    ::signal(SIGXFSZ, SIG_IGN);
    if (::chdir(root.c_str()) != 0) ::_exit(120);
    if (!std::freopen(errors.c_str(), "w", stderr)) ::_exit(121);
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "C", 1);  // the messages as the test reads them
    ::execl(CORVANE_BINARY, CORVANE_BINARY, "-q", "-o", "out", "--register", "EqualData.dat", "in",
            static_cast<char*>(nullptr));
    ::_exit(122);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(errors)};
}

TEST_F(FaultRun, DiskFillsWhileReportsAndRegisterAreWritten) {
  // A register of many groups, larger than every report.
  std::string big = std::string(
                        "\x03"
                        "0.3") +
                    std::string("\xC8\0\0\0", 4);
  std::string pairs = std::string("\xC8\0\0\0", 4);
  for (int i = 0; i < 200; ++i) {
    std::string head = "head " + std::to_string(i) + std::string(200, 'h');
    std::string member = "member " + std::to_string(i);
    big += static_cast<char>(head.size()) + head;
    pairs += static_cast<char>(head.size()) + head + static_cast<char>(member.size()) + member;
  }
  big += pairs;
  const CleanResult cleanBig = CleanRun(kPedFiles, big);
  const CleanResult cleanSmall = CleanRun(kPedFiles, kOldRegister);
  size_t smallest = SIZE_MAX, largest = 0;
  for (const auto& [name, bytes] : cleanBig.reports) {
    smallest = std::min(smallest, bytes.size());
    largest = std::max(largest, bytes.size());
  }
  ASSERT_LT(largest, big.size());
  ASSERT_LT(cleanSmall.registerBytes.size(), 1024u);
  ASSERT_GT(smallest, 1024u);

  struct Case {
    const char* what;
    rlim_t limit;
    const std::string& oldRegister;
    const CleanResult& clean;
  };
  for (const Case& c :
       {Case{"nothing fits", 4096, big, cleanBig},
        Case{"some reports fit, the register not", (smallest + largest) / 2, big, cleanBig},
        Case{"no report fits, the register does", 1024, kOldRegister, cleanSmall}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root_);
    fs::create_directories(Out());
    CopyPedFiles(kPedFiles, In());
    WriteBytes(RegisterFile(), c.oldRegister);
    // Reports of an earlier run, which a report that does not fit must leave as they are.
    for (const std::string& ped : kPedFiles) WriteBytes(Out() / ReportName(ped), "earlier");
    ChildRun child = RunCliWithFileLimit(root_, c.limit);

    EXPECT_EQ(child.exitStatus, 1) << child.errors;
    std::map<std::string, std::string> reports = FolderContents(Out());
    size_t tooLarge = 0;
    for (const std::string& ped : kPedFiles) {
      tooLarge += c.clean.reports.at(ReportName(ped)).size() > c.limit ? 1 : 0;
    }
    // Failures of one cause in one folder are counted on one line; a single one is named.
    if (tooLarge > 1) {
      EXPECT_NE(child.errors.find("out/ (" + std::to_string(tooLarge) + " files: "),
                std::string::npos)
          << child.errors;
    }
    for (const std::string& ped : kPedFiles) {
      std::string report = ReportName(ped);
      bool failed = c.clean.reports.at(report).size() > c.limit;
      bool named = child.errors.find("out/" + report + ":") != std::string::npos;
      EXPECT_EQ(named, failed && tooLarge == 1) << report << child.errors;
      EXPECT_EQ(reports[report], failed ? "earlier" : c.clean.reports.at(report)) << report;
    }
    bool registerFits = c.clean.registerBytes.size() <= c.limit;
    EXPECT_EQ(ReadBytes(RegisterFile()), registerFits ? c.clean.registerBytes : c.oldRegister);
    EXPECT_EQ(child.errors.find("EqualData.dat") != std::string::npos, !registerFits)
        << child.errors;
    EXPECT_THAT(StrayRegisterFiles(), IsEmpty());
  }
}

}  // namespace
