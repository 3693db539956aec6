#include "app/batch/index/batch_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/batch/index/index_text.h"
#include "platform/codepage.h"
#include "platform/text_file_writer.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A position is a generation and a slot in it; slots in the upper half of the generation's 2^n are
// the dam's side. An occurrence in generation n adds 1/2^n: {5, 16} and {4, 0} give 1/32 + 1/16 =
// 9.375 %.
TEST(CrossNotation, SireSideFirstEachSideInGenerationOrder) {
  struct Case {
    std::vector<SlotPos> positions;  // in the cross analysis' order: the dam's side first
    std::string notation;
  } cases[] = {
      {{{5, 16}, {4, 0}}, "4×5 (9.375 %)"},
      {{{5, 16}, {4, 0}, {5, 2}}, "4・5×5 (12.500 %)"},
      {{{3, 4}, {1, 0}}, "1×3 (62.500 %)"},              // the sire itself is a cross
      {{{2, 3}, {4, 12}, {3, 1}}, "3×2・4 (43.750 %)"},  // the dam's side twice
  };
  for (const Case& c : cases) {
    CrossEntry e{"X", c.positions, {}, kFlagCross};
    EXPECT_EQ(CrossNotation(e), c.notation);
  }
}

TEST(IndexBaseName, NeverTheNameOfAReport) {
  auto rows = [](std::vector<std::string> reports) {
    std::vector<IndexRow> out;
    for (std::string& report : reports) {
      IndexRow row;
      row.ReportFile = std::move(report);
      out.push_back(row);
    }
    return out;
  };
  EXPECT_EQ(IndexBaseName(rows({"A.html", "index2.html"})), "index");
  EXPECT_EQ(IndexBaseName(rows({"A.html", "INDEX.html"})), "_index");
  EXPECT_EQ(IndexBaseName(rows({"index.html", "_Index.html"})), "__index");
  // Only the names it would take count: those after it are no hindrance, nor are names that
  // merely end like it.
  EXPECT_EQ(IndexBaseName(rows({"__index.html", "x_index.html", "index.htm"})), "index");
  EXPECT_EQ(IndexBaseName(rows({"__INDEX.HTML", "index.html"})), "_index");
}

// A matings index takes its name from the fixed parent's file, as the reports take theirs.
TEST(IndexFileBase, MatingsAreNamedForTheFixedParent) {
  struct Case {
    std::string_view fixedFile;
    std::vector<std::string> reports;
    std::string base;
  } cases[] = {
      {"mares/Mama.PED", {"PapaxMama.html"}, "Mama-matings"},
      {"Mama.ped", {}, "Mama-matings"},
      // The stem's bytes as they are: a Shift-JIS name stays Shift-JIS.
      {"\x83\x41.PED", {}, "\x83\x41-matings"},
      {"Mama.PED", {"mama-MATINGS.html"}, "_Mama-matings"},
  };
  for (const Case& c : cases) {
    IndexMatings matings{"Mama", false, c.fixedFile};
    EXPECT_EQ(IndexFileBase(c.reports, &matings), c.base) << c.fixedFile;
  }
  EXPECT_EQ(IndexFileBase({"PapaxMama.html"}), "index");
}

TEST(IndexCsv, QuotesFieldsWhereTheyNeedIt) {
  struct Case {
    std::string failure;
    std::string field;
  } cases[] = {
      {"plain text", "plain text"},
      {"a, b", "\"a, b\""},
      {"\"quoted\"", "\"\"\"quoted\"\"\""},      // quotes at both ends
      {"one \"\" two", "\"one \"\"\"\" two\""},  // two quotes together
      {"line\nbreak", "\"line\nbreak\""},        // a line break inside a field
      {"carriage\rreturn", "\"carriage\rreturn\""},
      // What a spreadsheet would run as a formula is quoted behind an apostrophe.
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1", "\"'+1\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\tcmd", "\"'\tcmd\""},
      {"\rcmd", "\"'\rcmd\""},
      {"a=1", "a=1"},  // only the first character counts
      {" =1", " =1"},
  };
  for (const Case& c : cases) {
    IndexRow row;
    row.PedFile = "X.PED";
    row.Failure = c.failure;
    std::string csv = IndexCsv({row});
    EXPECT_EQ(csv.substr(csv.find("\n1,") + 1), "1,,,,,,,,,,,X.PED," + c.field + "\n") << c.failure;
  }
}

// The cross horse table counts a cross under its head as it is spelt, and names each horse once
// however it is spelt: a half-width name is the full-width one it shows as.
TEST(IndexPage, CrossHorsesByTheirHeadsSpellingAndNamesAsTheyShow) {
  const std::string halfWidth = "\xB1\xB2";          // ｱｲ
  const std::string fullWidth = "\x83\x41\x83\x43";  // アイ
  auto horse = [](const std::string& name, std::vector<IndexCross> crosses) {
    IndexRow row;
    row.PedFile = name + ".PED";
    row.HorseName = name;
    row.Kinds = static_cast<int>(crosses.size());
    row.Crosses = std::move(crosses);
    return row;
  };
  const std::vector<IndexRow> rows = {
      horse("H1", {{fullWidth, {halfWidth, "Kin"}, "3×4 (18.750 %)"}}),
      horse("H2", {{fullWidth, {fullWidth}, "4×4 (12.500 %)"}}),
      horse("H3", {{halfWidth, {halfWidth}, "4×4 (12.500 %)"}}),
  };
  const std::string page = IndexPage(rows);
  const std::string table = page.substr(page.find("<table id=\"crosses\">"));
  EXPECT_THAT(table, HasSubstr("<tr><td>アイ, Kin</td><td class=\"n\" data-key=\"2\">2</td>"
                               "<td>H1, H2</td></tr>\n<tr><td>アイ</td><td class=\"n\" "
                               "data-key=\"1\">1</td><td>H3</td></tr>"));
}

// Rows enough for the texts to reach the files in several pieces.
std::vector<IndexRow> ManyRows(int count) {
  std::vector<IndexRow> rows;
  for (int i = 0; i < count; ++i) {
    IndexRow row;
    row.PedFile = "H" + std::to_string(i) + ".PED";
    row.ReportFile = "H" + std::to_string(i) + ".html";
    row.HorseName = "Horse " + std::to_string(i);
    row.Kinds = 2;
    // The head changes with i % 50 while the shown names stay the same, so 1000 rows give 50
    // separate crosses of 20 horses, all reading "Rare, Kin".
    row.Crosses = {{"Popular", {"Popular"}, "3×4 (18.750 %)"},
                   {"Rare" + std::to_string(i % 50), {"Rare", "Kin"}, "4×4 (12.500 %)"}};
    row.WeakAndDefect = "無し・32";
    row.InfluenceBalance = "5-0-3-1";
    rows.push_back(std::move(row));
  }
  return rows;
}

size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

TEST(WriteBatchIndex, LongRunReachesTheFilesWhole) {
  const int kRows = 1000;
  std::vector<IndexRow> rows = ManyRows(kRows);
  fs::path folder = MakeTempFolder("batch_index_long_");
  WriteBatchIndex(folder.string() + "/", rows);
  std::string page = ReadBytes(folder / "index.html");
  std::string csv = ReadBytes(folder / "index.csv");
  fs::remove_all(folder);

  ASSERT_GT(page.size(), 4u << 16);  // pieces are 64 KiB
  std::string whole;
  AppendWithCrLf(whole, IndexPage(rows));
  EXPECT_EQ(page, whole);
  EXPECT_EQ(Occurrences(page, "\n"), Occurrences(page, "\r\n"));
  EXPECT_THAT(page, testing::EndsWith("</body>\r\n</html>\r\n"));
  for (int i : {1, 2, 500, kRows}) {
    std::string n = std::to_string(i);
    EXPECT_EQ(Occurrences(page, "<tr><td class=\"n\" data-key=\"" + n + "\">" + n + "</td>"), 1u)
        << i;
  }
  // Popular is in every row; each Rare in every fiftieth.
  EXPECT_THAT(page, HasSubstr("<tr><td>Popular</td><td class=\"n\" data-key=\"1000\">1000</td>"));
  EXPECT_THAT(page, HasSubstr("<tr><td>Rare, Kin</td><td class=\"n\" data-key=\"20\">20</td>"));
  EXPECT_EQ(Occurrences(page, "<a href=\"H999.html\">Horse 999</a>"), 1u + 2u);

  whole.clear();
  AppendWithCrLf(whole, IndexCsv(rows));
  EXPECT_EQ(csv, whole);
  EXPECT_EQ(Occurrences(csv, "\r\n"), 1u + kRows);
  EXPECT_THAT(csv, testing::EndsWith("\r\n1000,Horse 999,2,\"Popular 3×4 (18.750 %) / Rare, Kin "
                                     "4×4 (12.500 %)\",無し・32,5-0-3-1,,,0,,,H999.PED,\r\n"));
}

// A pool number only says where to look first: a name whose number another name had before (a
// horse of another run's pool, or of another pedigree) is still found by its text, and each
// name keeps one entry whichever way it is found.
TEST(IndexNameTexts, PoolNumbersFindTheNameOnlyWhileTheyNameItsText) {
  IndexNameTexts texts;
  IndexName& first = texts.Of("Alpha", 5);
  EXPECT_EQ(&texts.Of("Alpha", 5), &first);
  EXPECT_EQ(&texts.Of("Alpha"), &first);
  IndexName& other = texts.Of("Beta", 5);
  EXPECT_NE(&other, &first);
  EXPECT_EQ(other.Text->Plain, "Beta");
  EXPECT_EQ(&texts.Of("Alpha", 5), &first);
  EXPECT_EQ(&texts.Of("Alpha", 900), &first);  // beyond every number met so far
  EXPECT_EQ(&texts.Of("Beta"), &other);
  EXPECT_EQ(first.Text->Plain, "Alpha");
}

// A spelling's notebook entry is kept per notebook: texts that outlive a notebook look the
// names up again in the next one, and a name the notebook lacks stays unnoted.
TEST(IndexNameTexts, NotebookEntriesAreThoseOfTheNotebookAsked) {
  const AncestorNotebook first = AncestorNotebook::Parse("Alpha\t*\r\n");
  const AncestorNotebook second = AncestorNotebook::Parse("Beta\t+\r\n");
  IndexNameTexts texts;
  const IndexName& alpha = texts.Of("Alpha");
  const IndexName& beta = texts.Of("Beta");
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_NE(texts.NotedAs(alpha, first), nullptr);
    EXPECT_EQ(texts.NotedAs(alpha, first)->Mark, "*");
    EXPECT_EQ(texts.NotedAs(beta, first), nullptr);
  }
  EXPECT_EQ(texts.NotedAs(alpha, second), nullptr);
  ASSERT_NE(texts.NotedAs(beta, second), nullptr);
  EXPECT_EQ(texts.NotedAs(beta, second)->Mark, "+");
  const IndexName& later = texts.Of("Alpha (GB)");  // met after the first look-ups
  EXPECT_EQ(texts.NotedAs(later, second), nullptr);
}

// A plain run's rows come to the index files with their line ends made where the rows were
// made: the files are those of the whole texts with their line ends made at once, also for
// line feeds within a row (a name with one, in the horse table, the cross horse table and a
// quoted field; a failure's sentence of two lines).
TEST(BatchIndexBuilder, RowsWithTheirLineEndsGiveTheFilesOfTheWholeTexts) {
  std::vector<IndexRow> rows = ManyRows(300);
  rows[7].HorseName = "Line\nFeed";
  rows[9].Failure = "PEDファイルではありません\n行 3";
  rows[9].ReportFile.clear();
  TempFolder folder("batch_index_builder_");
  {
    BatchIndexBuilder builder(folder.Path().string() + "/");
    IndexNameTexts texts;
    IndexRowText text;
    RenderedIndexRow rendered;
    std::string field;
    for (const IndexRow& row : rows) {
      ReadRowText(row, texts, text);
      RenderIndexRow(text, false, field, rendered, LineEnds::CrLf);
      builder.AddRow(rendered);
    }
    builder.Write();
  }
  const std::string page = ReadBytes(folder.Path() / "index.html");
  std::string whole;
  AppendWithCrLf(whole, IndexPage(rows));
  EXPECT_EQ(page, whole);
  EXPECT_THAT(page, HasSubstr("Line\r\nFeed</a>, "));  // in the cross horse table
  EXPECT_THAT(page, HasSubstr("ありません\r\n行 3"));
  whole.clear();
  AppendWithCrLf(whole, IndexCsv(rows));
  EXPECT_EQ(ReadBytes(folder.Path() / "index.csv"), whole);
}

}  // namespace

// Each case: `first` comes before `second` whichever the run meets first.
TEST(MatingOrder, CloseCrossesAndFailuresInGroupsThenEachTieBreaker) {
  const MatingRank failed{.Failed = true};
  struct Case {
    const char* why;
    MatingRank first;
    MatingRank second;
  } cases[] = {
      {"no close cross before a close one, however it ranks else",
       {false, false, 30, 0, 5, 0.25},
       {false, true, 0, 9, 0, 0.0}},
      {"a close cross before a failure", {false, true, 30, 0, 5, 0.5}, failed},
      {"no close cross before a failure", {false, false, 32, 0, 0, 0.0}, failed},
      {"fewer 弱点 and 欠点 less 不明", {false, false, 2, 1, 9, 0.2}, {false, false, 3, 8, 0, 0.0}},
      {"the same within the close group", {false, true, 2, 1, 9, 0.3}, {false, true, 3, 8, 0, 0.3}},
      {"then more kinds", {false, false, 2, 5, 9, 0.2}, {false, false, 2, 4, 0, 0.0}},
      {"then fewer 不明", {false, false, 2, 5, 1, 0.2}, {false, false, 2, 5, 2, 0.0}},
      {"then the lower F", {false, false, 2, 5, 1, 0.03125}, {false, false, 2, 5, 1, 0.0625}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(MatingOrder({c.first, c.second}), ElementsAre(0, 1)) << c.why;
    EXPECT_THAT(MatingOrder({c.second, c.first}), ElementsAre(1, 0)) << c.why;
  }
  // Equal ranks, failures too, keep run order.
  const MatingRank same{false, false, 2, 5, 1, 0.0625};
  EXPECT_THAT(MatingOrder({failed, same, failed, same}), ElementsAre(1, 3, 0, 2));
  EXPECT_THAT(MatingOrder({}), ElementsAre());
}
