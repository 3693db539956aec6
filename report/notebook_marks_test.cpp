#include "report/notebook_marks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"
#include "report/report_test_support.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string StaticPageWith(ReportHorse& a, const AncestorNotebook* notebook) {
  std::string page;
  ComposeHtmlReport(page, a, a.Options, a.Pages, nullptr, notebook);
  return page;
}
std::string ScriptPageWith(ReportHorse& a, const AncestorNotebook* notebook) {
  std::string page;
  ComposeScriptReport(page, a, a.Options, a.Pages, nullptr, notebook);
  return page;
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// "Star" stands in every kind of cell: plain (1, 0), a cross at (3, 1) and (4, 8), a repeat
// in generation 7, a ninth-generation sire and a ninth-generation dam; "Plain" has no mark.
void SetMarkedPedigree(ReportHorse& a) {
  SetHorse(a, {0, 0}, "Foal");
  SetHorse(a, {1, 0}, "Star (GB)");
  SetHorse(a, {1, 1}, "Plain");
  SetHorse(a, {3, 1}, "Star");
  SetHorse(a, {4, 8}, "Star");
  AddEntry(a, {{3, 1}, {4, 8}});
  SetHorse(a, {7, 100}, "Star");
  a.Slots.Mark({7, 100}) = MarkRepeat;
  SetHorse(a, {9, 10}, "Star");
  SetHorse(a, {9, 11}, "Star");
}

// Marks in <, so that the escaping shows; the tags are those of the aids below.
AncestorNotebook Notebook() { return AncestorNotebook::Parse("Star\t<*\tstamina\n"); }

TEST(NotebookMarks, StandBeforeTheNameInEveryCellOfEveryLayoutAndForm) {
  const AncestorNotebook notebook = Notebook();
  for (int layout = 0; layout < 3; ++layout) {
    for (int css = 0; css < 2; ++css) {
      ReportHorse a;
      SetMarkedPedigree(a);
      a.Options.OutPattern = layout;
      a.Options.UseCSS = css;
      const std::string page = StaticPageWith(a, &notebook);
      const std::string table = page.substr(0, page.find("<H2>"));
      // (1, 0), (3, 1), (4, 8), (7, 100), (9, 10): a ninth-generation dam shows no name.
      EXPECT_EQ(Count(table, "&lt;*Star"), 5u) << layout << css;
      EXPECT_THAT(table, HasSubstr("&lt;*Star<BR> (GB)")) << layout << css;
      EXPECT_THAT(table, Not(HasSubstr("&lt;*Plain")));
      // The cross list.
      EXPECT_THAT(page, HasSubstr("<TD align=right>1</TD><TD>&lt;*Star</TD>"));
    }
  }
}

TEST(NotebookMarks, ScriptPageKeepsNamesAndIndexesAndCarriesTheMarksApart) {
  const AncestorNotebook notebook = Notebook();
  ReportHorse a;
  SetMarkedPedigree(a);
  a.Options.UseDHTML = 1;
  const std::string plain = ScriptPageWith(a, nullptr);
  const std::string marked = ScriptPageWith(a, &notebook);
  auto dataOf = [](const std::string& page) {
    size_t from = page.find("var Name0");
    return page.substr(from, page.find("var Cross1") - from);
  };
  EXPECT_EQ(dataOf(marked), dataOf(plain));
  EXPECT_THAT(marked, HasSubstr("var MarkNames = new Array(\"Star (GB)\",\"Star\");\r\n"
                                "var Marks = new Array(\"&lt;*\",\"&lt;*\");\r\n"));
  EXPECT_THAT(marked, HasSubstr("var Cross1 = new Array(\"&lt;*Star\","));
  // The drawing of the marks comes after the renderer's first block, before the drawing.
  const size_t override = marked.find("function NoteMarkOf");
  ASSERT_NE(override, std::string::npos);
  EXPECT_LT(marked.find("function WriteHorse"), override);
  EXPECT_LT(override, marked.find("<BODY"));
  EXPECT_THAT(plain, Not(HasSubstr("Mark")));
}

TEST(NotebookMarks, NoneWithoutANotebookOrAMatchOrInTheClassicForm) {
  const AncestorNotebook nobody = AncestorNotebook::Parse("Nobody\t*\tstamina\n");
  const AncestorNotebook notebook = Notebook();
  for (int script = 0; script < 2; ++script) {
    ReportHorse a;
    SetMarkedPedigree(a);
    a.Options.UseDHTML = script;
    auto page = [&](const AncestorNotebook* n) {
      return script ? ScriptPageWith(a, n) : StaticPageWith(a, n);
    };
    const std::string without = page(nullptr);
    // A notebook that marks no horse of the pedigree adds only its row of the section.
    std::string withNobody = page(&nobody);
    const std::string row = SJIS("<TR><TH ALIGN=LEFT NOWRAP>注目馬</TH><TD>無し</TD></TR>\r\n");
    const size_t at = withNobody.find(row);
    ASSERT_NE(at, std::string::npos);
    if (!script) {
      EXPECT_EQ(withNobody.erase(at, row.size()), without);
    }
    a.Options.Classic = 1;
    EXPECT_EQ(page(&notebook), page(nullptr)) << script;
  }
}

// A: two occurrences, 12.5 + 6.25; B: 6.25; C: two of 3.125, its tags only on its
// equal-blood member C2; D: repeat-only (no cross), so its tag counts for nothing.
TEST(NotebookAids, EachRowFromTheCrossesCarryingItsTags) {
  ReportHorse a;
  SetHorse(a, {0, 0}, "Foal");
  SetHorse(a, {3, 0}, "A");
  SetHorse(a, {4, 12}, "A");
  SetHorse(a, {4, 1}, "B (USA)");
  SetHorse(a, {5, 2}, "C");
  SetHorse(a, {5, 30}, "C2");
  a.Slots[SlotPos{5, 30}].EqualKey = a.Slots[SlotPos{5, 2}].EqualKey;
  SetHorse(a, {5, 4}, "D");
  AddEntry(a, {{3, 0}, {4, 12}});
  AddEntry(a, {{4, 1}});
  AddEntry(a, {{5, 2}, {5, 30}});
  AddEntry(a, {}, {{5, 4}, {6, 60}});
  a.EqualEntries = {{"C", "C"}, {"C", "C2"}};
  const AncestorNotebook notebook =
      AncestorNotebook::Parse(SJIS("A\t*\tスタミナ 晩成 底力\n"
                                   "B\t+\tスピード、スタミナ 早熟 短距離 米国型\n"
                                   "C2\t-\tスタミナ マイル 日本向き 底力\n"
                                   "D\t!\tスピード 長距離 欧州型 気性\n"));
  const std::array<std::string, kNotebookRows> aids = NotebookAids(a, notebook);
  EXPECT_EQ(aids[size_t(NotebookRow::Quality)], SJIS("底力 25.000 % (A, C2)"));
  EXPECT_EQ(aids[size_t(NotebookRow::Speed)],
            SJIS("スピード 6.250 % (B)<BR>スタミナ 31.250 % (A, B, C2)"));
  EXPECT_EQ(aids[size_t(NotebookRow::Japan)], SJIS("日本向き 6.250 % (C2)<BR>米国型 6.250 % (B)"));
  EXPECT_EQ(aids[size_t(NotebookRow::Growth)], SJIS("早熟 6.250 % (B)<BR>晩成 18.750 % (A)"));
  EXPECT_EQ(aids[size_t(NotebookRow::Distance)], SJIS("短距離 6.250 % (B)<BR>マイル 6.250 % (C2)"));

  // In the table: the wide cell, the grade cell left blank; nothing where no cross has a tag.
  const std::string page = StaticPageWith(a, &notebook);
  EXPECT_THAT(page, HasSubstr(SJIS("<TR><TH>成長力</TH><TD WIDTH=50>　</TD><TD>早熟 6.250 % "
                                   "(B)<BR>晩成 18.750 % (A)</TD></TR>\r\n")));
  EXPECT_THAT(page, HasSubstr(SJIS("<TR><TH>血統評価</TH><TD WIDTH=50>　</TD><TD>　</TD></TR>")));
  EXPECT_THAT(page, HasSubstr(SJIS("<TR><TH>結合度</TH><TD WIDTH=50>　</TD><TD>　</TD></TR>")));
  EXPECT_THAT(ScriptPageWith(a, &notebook),
              HasSubstr(SJIS("<TR><TH>質・傾向</TH><TD WIDTH=50>　</TD><TD>底力 25.000 % (A, "
                             "C2)</TD></TR>\r\n")));
}

// Crosses first as the cross list has them, then the other marked horses as the pedigree has
// them, each once with all its positions; the row of the section shows mark, generations,
// blood quantity and note.
TEST(NotedAncestors, CrossesFirstThenThePedigreesOrder) {
  ReportHorse a;
  SetHorse(a, {0, 0}, "Foal");
  SetHorse(a, {6, 40}, "Late");
  SetHorse(a, {2, 3}, "Late (GB)");
  SetHorse(a, {3, 0}, "A");
  SetHorse(a, {4, 12}, "A");
  SetHorse(a, {4, 1}, "B");
  SetHorse(a, {5, 1}, "B");
  AddEntry(a, {{4, 1}, {5, 1}});
  AddEntry(a, {{3, 0}, {4, 12}});
  const AncestorNotebook notebook =
      AncestorNotebook::Parse("Late\t!\t\tlate & strong\nA\t*\nB\t+\nNowhere\t?\n");
  const std::vector<NotedAncestor> noted = NotedAncestors(a, notebook);
  ASSERT_EQ(noted.size(), 3u);
  EXPECT_EQ(noted[0].Name, "B");
  EXPECT_EQ(noted[1].Name, "A");
  EXPECT_TRUE(noted[1].Cross);
  EXPECT_EQ(noted[2].Name, "Late (GB)");
  EXPECT_FALSE(noted[2].Cross);
  EXPECT_EQ(noted[2].Positions, (std::vector<SlotPos>{{2, 3}, {6, 40}}));
  std::string row;
  AppendNotedAncestorsRow(row, a, notebook);
  EXPECT_EQ(row, SJIS("<TR><TH ALIGN=LEFT NOWRAP>注目馬</TH><TD>+B 4・5× (9.375 %)<BR>*A 3×4 "
                      "(18.750 %)<BR>!Late (GB) ×2・6 (26.563 %) late &amp; strong</TD></TR>\n"));
  EXPECT_THAT(StaticPageWith(a, &notebook), HasSubstr(row.substr(0, 40)));
}

TEST(NotebookAids, StrongestFirstAndRoundedAsTheCrossList) {
  ReportHorse a;
  SetHorse(a, {0, 0}, "Foal");
  SetHorse(a, {9, 0}, "Weak");
  SetHorse(a, {9, 300}, "Weak");
  SetHorse(a, {9, 2}, "Third");
  SetHorse(a, {8, 200}, "Third");
  SetHorse(a, {9, 4}, "Tie");
  SetHorse(a, {8, 201}, "Tie");
  SetHorse(a, {3, 0}, "Strong");
  SetHorse(a, {3, 5}, "Strong");
  AddEntry(a, {{9, 0}, {9, 300}});
  AddEntry(a, {{9, 2}, {8, 200}});
  AddEntry(a, {{9, 4}, {8, 201}});
  AddEntry(a, {{3, 0}, {3, 5}});
  const AncestorNotebook notebook =
      AncestorNotebook::Parse("Weak\t\tx\nThird\t\tx\nTie\t\tx\nStrong\t\tx\n");
  // 0.390625 % rounds half up to 0.391; 25 + 0.390625 + 2 * 0.5859375 = 26.5625 exactly.
  EXPECT_EQ(NotebookAids(a, notebook)[size_t(NotebookRow::Quality)],
            "x 26.563 % (Strong, Third, Tie, Weak)");
}

}  // namespace
