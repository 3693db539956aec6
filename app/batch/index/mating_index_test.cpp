// The index of a run of matings: its groups, the grid of the crosses of its first matings and
// the table of every mating's crosses, from rows made by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/batch/index/batch_index.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const IndexMatings kMare = {"Mare", false, "Mare.PED"};  // the stallions are the others

IndexCross Cross(std::string name, std::string notation, int blood, uint8_t caution = kCautionNone,
                 std::vector<std::string> names = {}) {
  if (names.empty()) names = {name};
  return {std::move(name), std::move(names), std::move(notation), blood, caution};
}

// The mating of `stallion` with the mare: its report is "<stallion>xMare.html".
IndexRow Mating(const std::string& stallion, std::vector<IndexCross> crosses) {
  IndexRow row;
  row.PedFile = stallion + ".PED";
  row.ReportFile = stallion + "xMare.html";
  row.HorseName = stallion + "xMare";
  row.OtherParent = stallion;
  row.Kinds = static_cast<int>(crosses.size());
  row.Crosses = std::move(crosses);
  row.WeakAndDefect = "無し・30";
  row.InfluenceBalance = "0-0-0-0";
  row.Inbreeding = "1.00";
  row.Completeness = "50.0";
  row.Strongest = row.Crosses.empty() ? -1 : 0;
  for (const IndexCross& cross : row.Crosses) row.Caution |= cross.Caution & kCautionClose;
  return row;
}

IndexRow FailedMating(const std::string& stallion) {
  IndexRow row;
  row.PedFile = stallion + ".PED";
  row.OtherParent = stallion;
  row.Failure = "failed";
  return row;
}

std::string Between(const std::string& text, const std::string& start, const std::string& end) {
  size_t from = text.find(start);
  if (from == std::string::npos) return "(no " + start + ")";
  from += start.size();
  return text.substr(from, text.find(end, from) - from);
}

std::string Grid(const std::vector<IndexRow>& rows) {
  return Between(IndexPage(rows, &kMare), "<table id=\"cross-grid\" class=\"grid\">\n", "</table>");
}

TEST(MatingIndexGrid, RowsByMatingsThenBloodQuantityThenNameWithEmptyCells) {
  std::vector<IndexRow> rows = {
      Mating("S1", {Cross("X", "3×4 (18.750 %)", 96), Cross("Y", "4×4 (12.500 %)", 64),
                    Cross("Z", "5×5 (6.250 %)", 32)}),
      // X's full sister counts as X and is named in its row; B is met before A.
      Mating("S2",
             {Cross("X", "4×4 (12.500 %)", 64, kCautionNone, {"X", "Xsister"}),
              Cross("Y", "2×3 (37.500 %)", 192, kCautionClose), Cross("B", "4×4 (12.500 %)", 64)}),
      // Two bands of one horse share its cell.
      Mating("S3",
             {Cross("Z", "4×5 (9.375 %)", 48), Cross("A", "4×4 (12.500 %)", 64, kCautionHomonym),
              Cross("Z", "8×8 (0.781 %)", 4)}),
      FailedMating("S4"),  // no column
  };
  EXPECT_EQ(Grid(rows),
            "<thead><tr><th>クロス馬</th><th><a href=\"S1xMare.html\">S1</a></th>"
            "<th><a href=\"S2xMare.html\">S2</a></th><th><a href=\"S3xMare.html\">S3</a></th>"
            "</tr></thead>\n<tbody>\n"
            // Y, X and Z are in two matings each; Y has the largest cross, then X.
            "<tr><th>Y</th><td>4×4<br>12.500 %</td><td class=\"close\">2×3<br>37.500 %</td>"
            "<td></td></tr>\n"
            "<tr><th>X, Xsister</th><td>3×4<br>18.750 %</td><td>4×4<br>12.500 %</td><td></td>"
            "</tr>\n"
            "<tr><th>Z</th><td>5×5<br>6.250 %</td><td></td><td>4×5<br>9.375 %<br>8×8<br>0.781 %"
            "</td></tr>\n"
            // A and B alike but for their names.
            "<tr><th>A</th><td></td><td></td><td>4×4<br>12.500 %<br>同名異馬</td></tr>\n"
            "<tr><th>B</th><td></td><td>4×4<br>12.500 %</td><td></td></tr>\n"
            "</tbody>\n");
}

TEST(MatingIndexGrid, OnlyTheFirstFiftyMatingsHaveAColumn) {
  std::vector<IndexRow> rows;
  for (int i = 1; i <= 51; ++i) {
    std::vector<IndexCross> crosses = {Cross("Common", "4×4 (12.500 %)", 64)};
    if (i == 51) crosses.push_back(Cross("Late", "3×3 (25.000 %)", 128));
    rows.push_back(Mating("S&" + std::to_string(i), crosses));
  }
  rows.insert(rows.begin() + 10, FailedMating("Failed"));
  std::string grid = Grid(rows);
  // The stallion's name, escaped, links to the report, its name percent-encoded.
  EXPECT_THAT(grid, HasSubstr("<th>クロス馬</th><th><a href=\"S%261xMare.html\">S&amp;1</a></th>"));
  EXPECT_THAT(grid, HasSubstr("<a href=\"S%2650xMare.html\">S&amp;50</a></th></tr></thead>"));
  EXPECT_THAT(grid, Not(HasSubstr("S&amp;51")));
  EXPECT_THAT(grid, Not(HasSubstr("Late")));
  std::string common = "<tr><th>Common</th>";
  for (int i = 0; i < 50; ++i) common += "<td>4×4<br>12.500 %</td>";
  EXPECT_THAT(grid, HasSubstr(common + "</tr>\n</tbody>\n"));
}

// Each row of the horses' table as the other parent's name in brackets.
std::string Groups(const std::vector<IndexRow>& rows) {
  std::string table = Between(IndexPage(rows, &kMare), "</thead>\n", "</table>");
  static const std::regex row(R"(<tr><td class="n".*?</td><td>.*?</td><td>([^<]*)</td>.*?</tr>\n)");
  return std::regex_replace(table, row, "[$1]");
}

TEST(MatingIndexPage, CloseAndFailedMatingsUnderHeadingsOfTheirOwn) {
  const IndexRow plain = Mating("S1", {Cross("X", "3×3 (25.000 %)", 128)});
  const IndexRow close = Mating("S2", {Cross("Y", "2×3 (37.500 %)", 192, kCautionClose)});
  const std::string closeHeading =
      "</tbody>\n<tbody class=\"group\"><tr><th colspan=\"13\">近親（血量が 25 % を超えるクロス）"
      "のある配合</th></tr></tbody>\n<tbody>\n";
  const std::string failedHeading =
      "</tbody>\n<tbody class=\"group\"><tr><th colspan=\"13\">解析できなかった配合</th></tr>"
      "</tbody>\n<tbody>\n";
  struct Case {
    std::vector<IndexRow> rows;  // in the order of the index
    std::string groups;
  } cases[] = {
      {{plain, close, close, FailedMating("S3")},
       "<tbody>\n[S1]" + closeHeading + "[S2][S2]" + failedHeading + "[S3]</tbody>\n"},
      {{close, FailedMating("S3")},
       "<tbody>\n" + closeHeading + "[S2]" + failedHeading + "[S3]</tbody>\n"},
      {{plain, plain}, "<tbody>\n[S1][S1]</tbody>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Groups(c.rows), c.groups);
}

TEST(IndexCrossesCsv, ALinePerMatingAndCrossInIndexOrder) {
  IndexRow formula = Mating("=cmd", {Cross("@Bad", "4×4 (12.500 %)", 64)});
  std::vector<IndexRow> rows = {
      Mating("S1", {Cross("X", "3×4 (18.750 %)", 96, kCautionNone, {"X", "Xsister"}),
                    Cross("Y", "2×3 (37.500 %)", 192, kCautionClose | kCautionHomonym)}),
      Mating("S2", {}),
      FailedMating("S3"),
      formula,
  };
  EXPECT_EQ(IndexCrossesCsv(rows, kMare),
            "\xEF\xBB\xBFNo.,馬名,種牡馬,クロス馬,クロス,血量,注意\n"
            "1,S1xMare,S1,\"X, Xsister\",3×4,18.750,\n"
            "1,S1xMare,S1,Y,2×3,37.500,近親・同名異馬\n"
            "4,\"'=cmdxMare\",\"'=cmd\",\"'@Bad\",4×4,12.500,\n");
}

TEST(CrossesTableName, BesideTheIndexTable) {
  EXPECT_EQ(CrossesTableName("index.csv"), "index-crosses.csv");
  EXPECT_EQ(CrossesTableName("out/_index.csv"), "out/_index-crosses.csv");
  EXPECT_EQ(CrossesTableName("Mare-matings.csv"), "Mare-matings-crosses.csv");
}

}  // namespace
