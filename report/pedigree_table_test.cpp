/*
 * Checks the HTML of the static page's pedigree table in layouts 0 to 2. The text of a blank
 * pedigree is compared row by row, with BodyRow cutting single rows out of the table. Seeded
 * random pedigrees then test properties that hold for other contents too: cells fill each row
 * without gap or overlap, and the coloured marker cells agree with ComputeBadPos and with the
 * returned counts. A last test looks for very long cells in page order. The horse's options must
 * be set before its table is composed, since the composing reads them from the horse.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "report/page_rules.h"
#include "report/report_test_support.h"
#include "report/static_page.h"

namespace {

// The marker beside a fifth-generation position spans four rows because 128 rows shared by 32
// positions give 4 each. Red is BadPos value 1, which the blank pedigree gets in the rows compared
// below.
const std::string kRed = "<TD ROWSPAN=4 WIDTH=3 BGCOLOR=\"#FF0000\">&nbsp;</TD>";
const std::string kBlue = "<TD ROWSPAN=4 WIDTH=3 BGCOLOR=\"#0000FF\">&nbsp;</TD>";
const std::string kPlainMark = "<TD ROWSPAN=4 WIDTH=3>&nbsp;</TD>";
// The cells of generations 7 to 9 of an empty pedigree, plain.
const std::string kEmptyOuter =
    "\n\t<TD></TD><TD></TD>\n\t<TD></TD>\n\t<TD></TD><TD></TD>\n"
    "\t<TD></TD>\n\t<TD></TD>\n\t<TD></TD>\n\t<TD></TD>\n</TR>";

// Row j of the table body ("<TR>" up to "</TR>"), the two header rows being rows -2 and -1.
std::string BodyRow(const std::string& table, int j) {
  // Skips j + 2 row ends of six characters each, LF included, so row 0 starts after two of them.
  // The returned text keeps "</TR>" but not its LF. Row j must exist in the table.
  size_t at = 0;
  for (int i = -2; i < j; ++i) at = table.find("</TR>\n", at) + 6;
  return table.substr(at, table.find("</TR>\n", at) + 5 - at);
}

std::string Table(ReportHorse& a) {
  BadPosCounts counts;
  return PedigreeTableRows(a, counts);
}

class PedigreeTable : public ::testing::Test {
 protected:
  std::string TableIn(int layout) {
    // Only the layout changes between calls; the other options keep what the fixture holds.
    options.OutPattern = layout;
    a.Options = options;
    return Table(a);
  }
  ReportHorse a;
  RunOptions options;
};

TEST_F(PedigreeTable, HeaderRowsPerLayout) {
  std::string header0 =
      "<TR><TH>\x82\x50</TH><TH>\x82\x51</TH><TH>\x82\x52</TH><TH>\x82\x53</TH>"
      "<TH COLSPAN=2>\x82\x54</TH>";
  // The spans add up to the table's width: 4 * 2 + 3 and the ten cells of `rest` make 21 columns,
  // while layout 0 has 4 + 2 + 10 = 16.
  std::string header12 =
      "<TR><TH COLSPAN=2>\x82\x50</TH><TH COLSPAN=2>\x82\x51</TH><TH COLSPAN=2>\x82\x52</TH>"
      "<TH COLSPAN=2>\x82\x53</TH><TH COLSPAN=3>\x82\x54</TH>";
  std::string rest =
      "<TH>\x82\x55</TH><TH>\x82\x56</TH><TH></TH><TH>\x82\x57\x95\x83</TH>"
      "<TH>\x82\x57\x95\xEA</TH><TH></TH><TH>\x82\x57\x95\x83\x95\x83</TH>"
      "<TH><font size=-3>\x95\x83\x95\xEA</font></TH><TH>\x82\x57\x95\xEA\x95\x83</TH>"
      "<TH><font size=-3>\x95\xEA\x95\xEA</font></TH></TR>\n";
  std::string widths =
      "<TR><TD><TD WIDTH=10><TD><TD WIDTH=10><TD><TD WIDTH=10><TD><TD WIDTH=10><TD>"
      "<TD WIDTH=10></TR>\n";
  // Layout 0 has an empty second header row in place of the widths, so BodyRow can skip two rows
  // in every layout.
  EXPECT_THAT(TableIn(0), ::testing::StartsWith(header0 + rest + "<TR></TR>\n<TR>"));
  EXPECT_THAT(TableIn(1), ::testing::StartsWith(header12 + rest + widths + "<TR>"));
  EXPECT_THAT(TableIn(2), ::testing::StartsWith(header12 + rest + widths + "<TR>"));
  EXPECT_THAT(TableIn(2), ::testing::EndsWith("</TR>\n</TABLE>\n"));
}

TEST_F(PedigreeTable, RowsOfLayoutZero) {
  std::string table = TableIn(0);
  EXPECT_EQ(BodyRow(table, 0),
            "<TR>\n\t<TD ROWSPAN=64></TD>\n\t<TD ROWSPAN=32></TD>\n\t<TD ROWSPAN=16></TD>"
            "\n\t<TD ROWSPAN=8></TD>\n\t<TD ROWSPAN=4></TD>" +
                kRed + "\n\t<TD ROWSPAN=2></TD>" + kEmptyOuter);
  // Row 1 starts nothing before generation 7, as generation 6's cells are two rows high and the
  // next begins in row 2.
  EXPECT_EQ(BodyRow(table, 1), "<TR>" + kEmptyOuter);
  // Row 4 is where position 1 of generation 5 and position 2 of generation 6 begin; generation 4's
  // first cell still reaches down to row 7.
  EXPECT_EQ(BodyRow(table, 4),
            "<TR>\n\t<TD ROWSPAN=4></TD>" + kRed + "\n\t<TD ROWSPAN=2></TD>" + kEmptyOuter);
}

TEST_F(PedigreeTable, RowsOfLayoutOne) {
  std::string table = TableIn(1);
  EXPECT_EQ(BodyRow(table, 0), "<TR>\t<TD COLSPAN=8></TD>\n\t<TD COLSPAN=2 ROWSPAN=4></TD>" + kRed +
                                   "\n\t<TD ROWSPAN=2></TD>" + kEmptyOuter);
  EXPECT_EQ(BodyRow(table, 22),
            "<TR>\n\t<TD COLSPAN=3 ROWSPAN=20></TD><TD ROWSPAN=20></TD>"
            "\n\t<TD COLSPAN=3 ROWSPAN=4></TD><TD ROWSPAN=4></TD>\n\t<TD ROWSPAN=2></TD>" +
                kEmptyOuter);
  // Row 2: inside the sire's line but outside every cell down to generation 4's.
  EXPECT_EQ(BodyRow(table, 2),
            "<TR>\t<TD COLSPAN=6></TD>\n\t<TD COLSPAN=2 ROWSPAN=4></TD>"
            "\n\t<TD ROWSPAN=2></TD>" +
                kEmptyOuter);
}

TEST_F(PedigreeTable, RowsOfLayoutTwo) {
  std::string table = TableIn(2);
  EXPECT_EQ(BodyRow(table, 0),
            "<TR>\t<TD COLSPAN=10></TD>" + kRed + "\n\t<TD ROWSPAN=2></TD>" + kEmptyOuter);
  EXPECT_EQ(BodyRow(table, 7), "<TR>\t<TD COLSPAN=4></TD>\t<TD COLSPAN=2></TD>" + kEmptyOuter);
  // Generation 4 covers generation 5's columns, and the marked cell follows it.
  EXPECT_EQ(BodyRow(table, 3),
            "<TR>\t<TD COLSPAN=6></TD>\n\t<TD COLSPAN=3 ROWSPAN=2></TD><TD ROWSPAN=2></TD>" +
                kEmptyOuter);
}

// Walks the body rows as a browser lays out a table: cells fill the columns left free by the
// cells reaching down from rows above.
void ExpectEveryRowCovers(const std::string& table, int columns, const std::string& label) {
  // A cell with ROWSPAN=4 in row 0 stores 4 here: its columns are taken in rows 0 to 3 and free
  // again in row 4.
  std::vector<int> busyUntil(columns, 0);  // first row in which the column is free again
  for (int j = 0; j < 128; ++j) {
    std::string row = BodyRow(table, j);
    int col = 0;
    for (size_t at = row.find("<TD"); at != std::string::npos; at = row.find("<TD", at + 3)) {
      std::string tag = row.substr(at, row.find('>', at) - at);
      auto number = [&tag](const char* attr) {
        size_t p = tag.find(attr);
        // An absent attribute means a span of 1, as in HTML; stoi stops at the first character
        // after the digits.
        return p == std::string::npos ? 1 : std::stoi(tag.substr(p + std::strlen(attr)));
      };
      while (col < columns && busyUntil[col] > j) ++col;
      int span = number("COLSPAN="), rows = number("ROWSPAN=");
      ASSERT_LE(col + span, columns) << label << " row " << j << ": " << row;
      for (int c = col; c < col + span; ++c) {
        // The skip above only finds the first free column, so a wide cell could still run into one
        // held from above further right.
        ASSERT_LE(busyUntil[c], j) << label << " row " << j << " column " << c;
        busyUntil[c] = j + rows;
      }
      col += span;
    }
    // Once the row's cells are placed, a column still free would show as a hole in the table.
    for (int c = 0; c < columns; ++c) {
      ASSERT_GT(busyUntil[c], j) << label << " row " << j << " leaves column " << c << " free";
    }
  }
}

// A pedigree with random names and marks, and entries for the marked horses.
void FillRandomly(ReportHorse& a, unsigned seed) {
  // The generator's sequence is fixed by the standard and is reduced with % instead of a library
  // distribution, so a seed gives the same pedigree with every standard library.
  std::mt19937 random(seed);
  for (int g = 1; g <= 9; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      // With only 20 outcomes for over a thousand positions, names recur. 0 leaves the position
      // empty, 1, 8 and 15 are crosses, and 2, 9 and 16 are repeats.
      int r = static_cast<int>(random() % 20);
      std::string name = r == 0 ? "" : "H" + std::to_string(r) + (r % 3 == 0 ? " (9 f)" : "");
      int32_t mark = r % 7 == 1 ? MarkCross : r % 7 == 2 ? MarkRepeat : MarkNone;
      // A position without a horse stays unmarked, whatever was drawn.
      SetHorse(a, {g, k}, name, name.empty() ? MarkNone : mark);
    }
  }
  for (int r = 1; r < 20; ++r) {
    int32_t flags = r % 7 == 1 ? kFlagCross : r % 7 == 2 ? kFlagShifted : 0;
    if (flags != 0) a.CrossList.push_back({"H" + std::to_string(r), {}, {}, flags});
  }
}

TEST_F(PedigreeTable, EveryRowCoversAllColumnsInEveryLayout) {
  for (unsigned seed : {1u, 2u, 3u}) {
    ReportHorse random;
    FillRandomly(random, seed);
    for (int layout : {0, 1, 2}) {
      for (int css : {0, 1}) {
        // The third option follows the seed's parity, so seed 2 runs with it on and seeds 1 and 3
        // with it off.
        RunOptions o{layout, css, seed % 2 == 0 ? 1 : 0, 0, 0};
        random.Options = o;
        std::string label = "seed " + std::to_string(seed) + " layout " + std::to_string(layout) +
                            " css " + std::to_string(css);
        ExpectEveryRowCovers(Table(random), layout == 0 ? 16 : 21, label);
      }
    }
  }
}

// The marked cells in table order are the BadPos values, and the counts handed on are theirs.
TEST_F(PedigreeTable, MarkedCellsFollowBadPosAndAreCounted) {
  for (unsigned seed : {4u, 5u}) {
    ReportHorse random;
    FillRandomly(random, seed);
    // Thin the crosses out so that all three values occur.
    for (int q = 0; q < 32; q += 3) {
      // An even q loses its crosses in generations 6 to 9, an odd q keeps those in generation 9.
      // This must precede ComputeBadPos, which reads the marks.
      for (int g = 6; g <= (q % 2 == 0 ? 9 : 8); ++g) {
        for (int k = FirstAncestorIndex({5, q}, g); k < FirstAncestorIndex({5, q + 1}, g); ++k) {
          if (random.Slots.Mark(g, k) == MarkCross) random.Slots.Mark(g, k) = MarkNone;
        }
      }
    }
    std::array<int, 32> badPos = ComputeBadPos(random);
    for (int layout : {0, 1, 2}) {
      RunOptions o{layout, 0, 0, 0, 0};
      random.Options = o;
      BadPosCounts counts;
      std::string table = PedigreeTableRows(random, counts);
      std::vector<int> drawn;
      // WIDTH=3 picks out the marker cells; the header's WIDTH=10 does not match it.
      for (size_t at = table.find("WIDTH=3"); at != std::string::npos;
           at = table.find("WIDTH=3", at + 1)) {
        std::string cell = table.substr(at, table.find("</TD>", at) - at);
        drawn.push_back(cell.find("#FF0000") != std::string::npos   ? 1
                        : cell.find("#0000FF") != std::string::npos ? 2
                                                                    : 0);
      }
      EXPECT_THAT(drawn, ::testing::ElementsAreArray(badPos)) << "layout " << layout;
      EXPECT_EQ(counts.Defect, std::count(badPos.begin(), badPos.end(), 1));
      EXPECT_EQ(counts.Weak, std::count(badPos.begin(), badPos.end(), 2));
      EXPECT_GT(counts.Defect, 0);
      EXPECT_GT(counts.Weak, 0);
      // Fewer than 32 coloured positions means that value 0 occurs as well.
      EXPECT_LT(counts.Defect + counts.Weak, 32);
    }
  }
}

}  // namespace

// Cells far longer than the few kilobytes the table is composed in, beside short ones: each
// stands whole and in order, as the cell alone is written.
TEST_F(PedigreeTable, LongNamesAreWrittenWhole) {
  for (int g = 1; g <= kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      // Every third position gets 2500 to 5300 letters, for example 5300 for k = 9, where k % 5 is
      // 4.
      const size_t length = k % 3 == 0 ? 2500 + 700 * static_cast<size_t>(k % 5) : 3;
      // Each generation has its own letter, b to j, so a cell cannot be mistaken for one of
      // another generation.
      SetHorse(a, {g, k}, std::string(length, static_cast<char>('a' + g)) + " (1 f)",
               k % 4 == 1 ? MarkCross : MarkNone);
    }
  }
  const std::string table = TableIn(0);
  size_t at = 0;
  for (int j = 0; j < 128; ++j) {
    for (int g = 1; g <= kLastGeneration; ++g) {
      for (int k = 0; k < PositionsIn(g); ++k) {
        // The row in which layout 0 starts the cell: (5, 3) begins in row 3 << 2 = 12, while four
        // ninth-generation cells share a row, so (9, 7) is in row 7 >> 2 = 1.
        const int row = g <= 7 ? k << (7 - g) : k >> (g - 7);
        if (row != j) continue;  // the cells that begin in row j, in the order of the row
        const std::string cell = FormatPedigreeCell(a, a.Options, a.Pages, g, k);
        // Searching on from the end of the previous cell makes a cell that is out of order fail
        // like a missing one.
        const size_t found = table.find(cell, at);
        ASSERT_NE(found, std::string::npos) << "(" << g << ", " << k << ")";
        at = found + cell.size();
      }
    }
  }
}
