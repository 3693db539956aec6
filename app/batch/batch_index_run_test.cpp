// The batch index as a run writes it: over the fixture horses, beside their reports, with the
// failures of the run instead of figures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/batch/batch_run.h"
#include "platform/codepage.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Ends in a slash because the run joins the source folder and the entry by plain concatenation.
const std::string kTestData = std::string(CORVANE_SOURCE_DIR) + "/app/batch/index/testdata/";

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives no fixed order, so the names are sorted to be compared as a list.
  std::sort(names.begin(), names.end());
  return names;
}

// The lines between the opening and the closing tag of the first tbody after `heading`.
std::string TableBody(const std::string& page, const std::string& heading) {
  // A missing heading gives npos, and searching from there finds nothing, so it too ends as "(no
  // table)".
  size_t start = page.find("<tbody>\r\n", page.find(heading));
  size_t end = page.find("</tbody>", start);
  if (start == std::string::npos || end == std::string::npos) return "(no table)";
  // The length of "<tbody>\r\n": seven characters of tag and two of line end.
  start += 9;
  return page.substr(start, end - start);
}

// Runs a batch over the fixture horses the way the front ends do.
class IndexRunHost : public RunHost {
 public:
  // The selection in the order given; the run sorts it by file name itself.
  std::vector<std::string> entries;
  std::function<void(const RunUnit&)> afterUnit;

  void SetProgressRange(int) override {}
  void StepProgress() override {}
  void SetStatusText(const std::string&) override {}
  int SelectedCount() const override { return static_cast<int>(entries.size()); }
  // The run starts with -1, which gives entry 0, and stops at -1: with four entries, 3 is followed
  // by -1. An empty list gives -1 at once.
  int NextSelected(int after) const override {
    return after + 1 < SelectedCount() ? after + 1 : -1;
  }
  std::string EntryText(int index) const override { return entries.at(index); }
  void SetCurrentFolder(const std::string&) override {}
  void UnitEnds(const RunUnit& unit) override {
    if (afterUnit) afterUnit(unit);
  }
  void EndRun(const RunOutcome&) override {}
};

class BatchIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder("batch_index_");
    fs::create_directories(root_ / "out");
    settings_.Source = kTestData;
    settings_.Destination = (root_ / "out").string() + "/";
    // When no register file is named, the run keeps its register in this folder. As it lies beside
    // "out" and not in it, the register does not turn up in the lists of written files.
    settings_.StartFolder = root_.string() + "/";
    settings_.Options = &options_;
  }
  void TearDown() override { fs::remove_all(root_); }

  // With `cancelBeforeFinish`, the run is cancelled after its last report, before the finish.
  RunOutcome Run(std::vector<std::string> entries, bool cancelBeforeFinish = false) {
    IndexRunHost host;
    host.entries = std::move(entries);
    std::atomic<bool> cancel{false};
    if (cancelBeforeFinish) {
      host.afterUnit = [&cancel](const RunUnit& unit) {
        // The run looks at the flag before each unit, and the unit after the last analysis is the
        // finish. Set here, for two files when File is 1, the flag leaves every report in place
        // but keeps the index and the register from being written.
        if (unit.Stage == RunStage::Analyze && unit.File + 1 == unit.FileCount) cancel = true;
      };
    }
    return RunBatch(settings_, host, cancel);
  }

  std::string Out(const std::string& name) const { return ReadBytes(root_ / "out" / name); }

  fs::path root_;
  // The settings hold a pointer to these options, so a change made by a test applies to its next
  // Run.
  RunOptions options_;
  BatchSettings settings_;
};

// A: four crosses, Xenon on the sire's side twice and once as its full sister Xenia; B: the
// sire in a close cross, Xenon again; "C&D.PED" does not exist; D's report cannot be written;
// E: a cross of two horses of one name, and two fifth-generation places with nothing behind.
const std::vector<std::string> kBatch = {"D.PED", "C&D.PED", "B.PED", "A.PED", "E.PED"};

TEST_F(BatchIndexTest, TableHasEveryHorseInRunOrderWithFailuresInsteadOfFigures) {
  fs::create_directories(root_ / "out" / "D.html");
  RunOutcome outcome = Run(kBatch);
  ASSERT_EQ(outcome.Value, RunOutcome::Failed);
  ASSERT_EQ(outcome.Failures.size(), 2u);  // nothing about the index
  EXPECT_EQ(
      Out("index.csv"),
      "\xEF\xBB\xBF"
      "No.,馬名,種類・数,クロス,弱点・欠点,影響度バランス,近交係数,充実度,不明,最も濃いクロス,"
      "注意,PEDファイル,エラー\r\n"
      "1,\"Comma, \"\"Quote\"\"\",4,\"Hyperion 3×3 (25.000 %) / Tourbillon 4×4 (12.500 %) / "
      "Xenon, Xenia 4・5×5 (12.500 %) / Pharos 5×5 (6.250 %)\",無し・32,9-5-4-7,4.39,12.3,0,"
      "Hyperion 3×3 (25.000 %),,A.PED,\r\n"
      "2,<B&>,2,S&am 1×3 (62.500 %) / Xenon 4×4・6 (14.063 %),無し・31,3-0-5-3,13.28,12.3,0,"
      "S&am 1×3 (62.500 %),近親,B.PED,\r\n"
      "3,,,,,,,,,,,C&D.PED,PEDファイルを読み込めません（ファイルまたはフォルダーがありません）"
      "\r\n"
      "4,ディー,,,,,,,,,,D.PED,レポートを書き込めません（ファイルを指していないパスです）\r\n"
      "5,Eve,1,Sarita 3×3 (25.000 %),無し・32,4-0-0-4,3.13,11.7,2,Sarita 3×3 (25.000 %) 同名異馬,"
      "同名異馬,E.PED,\r\n");
}

// The figures' cells of a failed row: sorted below every horse, the warnings empty.
const std::string kNoFigures =
    "<td data-key=\"-1\"></td><td data-key=\"-1\"></td><td data-key=\"-1\"></td>"
    "<td data-key=\"-1\"></td><td></td>";

TEST_F(BatchIndexTest, PageLinksTheReportsAndEscapesNames) {
  fs::create_directories(root_ / "out" / "D.html");
  Run(kBatch);
  std::string page = Out("index.html");
  EXPECT_THAT(page, testing::StartsWith("<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n"
                                        "<meta charset=\"utf-8\">\r\n"));
  EXPECT_EQ(
      TableBody(page, "<h2>馬一覧</h2>"),
      "<tr><td class=\"n\" data-key=\"1\">1</td><td><a href=\"A.html\">Comma, &quot;Quote&quot;"
      "</a></td><td class=\"n\" data-key=\"4\">4</td><td>Hyperion 3×3 (25.000 %)<br>Tourbillon "
      "4×4 (12.500 %)<br>Xenon, Xenia 4・5×5 (12.500 %)<details><summary>…</summary>Pharos 5×5 "
      "(6.250 %)</details></td><td>無し・32</td><td data-key=\"009005004007\">9-5-4-7</td>"
      "<td class=\"n\" data-key=\"4.39\">4.39 %</td><td class=\"n\" data-key=\"12.3\">12.3 %</td>"
      "<td class=\"n\" data-key=\"0\">0</td><td data-key=\"128\">Hyperion 3×3 (25.000 %)</td>"
      "<td></td><td class=\"file\">A.PED</td></tr>\r\n"
      // A close cross is named in 注意; the strongest cross sorts by its blood quantity.
      "<tr><td class=\"n\" data-key=\"2\">2</td><td><a href=\"B.html\">&lt;B&amp;&gt;</a></td>"
      "<td class=\"n\" data-key=\"2\">2</td><td>S&amp;am 1×3 (62.500 %)<br>Xenon 4×4・6 "
      "(14.063 %)</td><td>無し・31</td><td data-key=\"003000005003\">3-0-5-3</td>"
      "<td class=\"n\" data-key=\"13.28\">13.28 %</td><td class=\"n\" data-key=\"12.3\">12.3 %"
      "</td><td class=\"n\" data-key=\"0\">0</td><td data-key=\"320\">S&amp;am 1×3 (62.500 %)"
      "</td><td class=\"caution\">近親</td><td class=\"file\">B.PED</td></tr>\r\n"
      // Without a name the file's name stands for the horse.
      "<tr><td class=\"n\" data-key=\"3\">3</td><td>C&amp;D.PED</td>"
      "<td class=\"n\" data-key=\"-1\"></td><td class=\"failure\">"
      "PEDファイルを読み込めません（ファイルまたはフォルダーがありません）</td><td></td>"
      "<td data-key=\"-1\"></td>" +
          kNoFigures +
          "<td class=\"file\">C&amp;D.PED</td></tr>\r\n"
          "<tr><td class=\"n\" data-key=\"4\">4</td><td>ディー</td><td class=\"n\" "
          "data-key=\"-1\"></td><td class=\"failure\">レポートを書き込めません（ファイルを指して"
          "いないパスです）</td><td></td><td data-key=\"-1\"></td>" +
          kNoFigures +
          "<td class=\"file\">D.PED</td></tr>\r\n"
          // Two horses of one name in a cross; 不明 apart.
          "<tr><td class=\"n\" data-key=\"5\">5</td><td><a href=\"E.html\">Eve</a></td>"
          "<td class=\"n\" data-key=\"1\">1</td><td>Sarita 3×3 (25.000 %)</td><td>無し・32</td>"
          "<td data-key=\"004000000004\">4-0-0-4</td><td class=\"n\" data-key=\"3.13\">3.13 %"
          "</td><td class=\"n\" data-key=\"11.7\">11.7 %</td><td class=\"n\" data-key=\"2\">2"
          "</td><td data-key=\"128\">Sarita 3×3 (25.000 %) <span class=\"caution\">同名異馬</span>"
          "</td><td class=\"caution\">同名異馬</td><td class=\"file\">E.PED</td></tr>\r\n");
}

TEST_F(BatchIndexTest, CrossHorsesAreCountedOverTheRun) {
  Run(kBatch);
  // Xenon is shown by the names of its group that the reports show.
  EXPECT_EQ(TableBody(Out("index.html"), "<h2>クロス馬一覧</h2>"),
            "<tr><td>Xenon, Xenia</td><td class=\"n\" data-key=\"2\">2</td><td><a "
            "href=\"A.html\">Comma, &quot;Quote&quot;</a>, <a href=\"B.html\">&lt;B&amp;&gt;</a>"
            "</td></tr>\r\n"
            "<tr><td>Hyperion</td><td class=\"n\" data-key=\"1\">1</td><td><a href=\"A.html\">"
            "Comma, &quot;Quote&quot;</a></td></tr>\r\n"
            "<tr><td>Tourbillon</td><td class=\"n\" data-key=\"1\">1</td><td><a "
            "href=\"A.html\">Comma, &quot;Quote&quot;</a></td></tr>\r\n"
            "<tr><td>Pharos</td><td class=\"n\" data-key=\"1\">1</td><td><a href=\"A.html\">"
            "Comma, &quot;Quote&quot;</a></td></tr>\r\n"
            "<tr><td>S&amp;am</td><td class=\"n\" data-key=\"1\">1</td><td><a href=\"B.html\">"
            "&lt;B&amp;&gt;</a></td></tr>\r\n"
            "<tr><td>Sarita</td><td class=\"n\" data-key=\"1\">1</td><td><a href=\"E.html\">"
            "Eve</a></td></tr>\r\n");
}

// The value cell of an analysis-table row of a report, in UTF-8.
std::string AnalysisValue(const std::string& reportSjis, const std::string& heading) {
  // Reports are in Shift-JIS while the headings in this source are UTF-8, so the text is converted
  // before the search.
  std::string report = SjisToUtf8(reportSjis);
  std::smatch m;
  // The heading enters the pattern unescaped, so it must hold no characters special to a regular
  // expression. The value ends at the next tag.
  std::regex row(heading + "</TH><TD WIDTH=50>　</TD><TD>([^<]*)</TD>");
  return std::regex_search(report, m, row) ? m[1].str() : "(no row)";
}

TEST_F(BatchIndexTest, FiguresAgreeWithEveryReportLayout) {
  for (int script = 0; script <= 1; ++script) {
    options_.UseDHTML = script;
    Run({"A.PED", "B.PED", "D.PED"});
    std::string page = Out("index.html");
    for (const char* name : {"A", "B", "D"}) {
      SCOPED_TRACE(std::string(name) + (script ? " script" : " static"));
      std::string report = Out(std::string(name) + ".html");
      std::string weak = AnalysisValue(report, "<font color=\"#FF0000\">欠点</font>");
      std::string balance = AnalysisValue(report, "影響度バランス");
      EXPECT_THAT(page, HasSubstr("<a href=\"" + std::string(name) + ".html\">"));
      EXPECT_THAT(page, HasSubstr("<td>" + weak + "</td><td data-key=\""));
      EXPECT_THAT(page, HasSubstr("\">" + balance + "</td><td class=\"n\" data-key="));
      // The script page counts repeat-only entries too; the index counts as the static one.
      if (script == 0) {
        std::string kinds = AnalysisValue(report, "種類・数");
        EXPECT_THAT(page, HasSubstr("data-key=\"" + kinds + "\">" + kinds + "</td><td>"));
      }
    }
  }
}

// The No. of each line of a table, one after the other.
std::string Numbers(const std::string& csv) {
  std::string numbers;
  for (size_t line = csv.find("\r\n"); line + 2 < csv.size(); line = csv.find("\r\n", line + 2)) {
    numbers += csv.substr(line + 2, csv.find(',', line) - line - 2) + " ";
  }
  return numbers;
}

// The foals of B with each fixture horse as their sire, ranked by the figures their workers
// read, on one worker and on several.
TEST_F(BatchIndexTest, MatingIndexRanksTheFoalsByFiguresReadOnAnyNumberOfWorkers) {
  settings_.Matings = MatingSettings{kTestData + "B.PED", false};
  const std::vector<std::string> sires = {"A.PED", "B.PED", "D.PED", "E.PED"};
  settings_.Jobs = 1;
  ASSERT_EQ(Run(sires).Value, RunOutcome::Completed);
  const std::string page = Out("B-matings.html");
  const std::string table = Out("B-matings.csv");
  const std::string crosses = Out("B-matings-crosses.csv");
  // 29, 32 less E's 1 不明, and 32 弱点・欠点; then B with itself, S&am 2・4×2・4.
  EXPECT_EQ(Numbers(table), "1 4 3 2 ");
  EXPECT_EQ(Numbers(crosses), "1 2 2 ");
  // The foal of B with itself has F = (1 + F of B) / 2, F of B 13.28125 %.
  EXPECT_THAT(table, HasSubstr(",7-5-7-5,56.64,24.9,0,S&am 2・4×2・4 (62.500 %),近親,B.PED,"));
  EXPECT_THAT(page, HasSubstr("<th><a href=\"ExB.html\">Eve</a></th>"));
  settings_.Jobs = 4;
  ASSERT_EQ(Run(sires).Value, RunOutcome::Completed);
  EXPECT_EQ(Out("B-matings.html"), page);
  EXPECT_EQ(Out("B-matings.csv"), table);
  EXPECT_EQ(Out("B-matings-crosses.csv"), crosses);
}

// The classic pages show no figures, and the index shows the same ones: the figures of every
// horse, not those of the horse before it.
TEST_F(BatchIndexTest, IndexIsTheSameForClassicPages) {
  const std::vector<std::string> horses = {"E.PED", "A.PED", "D.PED", "B.PED"};
  for (int script = 0; script <= 1; ++script) {
    SCOPED_TRACE(script);
    options_.UseDHTML = script;
    options_.Classic = 0;
    Run(horses);
    const std::string page = Out("index.html");
    const std::string table = Out("index.csv");
    options_.Classic = 1;
    Run(horses);
    EXPECT_EQ(Out("index.html"), page);
    EXPECT_EQ(Out("index.csv"), table);
    EXPECT_THAT(table, HasSubstr(",4-0-0-4,3.13,11.7,2,"));
  }
  settings_.Matings = MatingSettings{kTestData + "B.PED", false};
  options_.Classic = 0;
  Run(horses);
  const std::string matings = Out("index.csv");
  options_.Classic = 1;
  Run(horses);
  EXPECT_EQ(Out("index.csv"), matings);
}

TEST_F(BatchIndexTest, CancelledOrTurnedOffRunWritesNoIndex) {
  EXPECT_EQ(Run({"A.PED", "B.PED"}, true).Value, RunOutcome::Cancelled);
  // Each report is put in place by its own analysis unit, so those finished before the
  // cancellation stay. The exact list also shows that neither index file was written.
  EXPECT_THAT(FilesIn(root_ / "out"), ElementsAre("A.html", "B.html"));
  settings_.WriteIndex = false;
  EXPECT_EQ(Run({"A.PED", "B.PED"}).Value, RunOutcome::Completed);
  EXPECT_THAT(FilesIn(root_ / "out"), ElementsAre("A.html", "B.html"));
}

TEST_F(BatchIndexTest, IndexThatCannotBeWrittenFailsTheRunAndKeepsTheReports) {
  // A folder in the place of the index file makes writing it fail.
  fs::create_directories(root_ / "out" / "index.csv");
  RunOutcome outcome = Run({"A.PED", "B.PED"});
  // A failed index does not stop the finish unit, but any recorded failure turns Completed into
  // Failed.
  EXPECT_EQ(outcome.Value, RunOutcome::Failed);
  ASSERT_EQ(outcome.Failures.size(), 1u);
  EXPECT_EQ(outcome.Failures[0].Step, RunStep::WriteIndex);
  EXPECT_EQ(outcome.Failures[0].File, settings_.Destination + "index.csv");
  // The reason stands alone because the failure names the same file as the error; for an error
  // about another file the cause would keep that file's path.
  EXPECT_EQ(outcome.Failures[0].Cause, "Is a directory");
  // The page was written; no temporary file is left.
  EXPECT_THAT(FilesIn(root_ / "out"), ElementsAre("A.html", "B.html", "index.csv", "index.html"));
  // The folder in the way is left as it was, not replaced by the file.
  EXPECT_TRUE(fs::is_directory(root_ / "out" / "index.csv"));
}

TEST_F(BatchIndexTest, ReportNamedIndexIsNotOverwritten) {
  fs::create_directories(root_ / "src");
  // The report of index.PED is index.html, the very name the index page would otherwise take.
  fs::copy_file(kTestData + "B.PED", root_ / "src" / "index.PED");
  settings_.Source = (root_ / "src").string() + "/";
  ASSERT_EQ(Run({"index.PED"}).Value, RunOutcome::Completed);
  // Both index files take the underscore, although only the page's name clashes with a report.
  EXPECT_THAT(FilesIn(root_ / "out"), ElementsAre("_index.csv", "_index.html", "index.html"));
  // The two pages are told apart by their doctypes: a static report opens with the longer PUBLIC
  // form, the index with the short one.
  EXPECT_THAT(Out("index.html"), testing::StartsWith("<!DOCTYPE HTML PUBLIC"));
  EXPECT_THAT(Out("_index.html"), HasSubstr("<a href=\"index.html\">&lt;B&amp;&gt;</a>"));
}

}  // namespace
