// The rows of a run's index are made on the workers, in whatever order they finish, and the
// horses they were read from are used again at once: the files must be those of rows made and
// added one at a time while each horse is at hand.
#include "app/batch/index/run_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/batch/index/index_text.h"
#include "app/batch/stages/horse_stages.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "tests/support/test_files.h"
#include "tests/support/test_system.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(CORVANE_SOURCE_DIR);

// Horses with crosses of members of the register (A, B), a close cross (B), homonyms and
// unknown ancestors (E, Unknown), repeats without a cross, and one with more than three crosses.
const std::vector<fs::path> kHorses = {
    kSource / "app/batch/index/testdata/A.PED",
    kSource / "app/batch/index/testdata/B.PED",
    kSource / "app/batch/index/testdata/D.PED",
    kSource / "app/batch/index/testdata/E.PED",
    kSource / "examples/Sample.PED",
    kSource / "examples/Siblings.PED",
    kSource / "examples/Unknown.PED",
    kSource / "examples/RepeatOnly.PED",
};

// What the run knows of a horse: the one at `failedReport` had its report fail after its row
// was made; the one at `failedRead` failed before its analysis.
constexpr size_t kFailedReport = 2;
constexpr size_t kFailedRead = 5;

std::string PedFileOf(size_t i) { return kHorses[i].filename().string(); }
std::string ReportFileOf(size_t i) { return kHorses[i].stem().string() + ".html"; }
std::string FailureOf(size_t i) {
  if (i == kFailedReport) return "レポートを書き込めません";
  return i == kFailedRead ? "PEDファイルではありません" : "";
}
std::string OtherParentOf(size_t i) { return "Sire" + std::to_string(i); }

// The horses read once, their pairs in the run's register as extraction leaves them.
class RunIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    notes_ = LoadAncestorNotebook((kSource / "examples/notes.txt").string());
    run_.Notes = &notes_;
    PositionNames positions;
    for (const fs::path& file : kHorses) {
      names_.push_back(std::move(reader_.Read(file.string()).Names));
      reader_.PositionsOf(*names_.back(), positions);
      reader_.Extract(positions);
    }
  }

  // The row of horse `i`, analysed on `stages` into `horse`.
  std::unique_ptr<MadeIndexRow> MakeRow(RunIndex& index, size_t i, HorseStages& stages,
                                        CorvaneAnalyze& horse) {
    stages.FillIn(*names_[i], horse);
    stages.LookUp(horse);
    stages.FindCrosses(horse);
    const std::string ped = PedFileOf(i);
    const std::string report = ReportFileOf(i);
    const std::string other = OtherParentOf(i);
    return index.MakeRow({ped, report, {}, other}, horse, stages.Figures(horse), run_.Notes);
  }

  void AddHorse(RunIndex& index, size_t i, std::unique_ptr<MadeIndexRow> made) {
    const std::string ped = PedFileOf(i);
    const std::string failure = FailureOf(i);
    const std::string other = OtherParentOf(i);
    index.AddHorse({ped, {}, failure, other}, i == kFailedRead ? nullptr : std::move(made));
  }

  // Each row made and added while its horse is at hand, a fresh one for each.
  void WriteOneAtATime(RunIndex& index) {
    index.AddPath("Missing.PED", "ファイルがありません");
    HorseStages stages(run_);
    for (size_t i = 0; i < kHorses.size(); ++i) {
      CorvaneAnalyze horse;
      AddHorse(index, i, MakeRow(index, i, stages, horse));
    }
    index.Write();
  }

  // The rows made on two workers at once, each from the last horse first into one analysis
  // object it uses again, and added in run order only once all are made.
  void WriteMadeApart(RunIndex& index) {
    index.AddPath("Missing.PED", "ファイルがありません");
    std::vector<std::unique_ptr<MadeIndexRow>> made(kHorses.size());
    auto worker = [&](size_t first) {
      HorseStages stages(run_);
      CorvaneAnalyze horse;
      for (size_t i = kHorses.size() - 1 - first; i < kHorses.size(); i -= 2) {
        made[i] = MakeRow(index, i, stages, horse);
        if (i < 2) break;
      }
    };
    std::thread other(worker, 1);
    worker(0);
    other.join();
    for (size_t i = 0; i < kHorses.size(); ++i) AddHorse(index, i, std::move(made[i]));
    index.Write();
  }

  RunOptions options_;
  RunState run_{options_};
  AncestorNotebook notes_;
  HorseStages reader_{run_};  // whose store keeps the names read
  std::vector<std::unique_ptr<PedigreeNames>> names_;
};

void ExpectSameFiles(const fs::path& expected, const fs::path& actual,
                     const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    const std::string bytes = ReadBytes(expected / file);
    EXPECT_GT(bytes.size(), 500u) << file;  // rows, not only the headings
    EXPECT_EQ(ReadBytes(actual / file), bytes) << file;
  }
}

TEST_F(RunIndexTest, RowsMadeApartInAnyOrderGiveTheFilesOfRowsMadeOneAtATime) {
  TempFolder expected("run_index_expected_");
  TempFolder actual("run_index_actual_");
  WriteOneAtATime(*MakeBatchIndex(expected.Path().string() + "/", true));
  WriteMadeApart(*MakeBatchIndex(actual.Path().string() + "/", true));
  ExpectSameFiles(expected.Path(), actual.Path(), {"index.html", "index.csv"});
  // What the rows hold: the register's members, the notebook's marks and the failures.
  const std::string page = ReadBytes(actual.Path() / "index.html");
  EXPECT_NE(page.find("Xenia"), std::string::npos);
  EXPECT_NE(page.find("★"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"failure\">レポートを書き込めません</td>"), std::string::npos);
}

// A plain run reads its rows straight from the analysis, a run of matings from the compact
// rows it keeps: a horse must show alike in both, with the one text of each name whichever
// spelling and texts met it first.
TEST_F(RunIndexTest, RowsReadFromTheAnalysisShowWhatTheirCompactRowsShow) {
  HorseStages stages(run_);
  IndexRowMaker direct;
  IndexRowMaker compact;
  std::string directFields;
  std::string compactFields;
  size_t crosses = 0;
  for (size_t i = 0; i < kHorses.size(); ++i) {
    SCOPED_TRACE(PedFileOf(i));
    CorvaneAnalyze horse;
    stages.FillIn(*names_[i], horse);
    stages.LookUp(horse);
    stages.FindCrosses(horse);
    const PedigreeFigures& figures = stages.Figures(horse);
    const std::string ped = PedFileOf(i);
    const std::string report = ReportFileOf(i);
    const std::string other = OtherParentOf(i);
    ReadIndexFigures(horse, figures, direct.Figures, &notes_, direct.Texts);
    ReadRowText(horse, direct.Figures, {nullptr, ped, report, {}, other}, direct.Texts, direct.Row);
    RenderIndexRow(direct.Row, true, direct.Field, direct.Rendered);
    ReadIndexFigures(horse, figures, compact.Figures, &notes_, compact.Texts);
    ReadCompactRow(horse, compact.Figures, compact.Compact);
    ReadRowText({&compact.Compact, ped, report, {}, other}, compact.Texts, compact.Row);
    RenderIndexRow(compact.Row, true, compact.Field, compact.Rendered);
    EXPECT_EQ(direct.Rendered.Page, compact.Rendered.Page);
    EXPECT_EQ(direct.Rendered.Table, compact.Rendered.Table);
    EXPECT_EQ(direct.Rendered.Link, compact.Rendered.Link);
    directFields.clear();
    compactFields.clear();
    AppendTableFields(directFields, direct.Field, direct.Row, true, true);
    AppendTableFields(compactFields, compact.Field, compact.Row, true, true);
    EXPECT_EQ(directFields, compactFields);
    crosses += direct.Row.Crosses.size();
  }
  EXPECT_GT(crosses, kHorses.size());  // rows with crosses, not only empty ones
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const MatingIndexHead kMatingHead{"B", false, "B.PED"};
const std::vector<std::string> kMatingFiles = {"B-matings-crosses.csv", "B-matings.csv",
                                               "B-matings.html"};

// A run of matings keeps its rows until it ranks them, in a file of its own, named or not; the
// foals they were read from are gone by then, and the file goes when the index is written.
TEST_F(RunIndexTest, MatingRowsKeptAfterTheirFoalsAreGoneGiveTheSameFiles) {
  TempFolder expected("run_index_expected_");
  WriteOneAtATime(*MakeMatingIndex(expected.Path().string() + "/", true, kMatingHead));
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "kept without a name" : "kept in a named file");
    TempFolder actual("run_index_actual_");
    SetFileSystemFeatures({.UnnamedFiles = unnamed});
    WriteMadeApart(*MakeMatingIndex(actual.Path().string() + "/", true, kMatingHead));
    SetFileSystemFeatures({});
    ExpectSameFiles(expected.Path(), actual.Path(), kMatingFiles);
    EXPECT_EQ(FilesIn(actual.Path()), kMatingFiles);
  }
}

// Rows that could not be kept fail the index when it is written, with its page's path and the
// system's reason: no row is lost without a word, and nothing is put in place.
TEST_F(RunIndexTest, MatingRowsThatCannotBeKeptFailTheIndex) {
  struct Case {
    std::string why;
    bool folderComesLater;  // the index is made before its folder is there
    FileCause cause;
  } cases[] = {
      {"a folder that is not there when the rows come", true, FileCause::FileNotFound},
      {"a disk that fills while the rows come", false, FileCause::DiskFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    if (!c.folderComesLater && !FileSizeCanBeLimited()) continue;
    TempFolder root("run_index_failed_");
    const fs::path folder = root.Path() / "out";
    if (!c.folderComesLater) fs::create_directory(folder);
    const std::string folderText = folder.string() + "/";
    std::unique_ptr<RunIndex> index = MakeMatingIndex(folderText, true, kMatingHead);
    {
      std::optional<FileSizeLimit> full;
      if (!c.folderComesLater) full.emplace(100);
      HorseStages stages(run_);
      CorvaneAnalyze horse;
      // More rows than any buffer holds, so that they reach the file while it is full.
      for (int round = 0; round < 10; ++round) {
        for (size_t i = 0; i < kHorses.size(); ++i)
          AddHorse(*index, i, MakeRow(*index, i, stages, horse));
      }
    }
    if (c.folderComesLater) fs::create_directory(folder);
    try {
      index->Write();
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Path(), folderText + "B-matings.html");
      EXPECT_EQ(e.Cause(), c.cause);
    }
    index.reset();
    EXPECT_THAT(FilesIn(folder), ::testing::IsEmpty());
  }
}

}  // namespace
