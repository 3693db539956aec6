/*
 * Runs RunBatch from end to end on small PED fixtures in a temporary folder tree and checks what
 * it leaves behind: the reports, the bytes of the register file, the progress count, the status
 * texts and the outcome. BatchRunTest builds the folders and the settings, and a test selects
 * files, adjusts options_ or settings_, calls Run() and then compares. RecordingHost stands in for
 * the front end: it lists the selected entries, notes each call, and lets a test act in the middle
 * of a run through its callbacks. Register files are built byte by byte, so that a test can state
 * exactly what must be stored or cut one at a chosen place.
 */
#include "app/batch/batch_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "tests/support/test_files.h"
#include "tests/support/test_system.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// CORVANE_SOURCE_DIR has to be defined by the build as a string literal, so the fixtures are found
// whatever folder the test is started in.
const std::string kTestData = std::string(CORVANE_SOURCE_DIR) + "/app/batch/testdata/";

// Pieces of EqualData.dat: a counted string of fewer than 255 bytes, a 32-bit count.
std::string Counted(const std::string& text) { return static_cast<char>(text.size()) + text; }
// Lowest byte first, whatever the byte order of the machine: Count(300) gives the bytes 2C 01 00
// 00.
std::string Count(uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
          static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
}
// Heads and pairs are written in the order given, so a comparison with a stored file checks their
// order too. Register({"AB"}, {{"AB", "CD"}}) is 21 bytes long: 4 for the counted "0.3", 4 for the
// head count, 3 for the head AB, 4 for the pair count and 6 for the pair. The tests that cut or
// alter a register rely on these offsets.
std::string Register(const std::vector<std::string>& heads,
                     const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string bytes = Counted("0.3") + Count(static_cast<uint32_t>(heads.size()));
  for (const std::string& head : heads) bytes += Counted(head);
  bytes += Count(static_cast<uint32_t>(pairs.size()));
  for (const auto& [head, member] : pairs) bytes += Counted(head) + Counted(member);
  return bytes;
}

// A group AB with member CD, as an earlier run stored it.
const std::string kEarlierRegister = Register({"AB"}, {{"AB", "CD"}});
// That register with the X and Y of later.PED added.
const std::string kExtendedRegister = Register({"AB", "X"}, {{"AB", "CD"}, {"X", "Y"}});

// The letter of a stage, for a run's units written as one text.
char StageLetter(RunStage stage) {
  switch (stage) {
    case RunStage::SetUp:
      return 'S';
    case RunStage::Read:
      return 'R';
    case RunStage::Extract:
      return 'E';
    case RunStage::Analyze:
      return 'A';
    case RunStage::Finish:
      return 'F';
  }
  // Reached only by a value outside the cases above. No expected text holds a '?', so such a unit
  // makes the comparison of units fail.
  return '?';
}

// Records what the run asks of its host.
class RecordingHost : public RunHost {
 public:
  std::vector<std::string> entries;
  std::string units;  // a letter per unit, as it began
  // Its Horse pointer is looked at only while the unit runs: UnitEnds puts an empty unit here, so
  // a callback that fires between units cannot reach a horse of an earlier one.
  RunUnit current;    // the unit under way
  std::vector<std::string> statuses;
  std::vector<std::string> currentFolders;
  // -1 until the run sets a range, which tells a run that never got that far from one with a range
  // of 0.
  int maximum = -1;
  int position = 0;
  // A list and not a single value, so that a second EndRun of the same run is noticed.
  std::vector<int> ended;  // the outcome of every EndRun
  std::function<void()> onStep;
  std::function<void(const std::string&)> onStatus;

  void UnitBegins(const RunUnit& unit) override {
    units += StageLetter(unit.Stage);
    current = unit;
  }
  void UnitEnds(const RunUnit&) override { current = {}; }
  void EndRun(const RunOutcome& outcome) override { ended.push_back(outcome.Value); }
  void SetProgressRange(int max) override {
    maximum = max;
    position = 0;
  }
  void StepProgress() override {
    // Counted before the callback, so onStep sees the number of steps done, the present one
    // included.
    ++position;
    if (onStep) onStep();
  }
  void SetStatusText(const std::string& utf8) override {
    statuses.push_back(utf8);
    if (onStatus) onStatus(utf8);
  }
  int SelectedCount() const override { return static_cast<int>(entries.size()); }
  // Every entry counts as selected. An `after` of -1 gives the first index, 0; the last index, or
  // an empty list, gives -1.
  int NextSelected(int after) const override {
    return after + 1 < SelectedCount() ? after + 1 : -1;
  }
  // at() throws for an index outside the list, so a wrong index from the run ends the test instead
  // of reading a stray string.
  std::string EntryText(int index) const override { return entries.at(index); }
  void SetCurrentFolder(const std::string& folder) override { currentFolders.push_back(folder); }
};

// A source folder of PED files, an output folder and a start folder holding the register.
class BatchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder("batch_run_");
    for (const char* dir : {"source", "output", "start"}) fs::create_directories(root_ / dir);
    settings_.Source = (root_ / "source").string() + "/";
    settings_.Destination = (root_ / "output").string() + "/";
    // Ends with the platform's separator, unlike the two folders above: the run appends
    // "EqualData.dat" to this text, and tests compare the result with RegisterPath().string() as
    // text.
    settings_.StartFolder = (root_ / "start").string() + kFolderSeparator;
    // The run reads the fixture's own options_, so a test may still change them after SetUp. Both
    // live in the fixture, which keeps the options alive for the whole run.
    settings_.Options = &options_;
    // These tests look at the reports alone; the index has tests of its own.
    settings_.WriteIndex = false;
  }
  void TearDown() override { fs::remove_all(root_); }

  // Copies a fixture into the source folder under `name` and selects it.
  void Select(const std::string& fixture, const std::string& name) {
    fs::copy_file(kTestData + fixture, root_ / "source" / name);
    // The entry is the bare name; the run puts Source in front of it. A test that wants a file
    // that cannot be read adds to the entries without a copy.
    host_.entries.push_back(name);
  }

  // Checks on every run that EndRun came exactly once and with the outcome that RunBatch returned.
  // Since host_.ended keeps growing, a test that calls this twice has to clear it in between.
  RunOutcome Run() {
    RunOutcome outcome = RunBatch(settings_, host_, cancel_);
    EXPECT_THAT(host_.ended, ElementsAre(outcome.Value));
    return outcome;
  }

  // The EqualKey that the lookup gave position (g, k) of `horseUtf8`'s analysis, taken when
  // the analysis of that horse begins, right after the lookup.
  std::string KeyAfterLookup(const std::string& horseUtf8, int g, int k) {
    // Stays the result if the awaited status never comes, so a horse that was not analysed shows
    // as such and not as an empty key.
    std::string key = "(not looked up)";
    host_.onStatus = [&, this](const std::string& status) {
      if (status == horseUtf8 + "\n同血馬を検索中 → クロス馬を解析中") {
        // The key is copied here because the horse belongs to the unit under way and is out of
        // reach once Run() returns.
        key = host_.current.Horse->Slots[g][k].EqualKey;
      }
    };
    Run();
    return key;
  }

  // Lists whatever lies in the output folder, temporary files included, so a test that names the
  // expected reports also proves that nothing else was left. Sorted, because a directory iterator
  // promises no order.
  std::vector<std::string> Reports() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "output")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path RegisterPath() const { return root_ / "start" / "EqualData.dat"; }

  fs::path root_;
  RunOptions options_;
  BatchSettings settings_;
  RecordingHost host_;
  std::atomic<bool> cancel_{false};
};

// For three files the maximum is 1 + 3 + 3 + 3 * 3 + 1 = 17 with extraction. With NotEBCheck the
// three extraction steps and the finishing step go, which leaves 1 + 3 + 9 = 13. The finish unit
// still begins then, so its F stays in the units.
struct ProgressCase {
  int notEBCheck;
  int maximum;
  std::string units;  // a letter per unit: set-up, read, extract, analyze, finish
  // The current folder is set back twice in a run that completes with extraction, and once with
  // NotEBCheck.
  size_t currentFolderCalls;
};

class ProgressTest : public BatchRunTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressTest, ThreeFilesEndExactlyAtTheMaximum) {
  const ProgressCase& c = GetParam();
  options_.NotEBCheck = c.notEBCheck;
  for (const char* name : {"A.PED", "B.PED", "C.PED"}) Select("earlier.PED", name);
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Completed);
  EXPECT_THAT(outcome.Failures, IsEmpty());
  EXPECT_EQ(host_.maximum, c.maximum);
  // Position and maximum are compared apart: a bar that stops short or runs past its end fails
  // here even when the range is right.
  EXPECT_EQ(host_.position, c.maximum);
  EXPECT_EQ(host_.units, c.units);
  EXPECT_EQ(host_.currentFolders,
            std::vector<std::string>(c.currentFolderCalls, settings_.StartFolder));
  EXPECT_THAT(Reports(), ElementsAre("A.html", "B.html", "C.html"));
}

INSTANTIATE_TEST_SUITE_P(Stages, ProgressTest,
                         ::testing::Values(ProgressCase{0, 17, "SRRREEEAAAF", 2},
                                           ProgressCase{1, 13, "SRRRAAAF", 1}));

// The analysis of a horse shows three texts within one unit, each repeating the one before and
// adding its own step. KeyAfterLookup waits for the second of them.
TEST_F(BatchRunTest, StatusTextsNameTheFileAndTheHorse) {
  Select("earlier.PED", "A.PED");
  Run();
  EXPECT_THAT(
      host_.statuses,
      ElementsAre("同血馬情報読み込み中\n", "お馬の親子ファイル読み込み中\n\"A.PED\"を読み込み中",
                  "指定全馬からの同血馬抽出処理\n ホース から、同血馬を抽出中",
                  "ホース\n同血馬を検索中", "ホース\n同血馬を検索中 → クロス馬を解析中",
                  "ホース\n同血馬を検索中 → クロス馬を解析中 → ＨＴＭＬファイル出力中",
                  "同血馬情報書き込み中\n"));
}

// Each run has a pool of names of its own, freed with it: the first name a second run in
// the same process reads is the first of its pool, as it was in the first run.
TEST_F(BatchRunTest, ASecondRunStartsWithAnEmptyPoolOfNames) {
  // 0 stands for "no name seen yet", so only the first named horse of a run is taken. It is set
  // back to 0 before the second run.
  uint32_t firstId = 0;
  host_.onStatus = [&](const std::string&) {
    // Null while no horse is being analysed, as in set-up and reading, although status texts
    // arrive then too.
    const CorvaneAnalyze* horse = host_.current.Horse;
    if (firstId == 0 && horse != nullptr && !horse->Slots[0][0].Name.empty()) {
      firstId = horse->Slots[0][0].Name.Id();
    }
  };
  Select("earlier.PED", "A.PED");
  Run();
  EXPECT_EQ(firstId, 1u);
  firstId = 0;
  // Without this the second run would take A.PED again, and the check in Run() would find two
  // outcomes in `ended`.
  host_.entries.clear();
  host_.ended.clear();
  Select("later.PED", "B.PED");
  Run();
  EXPECT_EQ(firstId, 1u);
}

// The run sorts the files and does not keep the order of selection, which here is b, B, _, a. The
// expected order _, a, B, b fits a comparison in lower case, where '_' (5F) comes before 'a' (61);
// in upper case it would come after the letters. B.PED and b.PED are equal under that comparison,
// and the capital goes first although it was selected second.
TEST_F(BatchRunTest, FilesRunInTheOrderOfTheFileList) {
  if (!FileNamesAreCaseSensitive()) GTEST_SKIP() << "b.PED and B.PED are one file here";
  for (const char* name : {"b.PED", "B.PED", "_.PED", "a.PED"}) Select("earlier.PED", name);
  Run();
  std::vector<std::string> read;
  for (const std::string& status : host_.statuses) {
    // Picks the reading texts by their opening words and keeps the part after the line break,
    // which names the file.
    if (status.starts_with("お馬の親子")) read.push_back(status.substr(status.find('\n') + 1));
  }
  EXPECT_THAT(read, ElementsAre("\"_.PED\"を読み込み中", "\"a.PED\"を読み込み中",
                                "\"B.PED\"を読み込み中", "\"b.PED\"を読み込み中"));
}

TEST_F(BatchRunTest, ExtractionFromALaterFileChangesTheLookupOfAnEarlierOne) {
  // earlier.PED holds X and Y, but not Y's parents; later.PED shows them full siblings.
  Select("earlier.PED", "earlier.PED");
  // Sorts after earlier.PED, so its extraction comes second. The key X at (2, 2) can appear only
  // if the lookup of the first file waits for the extraction of both; NoExtractCreatesNoRegister
  // gets Y from the same two files.
  Select("later.PED", "later.PED");
  EXPECT_EQ(KeyAfterLookup("ホース", 2, 2), "X");
  EXPECT_EQ(ReadBytes(RegisterPath()), Register({"X"}, {{"X", "Y"}}));
}

TEST_F(BatchRunTest, NoExtractCreatesNoRegister) {
  options_.NotEBCheck = 1;
  Select("earlier.PED", "earlier.PED");
  Select("later.PED", "later.PED");
  EXPECT_EQ(KeyAfterLookup("ホース", 2, 2), "Y");
  EXPECT_FALSE(fs::exists(RegisterPath()));
}

TEST_F(BatchRunTest, NoExtractReadsTheRegisterButNeverWritesIt) {
  options_.NotEBCheck = 1;
  const std::string stored = Register({"X"}, {{"X", "Y"}, {"X", "Q"}});
  WriteBytes(RegisterPath(), stored);
  // Moved back an hour so that a rewrite with the very same bytes, which the comparison of
  // contents would miss, still shows as a newer time.
  auto written = fs::last_write_time(RegisterPath()) - std::chrono::hours(1);
  fs::last_write_time(RegisterPath(), written);
  Select("earlier.PED", "earlier.PED");
  // earlier.PED alone does not show that X and Y are siblings, so the key X proves that the stored
  // pair X Y was loaded and used.
  EXPECT_EQ(KeyAfterLookup("ホース", 2, 2), "X");
  EXPECT_EQ(ReadBytes(RegisterPath()), stored);
  EXPECT_EQ(fs::last_write_time(RegisterPath()), written);
}

TEST_F(BatchRunTest, ReportIsNamedAfterThePedFileAndReplacesAnOldOne) {
  if (!FileNamesAreCaseSensitive()) GTEST_SKIP() << "ABC.PED and abc.ped are one file here";
  Select("earlier.PED", "ABC.PED");
  Select("earlier.PED", "abc.ped");
  WriteBytes(root_ / "output" / "ABC.html", "an old report");
  EXPECT_EQ(Run().Value, RunOutcome::Completed);
  EXPECT_THAT(Reports(), ElementsAre("ABC.html", "abc.html"));
  // Both pages come from the same fixture, so equal bytes show that nothing of the old text is
  // left in ABC.html.
  EXPECT_EQ(ReadBytes(root_ / "output" / "ABC.html"), ReadBytes(root_ / "output" / "abc.html"));
}

// A killed run's half-written report is removed; a user's files of similar names stay.
TEST_F(BatchRunTest, StaleTemporaryReportsOfAKilledRunAreRemoved) {
  const fs::path out = root_ / "output";
  // Only this name has the full form of a temporary report: a leading dot, the report's name, the
  // marker, a number and a random ending. The two below each lack a part of it, and so must stay.
  WriteBytes(out / ".A.html.corvane-tmp-99999999-Qx81Zb", "half a page");
  WriteBytes(out / "A.html.XXXXXX", "the user's");
  WriteBytes(out / ".A.html.corvane-tmp-backup", "the user's");
  Select("later.PED", "A.PED");
  Run();
  EXPECT_THAT(Reports(), ElementsAre(".A.html.corvane-tmp-backup", "A.html", "A.html.XXXXXX"));
}

TEST_F(BatchRunTest, CancelAfterTwoOfFiveReportsKeepsThemAndTheRegister) {
  for (const char* name : {"A.PED", "B.PED", "C.PED", "D.PED"}) Select("earlier.PED", name);
  Select("later.PED", "E.PED");
  WriteBytes(RegisterPath(), kEarlierRegister);
  // Set-up 1, reading 5, extraction 5, then 3 per report: the 17th step ends the second.
  host_.onStep = [this] {
    // The cancel is set within the last step of the second analysis unit, and the run looks at it
    // before the next unit begins. The units therefore end with two A, without a third and without
    // F, and the register keeps its old bytes although all five files were extracted.
    if (host_.position == 1 + 5 + 5 + 2 * 3) cancel_ = true;
  };
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Cancelled);
  EXPECT_EQ(host_.position, 17);
  EXPECT_EQ(host_.units, "SRRRRREEEEEAA");
  EXPECT_THAT(Reports(), ElementsAre("A.html", "B.html"));
  EXPECT_EQ(ReadBytes(RegisterPath()), kEarlierRegister);
  EXPECT_THAT(host_.currentFolders, ElementsAre(settings_.StartFolder));
}

TEST_F(BatchRunTest, CancelBeforeTheStartDoesNoWork) {
  Select("later.PED", "A.PED");
  WriteBytes(RegisterPath(), kEarlierRegister);
  cancel_ = true;
  EXPECT_EQ(Run().Value, RunOutcome::Cancelled);
  EXPECT_EQ(host_.units, "");
  // No range was ever set, so the cancel was seen before the set-up unit. The outcome is still
  // handed to EndRun and the current folder still set back.
  EXPECT_EQ(host_.maximum, -1);
  EXPECT_THAT(Reports(), IsEmpty());
  EXPECT_EQ(ReadBytes(RegisterPath()), kEarlierRegister);
  EXPECT_THAT(host_.currentFolders, ElementsAre(settings_.StartFolder));
}

TEST_F(BatchRunTest, UnreadablePedFileIsNamedAndTheOthersAreProcessed) {
  Select("earlier.PED", "A.PED");
  // Selected but never copied into the source folder, so reading it fails.
  host_.entries.push_back("Missing.PED");
  Select("later.PED", "Z.PED");
  WriteBytes(RegisterPath(), kEarlierRegister);
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  ASSERT_EQ(outcome.Failures.size(), 1u);
  EXPECT_EQ(outcome.Failures[0].Step, RunStep::ReadPed);
  EXPECT_EQ(outcome.Failures[0].File, settings_.Source + "Missing.PED");
  EXPECT_EQ(outcome.Failures[0].Cause, "No such file or directory");
  // The steps of the units that a failed file skips are still counted; otherwise the bar would
  // stop short of its end.
  EXPECT_EQ(host_.position, host_.maximum);
  EXPECT_THAT(Reports(), ElementsAre("A.html", "Z.html"));
  // Z.PED comes after the failed file, and its X and Y are in the register: a reading failure
  // stops neither the extraction of later files nor the storing.
  EXPECT_EQ(ReadBytes(RegisterPath()), kExtendedRegister);
}

TEST_F(BatchRunTest, UnwritableOutputFolderFailsEveryReportButStoresTheRegister) {
  // A plain file used as a folder makes every path below it fail, even for a user whom permission
  // bits would not stop.
  WriteBytes(root_ / "file.txt", "");
  settings_.Destination = (root_ / "file.txt" / "out").string() + "/";
  Select("earlier.PED", "A.PED");
  Select("later.PED", "B.PED");
  WriteBytes(RegisterPath(), kEarlierRegister);
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  ASSERT_EQ(outcome.Failures.size(), 2u);
  for (const FileFailure& failure : outcome.Failures) {
    EXPECT_EQ(failure.Step, RunStep::WriteReport);
    EXPECT_EQ(failure.Cause, FileAsFolderReason());
  }
  EXPECT_EQ(outcome.Failures[1].File, settings_.Destination + "B.html");
  EXPECT_EQ(host_.position, host_.maximum);
  // The register is stored even though no report could be written, so what the extraction found is
  // not lost with the pages.
  EXPECT_EQ(ReadBytes(RegisterPath()), kExtendedRegister);
}

TEST_F(BatchRunTest, DamagedRegisterIsKeptAsideAndTheRunGoesOn) {
  // Cut inside the first pair: the head AB is read, the pair is not.
  const std::string damaged = kEarlierRegister.substr(0, kEarlierRegister.size() - 3);
  WriteBytes(RegisterPath(), damaged);
  // With this name taken, the damaged file has to go to ".damaged-2"; the earlier copy must not be
  // overwritten.
  WriteBytes(RegisterPath().string() + ".damaged", "kept by an earlier run");
  Select("earlier.PED", "A.PED");
  Select("later.PED", "B.PED");
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  ASSERT_EQ(outcome.Failures.size(), 1u);
  EXPECT_EQ(outcome.Failures[0].Step, RunStep::LoadRegister);
  EXPECT_EQ(fs::path(outcome.Failures[0].File), RegisterPath());
  EXPECT_EQ(fs::path(outcome.DamagedRegisterKeptAs), RegisterPath().string() + ".damaged-2");
  EXPECT_EQ(ReadBytes(outcome.DamagedRegisterKeptAs), damaged);
  EXPECT_EQ(ReadBytes(RegisterPath().string() + ".damaged"), "kept by an earlier run");
  // What was read before the damage is kept: the head AB stays, without its member CD, and the new
  // pair X Y is added.
  EXPECT_EQ(ReadBytes(RegisterPath()), Register({"AB", "X"}, {{"X", "Y"}}));
  EXPECT_THAT(Reports(), ElementsAre("A.html", "B.html"));
}

TEST_F(BatchRunTest, RegisterWithBytesAfterItsLastPairIsKeptAside) {
  // A flipped bit lowered the pair count from 2 to 1: the pair AB EF lies behind the end.
  std::string lowered = Register({"AB"}, {{"AB", "CD"}, {"AB", "EF"}});
  // Byte 11 is the lowest byte of the pair count, after 4 bytes for "0.3", 4 for the head count
  // and 3 for the head AB. With a count of 1 the reader ends after 11 + 4 + 6 = 21 bytes, the
  // position that the message names.
  lowered[11] = 1;
  WriteBytes(RegisterPath(), lowered);
  Select("later.PED", "A.PED");
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  ASSERT_EQ(outcome.Failures.size(), 1u);
  EXPECT_EQ(outcome.Failures[0].Step, RunStep::LoadRegister);
  EXPECT_EQ(outcome.Failures[0].Cause,
            "the register file is damaged at byte 21: bytes follow the last pair.");
  EXPECT_EQ(outcome.DamagedRegisterKeptAs, RegisterPath().string() + ".damaged");
  EXPECT_EQ(ReadBytes(outcome.DamagedRegisterKeptAs), lowered);
  // The pair AB CD, read before the surplus bytes, is kept and extended; AB EF survives only in
  // the file kept aside.
  EXPECT_EQ(ReadBytes(RegisterPath()), kExtendedRegister);
}

TEST_F(BatchRunTest, RegisterThatCannotBeOpenedIsNeitherReadNorReplaced) {
  if (!LinksCanLoop()) GTEST_SKIP() << "no link to itself here";
  // The target is relative to the folder of the link, so the link leads to itself, and opening it
  // fails with the "too many levels" error whoever runs the test.
  fs::create_symlink("EqualData.dat", RegisterPath());  // a link to itself
  Select("later.PED", "A.PED");
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  ASSERT_EQ(outcome.Failures.size(), 2u);
  for (const FileFailure& failure : outcome.Failures) {
    EXPECT_EQ(failure.File, RegisterPath().string());
    EXPECT_EQ(failure.Cause, "Too many levels of symbolic links");
  }
  EXPECT_EQ(outcome.Failures[0].Step, RunStep::LoadRegister);
  // Two failures for one file: it could not be loaded, and then it could not be moved aside. Since
  // it may hold data that nobody has read, no new register is put in its place.
  EXPECT_EQ(outcome.Failures[1].Step, RunStep::KeepRegister);
  EXPECT_TRUE(fs::is_symlink(RegisterPath()));
  EXPECT_THAT(Reports(), ElementsAre("A.html"));
}

TEST_F(BatchRunTest, DamagedRegisterStaysUntouchedWithoutExtraction) {
  options_.NotEBCheck = 1;
  // Cut after the length byte of the first head, so not even one head can be read: 4 bytes for
  // "0.3", 4 for the head count and 1 for the length.
  const std::string damaged = kEarlierRegister.substr(0, 9);
  WriteBytes(RegisterPath(), damaged);
  Select("earlier.PED", "A.PED");
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  EXPECT_TRUE(outcome.DamagedRegisterKeptAs.empty());
  EXPECT_EQ(ReadBytes(RegisterPath()), damaged);
  EXPECT_FALSE(fs::exists(RegisterPath().string() + ".damaged"));
  EXPECT_THAT(Reports(), ElementsAre("A.html"));
}

// A register folder that cannot take the register is found at the start, before any work.
TEST_F(BatchRunTest, RegisterFolderThatCannotBeWrittenRefusesTheRun) {
  WriteBytes(root_ / "file.txt", "");
  settings_.RegisterFile = (root_ / "file.txt" / "EqualData.dat").string();
  Select("later.PED", "A.PED");
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Refused);
  // A refusal is told through outcome.Refusal and not as a failure, since no stage of the run was
  // begun.
  EXPECT_THAT(outcome.Failures, IsEmpty());
  EXPECT_FALSE(outcome.Refusal.InUse);
  EXPECT_EQ(outcome.Refusal.RegisterFile, settings_.RegisterFile);
  EXPECT_EQ(outcome.Refusal.LockFile, settings_.RegisterFile + ".lock");
  EXPECT_EQ(outcome.Refusal.Cause, FileAsFolderReason());
  EXPECT_THAT(Reports(), IsEmpty());
  EXPECT_EQ(host_.position, 0);
}

// While another run holds the register, a run that would extend it does nothing; one that
// only reads it goes on.
TEST_F(BatchRunTest, RegisterInUseRefusesARunThatWouldExtendIt) {
  WriteBytes(RegisterPath(), kEarlierRegister);
  // A leftover that a run would normally remove. It must stay here, because a refused run may not
  // touch the output folder either.
  WriteBytes(root_ / "output" / ".A.html.corvane-tmp-99999999-Qx81Zb", "a killed run's");
  FileLock::Held held;
  // The lock is held by this same process, so it has to shut out a second taker within one process
  // too, and the holder's number reported below is our own.
  std::unique_ptr<FileLock> otherRun =
      FileLock::TryTake(RegisterPath().string() + ".lock", RegisterPath().string(), held);
  ASSERT_NE(otherRun, nullptr);
  Select("later.PED", "A.PED");
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Refused);
  EXPECT_TRUE(outcome.Refusal.InUse);
  EXPECT_EQ(outcome.Refusal.HolderPid, ::getpid());
  EXPECT_EQ(outcome.Refusal.RegisterFile, RegisterPath().string());
  EXPECT_THAT(Reports(), ElementsAre(".A.html.corvane-tmp-99999999-Qx81Zb"));
  EXPECT_EQ(ReadBytes(RegisterPath()), kEarlierRegister);
  EXPECT_THAT(host_.statuses, IsEmpty());
  EXPECT_EQ(host_.units, "");

  // Uses a new host each time, because host_ already holds the outcome and the records of the
  // refused run.
  auto runAgain = [this] {
    RecordingHost host;
    host.entries = host_.entries;
    return RunBatch(settings_, host, cancel_).Value;
  };
  options_.NotEBCheck = 1;
  EXPECT_EQ(runAgain(), RunOutcome::Completed);
  // Gives the lock back. Only now can a run that extends the register go through.
  otherRun.reset();
  options_.NotEBCheck = 0;
  EXPECT_EQ(runAgain(), RunOutcome::Completed);
  EXPECT_EQ(ReadBytes(RegisterPath()), kExtendedRegister);
}

TEST_F(BatchRunTest, EmptySelectionStillEnds) {
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome.Value, RunOutcome::Completed);
  // No files leave only the set-up step and the finishing step: 1 + 1 = 2.
  EXPECT_EQ(host_.maximum, 2);
  EXPECT_EQ(host_.position, 2);
}

}  // namespace

// Where the file system makes no file without a name, or cannot name one, every report, the
// index and the register are made as named temporary files: on any number of workers each
// gets the mode the umask gives a new file, and nothing else is left in the folders.
struct FileModeCase {
  FileSystemFeatures features;
  // One worker and eight: umask belongs to the whole process, so a worker that changed it for a
  // moment could spoil the mode of a file that another worker is making.
  int jobs;
  mode_t umask;
};

class FileModeTest : public BatchRunTest, public ::testing::WithParamInterface<FileModeCase> {
 protected:
  void TearDown() override {
    // The features are set for the whole process, so they go back to their defaults here, even
    // after a failed check, or later tests would run with them.
    SetFileSystemFeatures({});
    BatchRunTest::TearDown();
  }
};

TEST_P(FileModeTest, EveryNewFileHasTheModeOfTheUmask) {
  if (!FilesHavePermissionBits()) GTEST_SKIP() << "files have no permission bits here";
  const FileModeCase& c = GetParam();
  // Enough files to keep eight workers making reports at the same time. The two fixtures
  // alternate, so the register gets pairs as well.
  constexpr int kFiles = 40;
  for (int i = 0; i < kFiles; ++i) {
    Select(i % 2 == 0 ? "later.PED" : "earlier.PED", "H" + std::to_string(i) + ".PED");
  }
  settings_.WriteIndex = true;
  settings_.Jobs = c.jobs;
  SetFileSystemFeatures(c.features);
  // Set only around the run, so that the fixtures and folders are made with the usual mask. Run()
  // has no check that leaves the test early, so the old mask is put back even when one fails.
  mode_t saved = ::umask(c.umask);
  RunOutcome outcome = Run();
  ::umask(saved);
  EXPECT_EQ(outcome.Value, RunOutcome::Completed);
  // The register lies in the start folder, so it is listed by hand; the loop adds all that is in
  // the output folder. 40 reports, two index files and the register make 43, and a temporary file
  // left among the reports would raise the count.
  std::vector<fs::path> made = {RegisterPath()};
  for (const auto& entry : fs::directory_iterator(root_ / "output")) made.push_back(entry.path());
  EXPECT_EQ(made.size(), kFiles + 3u);  // the reports, index.html, index.csv and the register
  for (const fs::path& file : made) {
    // 07777 keeps the set-user, set-group and sticky bits as well, so a stray one fails the
    // comparison. A umask of 022 gives 0644, and 077 gives 0600.
    auto mode = static_cast<unsigned>(fs::status(file).permissions()) & 07777;
    EXPECT_EQ(mode, 0666u & ~c.umask) << file;
  }
}

// Google Test takes only letters, digits and underscores in such a name, and each must be unique
// within the suite. The case with both features, 8 workers and 077 becomes
// EveryFeature_8Workers_Umask077.
std::string FileModeCaseName(const ::testing::TestParamInfo<FileModeCase>& info) {
  const FileModeCase& c = info.param;
  std::string features = !c.features.UnnamedFiles   ? "NoUnnamedFiles"
                         : !c.features.NamingByLink ? "NoNamingByLink"
                                                    : "EveryFeature";
  char mask[8];
  // Written in octal with at least three digits, so 022 keeps its leading zero and reads as it
  // does in the case list.
  std::snprintf(mask, sizeof mask, "%03o", static_cast<unsigned>(c.umask));
  return features + "_" + std::to_string(c.jobs) + "Workers_Umask" + mask;
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, FileModeTest,
    ::testing::Values(FileModeCase{{false, true}, 1, 022}, FileModeCase{{false, true}, 8, 022},
                      FileModeCase{{false, true}, 1, 077}, FileModeCase{{false, true}, 8, 077},
                      FileModeCase{{true, false}, 1, 022}, FileModeCase{{true, false}, 8, 022},
                      FileModeCase{{true, false}, 8, 077}, FileModeCase{{true, true}, 8, 077}),
    FileModeCaseName);
