/*
 * Compares the static page's cross list with HTML written out in full, from an empty table to rows
 * that wrap. The tests with entries name the pedigree slots first, since AddEntry is given
 * positions alone, and StaticCrossList turns the result into text. The header constants are joined
 * in page order, with the shift heading between them when an entry has further occurrences.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "report/report_test_support.h"
#include "report/static_page.h"

namespace {

// The headings are spelled as bytes, so the expectation does not go through SJIS(). A hex escape
// swallows every hex digit after it, so text starting with one must not directly follow.
const std::string kListStart =
    "<BR><HR>\n<H2>\x83\x4E\x83\x8D\x83\x58\x94\x6E\x88\xEA\x97\x97</H2>\n"
    "<TABLE BORDER=1 CELLSPACING=1>\n"
    "<TR><TD></TD><TH>\x94\x6E\x96\xBC</TH><TH></TH><TH>\x95\x83\x95\x83</TH>"
    "<TH>\x95\x83\x95\xEA</TH><TH>\x95\xEA\x95\x83</TH><TH>\x95\xEA\x95\xEA</TH><TH></TH>"
    "<TH>\x8C\xC2\x90\x94</TH><TH>\x8C\x8C\x97\xCA</TH><TH></TH>";
const std::string kShiftHeading = "<TH>\x90\xA2\x91\xE3<br>\x82\xB8\x82\xEA</TH><TH></TH>";
const std::string kListHeadEnd =
    "<TH>\x93\xE0\x8D\xDD\x83\x4E\x83\x8D\x83\x58\x94\x6E\x94\xD4\x8D\x86</TH></TR><TR></TR>\n";

void SetHorses(ReportHorse& a, const std::string& name, std::initializer_list<SlotPos> ps) {
  for (SlotPos p : ps) SetHorse(a, p, name);
}

// No entries means no shift column, while the empty row after the header is written regardless.
TEST(StaticCrossList, EmptyListHasTheHeaderAndTheEmptyRow) {
  ReportHorse a;
  EXPECT_EQ(StaticCrossList(a), kListStart + kListHeadEnd + "</TABLE>");
}

// Crosses (one with a parent and shifted occurrences), then two repeat-only entries.
TEST(StaticCrossList, CrossesRepeatsAndTheShiftColumn) {
  ReportHorse a;
  // A's top slot {4, 1} has indexes 4 to 7 of generation 6 behind it, so C at {6, 4} is its inner
  // cross 3.
  SetHorses(a, "A", {{4, 1}, {5, 9}, {5, 30}});
  SetHorses(a, "P", {{1, 0}, {3, 6}, {6, 2}, {7, 100}});
  SetHorses(a, "C", {{6, 4}, {6, 12}});
  SetHorses(a, "R", {{3, 1}, {7, 90}});
  SetHorses(a, "S", {{9, 0}});
  AddEntry(a, {{4, 1}, {5, 9}, {5, 30}});
  // {6, 2} lies on the sire side and {7, 100} on the dam side, which gives "6X7". Only {1, 0} and
  // {3, 6} count for the quantity: 50 + 12.5 = 62.500 %.
  AddEntry(a, {{1, 0}, {3, 6}}, {{6, 2}, {7, 100}});
  AddEntry(a, {{6, 4}, {6, 12}});
  AddEntry(a, {}, {{3, 1}, {7, 90}});
  AddEntry(a, {}, {{9, 0}});
  // Z heads no listed entry and is passed over without ending A's chain; the half-width \xB6 comes
  // out as the double-byte \x83\x4A.
  a.EqualEntries = {{"A", "A1"}, {"Z", "Z1"}, {"A", "\xB6"}, {"A", "A3"}};
  EXPECT_EQ(StaticCrossList(a),
            kListStart + kShiftHeading + kListHeadEnd +
                "<TR><TD align=right>1</TD><TD>A1,\x83\x4A,<BR>A3</TD><TD></TD><TD>4</TD>"
                "<TD>5</TD><TD></TD><TD>5</TD><TD></TD><TD ALIGN=RIGHT>3</TD>"
                "<TD ALIGN=RIGHT>12.500 %</TD><TD></TD><TD></TD><TD></TD><TD>3</TD></TR>\n"
                "<TR><TD align=right>2</TD><TD>P</TD><TD></TD><TD>1</TD><TD></TD><TD></TD>"
                "<TD>3</TD><TD></TD><TD ALIGN=RIGHT>2</TD><TD ALIGN=RIGHT>62.500 %</TD>"
                "<TD></TD><TD>6X7</TD><TD></TD><TD>1, 3</TD></TR>\n"
                "<TR><TD align=right>3</TD><TD>C</TD><TD></TD><TD>6*6</TD><TD></TD><TD></TD>"
                "<TD></TD><TD></TD><TD ALIGN=RIGHT>2</TD><TD ALIGN=RIGHT>3.125 %</TD>"
                "<TD></TD><TD></TD><TD></TD><TD></TD></TR>\n"
                "<TR></TR><TR><TD bgcolor=\"DFDFDF\"></TD><TD>R</TD><TD></TD><TD></TD><TD></TD>"
                "<TD></TD><TD></TD><TD></TD><TD></TD><TD></TD><TD></TD><TD>3X7</TD><TD></TD>"
                "<TD>3</TD></TR>\n"
                "<TR><TD bgcolor=\"DFDFDF\"></TD><TD>S</TD><TD></TD><TD></TD><TD></TD><TD></TD>"
                "<TD></TD><TD></TD><TD></TD><TD></TD><TD></TD><TD>9X</TD><TD></TD><TD></TD>"
                "</TR>\n"
                "</TABLE>");
}

// Twenty-one inner crosses, eleven generations in one quarter, five equal-blood members.
TEST(StaticCrossList, LongListsBreakTheirLines) {
  ReportHorse a;
  // Indexes 0 to 20 of generation 7 all lie behind {2, 0}, so T, entry 22, has these 21 crosses
  // inside it.
  for (int i = 0; i < 21; ++i) {
    SetHorse(a, {7, i}, "N" + std::to_string(i + 1));
    AddEntry(a, {{7, i}});
  }
  SetHorses(a, "T", {{2, 0}, {2, 3}});
  AddEntry(a, {{2, 0}, {2, 3}});
  SetHorse(a, {2, 2}, "Q");
  // Indexes 256 to 383 of generation 9 lie behind {2, 2}: Q is found among its own ancestors and
  // lists its own number 23, once although ten slots match.
  for (int k = 256; k < 266; ++k) SetHorse(a, {9, k}, "Q");
  AddEntry(a, {{2, 2},
               {9, 256},
               {9, 257},
               {9, 258},
               {9, 259},
               {9, 260},
               {9, 261},
               {9, 262},
               {9, 263},
               {9, 264},
               {9, 265}});
  for (const char* m : {"t1", "t2", "t3", "t4", "t5"}) a.EqualEntries.push_back({"T", m});
  std::string list = StaticCrossList(a);
  EXPECT_THAT(list, ::testing::StartsWith(kListStart + kListHeadEnd));
  EXPECT_THAT(
      list, ::testing::HasSubstr("<TR><TD align=right>1</TD><TD>N1</TD><TD></TD><TD>7</TD><TD></TD>"
                                 "<TD></TD><TD></TD><TD></TD><TD ALIGN=RIGHT>1</TD>"
                                 "<TD ALIGN=RIGHT>0.781 %</TD><TD></TD><TD></TD></TR>\n"));
  EXPECT_THAT(list, ::testing::HasSubstr(
                        "<TR><TD align=right>22</TD><TD>t1,t2,<BR>t3,t4,<BR>t5</TD><TD></TD>"
                        "<TD>2</TD><TD></TD><TD></TD><TD>2</TD><TD></TD><TD ALIGN=RIGHT>2</TD>"
                        "<TD ALIGN=RIGHT>50.000 %</TD><TD></TD><TD>1, 2, 3, 4, 5, 6, 7, 8, 9, "
                        "10, 11, 12, 13, 14, 15, <BR>16, 17, 18, 19, 20, 21</TD></TR>\n"));
  // The quantity is 25 + 10 * 100 / 512 = 26.953125, shown as 26.953.
  EXPECT_THAT(list,
              ::testing::EndsWith("<TR><TD align=right>23</TD><TD>Q</TD><TD></TD><TD></TD><TD></TD>"
                                  "<TD>2*9*9*9*9*9*9*9*9*9*<BR>9</TD><TD></TD><TD></TD>"
                                  "<TD ALIGN=RIGHT>11</TD><TD ALIGN=RIGHT>26.953 %</TD><TD></TD>"
                                  "<TD>23</TD></TR>\n</TABLE>"));
}

}  // namespace
