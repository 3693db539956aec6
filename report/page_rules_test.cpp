#include "report/page_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "corvane_version.h"
#include "report/html_template.h"
#include "report/page_composing.h"
#include "report/report_test_support.h"

namespace {

// The texts the program appends, as strings.
std::string EscapeScriptString(std::string_view sjis) {
  std::string out;
  AppendEscapedScriptString(out, sjis);
  return out;
}

std::string BloodQuantity(const CrossEntry& e) {
  std::string out;
  AppendBloodQuantity(out, e);
  return out;
}

std::string AnalysisTable(const CorvaneAnalyze& a, int weak, int defect, PageKind page) {
  std::string out;
  AppendAnalysisTable(out, a, weak, defect, page);
  return out;
}

// The number the page shows for a marked position keyed `key`.
int CrossNumberOf(ReportHorse& a, std::string_view key) {
  PedigreeSlot& probe = a.Slots[{9, 511}];
  probe = {a.Name("probe"), a.Name(key)};
  a.Slots.Mark(9, 511) = MarkCross;
  int n = CrossNumberAt(a.CrossNumbers(), 9, 511);
  probe = {};
  a.Slots.Mark(9, 511) = MarkNone;
  return n;
}

std::vector<int> InnerCrossNumbers(ReportHorse& a, std::optional<SlotPos> top) {
  std::vector<int> numbers;
  InnerCrossNumberSet(a.CrossNumbers(), a, top).ForEach([&numbers](int n) {
    numbers.push_back(n);
  });
  return numbers;
}

// The Member names CrossMembers gives for listed entry `entry`; none when its name stands alone.
std::vector<std::string> Members(const CorvaneAnalyze& a, size_t entry) {
  std::vector<std::string> names;
  const CrossMembers members(a);
  // Follows the chain through EqualEntries from the entry's first member; kNone at the start gives
  // an empty result.
  for (int m = members.First(entry); m != CrossMembers::kNone; m = members.Next(m)) {
    names.push_back(a.EqualEntries[static_cast<size_t>(m)].Member);
  }
  return names;
}

struct EscapeCase {
  const char* input;
  const char* html;
  const char* script;
};

TEST(EscapeHtml, ReplacesCharactersNotSecondBytes) {
  const EscapeCase cases[] = {
      {"A<B>&\"C", "A&lt;B&gt;&amp;&quot;C", "A&lt;B&gt;&amp;\\&quot;C"},
      {"a\\b", "a\\b", "a\\\\b"},
      // ソ and 表 have 0x5C as second byte: neither a backslash nor escaped.
      {"\x83\x5C\x95\x5C", "\x83\x5C\x95\x5C", "\x83\x5C\x95\x5C"},
      {"\xE0\x40\xFC\xFC", "\xE0\x40\xFC\xFC", "\xE0\x40\xFC\xFC"},
      // Pairs the browser maps to no character: it shows U+FFFD and then a backslash, which
      // must be escaped, or it would escape the closing quote.
      {"H\x82\\", "H\x82\\", "H\x82\\\\"},
      {"\xEF\\\"", "\xEF\\&quot;", "\xEF\\\\\\&quot;"},
      {"\xFC\x4B\\\xFC\\", "\xFC\x4B\\\xFC\\", "\xFC\x4B\\\\\xFC\\\\"},
      // An unmapped pair with a second byte of 0x80 or above is one replacement character.
      {"\x85\x9F\\", "\x85\x9F\\", "\x85\x9F\\\\"},
      // A lead byte at the end, or before a byte that cannot be a second byte, stands alone.
      {"X\x83", "X\x83", "X\x83"},
      {"\x83<b>", "\x83&lt;b&gt;", "\x83&lt;b&gt;"},
      // A lone lead byte would take the backslash of "\\&quot;" as its second byte.
      {"\x9F\"", "\x9F&quot;", "\x9F&quot;"},
      {"H\x83\"", "H\x83&quot;", "H\x83&quot;"},
      {"\x82\"", "\x82&quot;", "\x82\\&quot;"},              // 0x82 0x5C is no character
      {"\x83\x83\"", "\x83\x83&quot;", "\x83\x83\\&quot;"},  // a pair's second byte
      {"\x81&", "\x81&amp;", "\x81&amp;"},
      {"\x83\x7F<", "\x83\x7F&lt;", "\x83\x7F&lt;"},
      // Half-width katakana are single bytes; 0xA0 and 0xFD lead nothing.
      {"\xB6<\xA0<\xFD<", "\xB6&lt;\xA0&lt;\xFD&lt;", "\xB6&lt;\xA0&lt;\xFD&lt;"},
      {"", "", ""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(EscapeHtml(c.input), c.html) << c.input;
    EXPECT_EQ(EscapeScriptString(c.input), c.script) << c.input;
  }
}

// A name is escaped as its normalised text is, whatever byte it holds where: names of
// full-width katakana, which are copied as they stand, with one byte of another kind put in
// at every place, in names shorter and longer than the eight bytes looked at together.
TEST(EscapeHtml, NamesAreTheirNormalisedTextEscaped) {
  const std::string others[] = {"<", ">",    "&",    "\"",   "\n",       "\\",      "(",
                                "?", "\xB1", "\xDF", "\xA0", "\x83\x5C", "\xE0\x40"};
  for (size_t length = 0; length <= 24; length += 2) {
    std::string katakana;
    for (size_t i = 0; i < length; i += 2) katakana += "\x83\x41";  // ア
    for (const std::string& other : others) {
      for (size_t at = 0; at <= katakana.size(); ++at) {
        std::string name = katakana;
        name.insert(at, other);
        const std::string normalised = CorvaneAnalyze::NormalizeHorseName(name);
        std::string html;
        AppendHtmlName(html, name);
        EXPECT_EQ(html, EscapeHtml(normalised)) << name;
        std::string crLf;
        AppendHtmlName(crLf, name, LineEnds::CrLf);
        std::string withCrLf;
        for (char c : html) withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(crLf, withCrLf) << name;
        std::string script;
        AppendScriptName(script, name);
        EXPECT_EQ(script, EscapeScriptString(normalised)) << name;
      }
    }
    std::string plain;
    AppendHtmlName(plain, katakana);
    EXPECT_EQ(plain, katakana);
  }
}

TEST(BloodQuantity, ExactDecimalsWithTiesRoundedUp) {
  struct Case {
    std::vector<int> generations;
    const char* text;
  };
  // Generation g gives 100 / 2^g: {3, 6} is 12.5 + 1.5625 = 14.0625, a tie that goes up to 14.063
  // where rounding half to even would give 14.062. {1, 1, 2} shows that the sum is not capped at
  // 100.
  const Case cases[] = {
      {{6}, "1.563 %"},       {{3, 6}, "14.063 %"},       {{5, 6}, "4.688 %"},
      {{4}, "6.250 %"},       {{4, 5, 5}, "12.500 %"},    {{7}, "0.781 %"},
      {{8}, "0.391 %"},       {{9}, "0.195 %"},           {{7, 8}, "1.172 %"},
      {{1}, "50.000 %"},      {{1, 1, 2}, "125.000 %"},   {{}, "0.000 %"},
      {{6, 6, 6}, "4.688 %"}, {{2, 9, 9, 9}, "25.586 %"},
  };
  for (const Case& c : cases) {
    CrossEntry e;
    for (int g : c.generations) e.Positions.push_back({g, 0});
    EXPECT_EQ(BloodQuantity(e), c.text) << ::testing::PrintToString(c.generations);
  }
}

TEST(ForEachInQuarter, ListsParentsUnderTheFirstQuarterOfTheirSide) {
  CrossEntry e;
  e.Positions = {{4, 1}, {5, 9}, {5, 30}, {1, 0}, {1, 1}, {2, 1}, {9, 300}};
  std::array<std::vector<int>, 4> q;
  for (int quarter = 0; quarter < 4; ++quarter) {
    ForEachInQuarter(e, quarter, [&](int generation) { q[quarter].push_back(generation); });
  }
  EXPECT_THAT(q[0], ::testing::ElementsAre(4, 1));
  EXPECT_THAT(q[1], ::testing::ElementsAre(5, 2));
  EXPECT_THAT(q[2], ::testing::ElementsAre(1, 9));
  EXPECT_THAT(q[3], ::testing::ElementsAre(5));
}

TEST(TopOccurrence, SmallestGenerationFirstAmongEqual) {
  CrossEntry e;
  // (4, 9) stands before (4, 2), so a search that took the later of two equal generations, or the
  // smaller position, would fail here.
  e.Positions = {{5, 3}, {4, 9}, {4, 2}};
  e.OtherPositions = {{3, 1}};
  EXPECT_EQ(TopOccurrence(e, false), (SlotPos{4, 9}));
  EXPECT_EQ(TopOccurrence(e, true), (SlotPos{3, 1}));
  e.OtherPositions = {{4, 0}};
  EXPECT_EQ(TopOccurrence(e, true), (SlotPos{4, 9}));  // others only after Positions
  CrossEntry repeatOnly;
  repeatOnly.OtherPositions = {{6, 1}};
  EXPECT_EQ(TopOccurrence(repeatOnly, false), std::nullopt);
  EXPECT_EQ(TopOccurrence(repeatOnly, true), (SlotPos{6, 1}));
}

// googletest makes a new fixture object for each test, so no slots or entries carry over.
class CrossColumns : public ::testing::Test {
 protected:
  ReportHorse a;
};

TEST_F(CrossColumns, CrossNumberIsThePlaceOfTheFirstEntryWithTheKey) {
  SetHorse(a, {2, 0}, "A");
  SetHorse(a, {2, 2}, "A");
  SetHorse(a, {3, 1}, "B");
  AddEntry(a, {{2, 0}, {2, 2}});
  AddEntry(a, {}, {{3, 1}});
  a.CrossList.push_back(a.CrossList[0]);  // a later duplicate never wins
  EXPECT_EQ(CrossNumberOf(a, "A"), 1);
  EXPECT_EQ(CrossNumberOf(a, "B"), 2);
  EXPECT_EQ(CrossNumberOf(a, "C"), 0);
  // An empty key matches no listed entry, since the list ends at an empty Name.
  EXPECT_EQ(CrossNumberOf(a, ""), 0);
}

// The page's table of numbers must give what CrossNumberOf gives for every marked cell.
TEST_F(CrossColumns, SlotNumbersFollowTheFirstEntryOfEachMarkedKey) {
  SetHorse(a, {2, 0}, "A");
  SetHorse(a, {4, 5}, "A");
  SetHorse(a, {3, 1}, "B");
  SetHorse(a, {9, 7}, "Z");
  SetHorse(a, {5, 3}, "A");  // unmarked: no number shown
  AddEntry(a, {{2, 0}, {4, 5}});
  AddEntry(a, {}, {{3, 1}});
  a.CrossList.push_back(a.CrossList[0]);  // a later duplicate never wins
  a.CrossList.push_back({});
  a.CrossList.push_back(a.CrossList[0]);  // past the end of the list
  a.CrossList.back().Name = "Z";
  a.Slots.Mark({9, 7}) = MarkCross;
  SlotCrossNumbers numbers = a.CrossNumbers();
  EXPECT_EQ(CrossNumberAt(numbers, 2, 0), 1);
  EXPECT_EQ(CrossNumberAt(numbers, 4, 5), 1);
  EXPECT_EQ(CrossNumberAt(numbers, 3, 1), 2);
  EXPECT_EQ(CrossNumberAt(numbers, 9, 7), 0);
  EXPECT_EQ(CrossNumberAt(numbers, 5, 3), 0);
  ReportHorse empty;
  EXPECT_EQ(empty.CrossNumbers(), SlotCrossNumbers{});
}

TEST_F(CrossColumns, ListEndsAtTheFirstEmptyName) {
  SetHorse(a, {2, 0}, "A");
  AddEntry(a, {{2, 0}});
  a.CrossList.push_back({});
  a.CrossList.push_back(a.CrossList[0]);
  // Renamed so that a search running past the empty entry would give Z the number 3.
  a.CrossList.back().Name = "Z";
  EXPECT_EQ(ListedCrossCount(a), 1u);
  EXPECT_EQ(CrossNumberOf(a, "Z"), 0);
}

// Members up to the first empty Head, in list order; a second entry of a name (another band)
// shows the members of the first.
TEST_F(CrossColumns, HorseNamesAreTheEqualBloodMembersOfTheEntrysName) {
  a.CrossList = {{"Head", {}, {}, 1}, {"\xB6", {}, {}, 1}, {"Head", {}, {}, 1}};
  EXPECT_THAT(Members(a, 0), ::testing::IsEmpty());
  // The empty Head ends the scan, so AfterEnd is left out although its Head matches.
  a.EqualEntries = {
      {"Other", "X"}, {"Head", "\xB6\xDE"}, {"Head", "M2"}, {"", "Gone"}, {"Head", "AfterEnd"}};
  EXPECT_THAT(Members(a, 0), ::testing::ElementsAre("\xB6\xDE", "M2"));
  EXPECT_THAT(Members(a, 1), ::testing::IsEmpty());
  EXPECT_THAT(Members(a, 2), ::testing::ElementsAre("\xB6\xDE", "M2"));
}

TEST_F(CrossColumns, InnerCrossNumbersAreDistinctAndAscending) {
  for (int k = 0; k < 8; ++k) SetHorse(a, {5, k}, "C" + std::to_string(k));
  SetHorse(a, {3, 0}, "Top");
  SetHorse(a, {3, 7}, "Top");
  SetHorse(a, {9, 0}, "Deep");
  SetHorse(a, {9, 500}, "Deep");
  // The calls fix the numbers: Top is 1, Deep 2, (5, 3) 3 and (5, 1) 4.
  AddEntry(a, {{3, 0}, {3, 7}});
  AddEntry(a, {{9, 0}, {9, 500}});
  AddEntry(a, {{5, 3}});
  AddEntry(a, {{5, 1}});
  SetHorse(a, {6, 2}, "Nobody", MarkCross);  // MarkCross without an entry is passed over
  SetHorse(a, {6, 3}, "C1", MarkCross);      // the number of (5, 1) once more
  // Behind (3, 0) lie (5, 0) to (5, 3) and (9, 0) to (9, 63), which give 4, 3 and 2 when met
  // generation by generation; the set puts them in order and drops the second 4 from (6, 3).
  EXPECT_THAT(InnerCrossNumbers(a, SlotPos{3, 0}), ::testing::ElementsAre(2, 3, 4));
  // (3, 7) covers (9, 448) to (9, 511), so (9, 500) is behind it and (9, 0) is not.
  EXPECT_THAT(InnerCrossNumbers(a, SlotPos{3, 7}), ::testing::ElementsAre(2));
  EXPECT_THAT(InnerCrossNumbers(a, SlotPos{9, 0}), ::testing::IsEmpty());
  EXPECT_THAT(InnerCrossNumbers(a, std::nullopt), ::testing::IsEmpty());
}

// q is the fifth-generation position; marks are placed behind it.
TEST(ComputeBadPos, FirstGenerationWithACrossDecides) {
  ReportHorse a;
  a.Slots.Mark(6, 2) = MarkCross;            // q 1: parent -> 0
  a.Slots.Mark(8, 2 * 8 + 7) = MarkCross;    // q 2: generation 8 -> 0
  a.Slots.Mark(9, 3 * 16) = MarkCross;       // q 3: generation 9 only -> 2
  a.Slots.Mark(9, 4 * 16 + 15) = MarkCross;  // q 4: last slot of generation 9 -> 2
  a.Slots.Mark(9, 5 * 16) = MarkCross;       // q 5: generation 7 wins over 9 -> 0
  a.Slots.Mark(7, 5 * 4 + 3) = MarkCross;
  a.Slots.Mark(5, 6) = MarkCross;    // q 6: its own slot does not count -> 1
  a.Slots.Mark(6, 14) = MarkRepeat;  // q 7: repeats and behind-cross marks -> 1
  a.Slots.Mark(7, 29) = MarkBehindCross;
  std::array<int, 32> badPos = ComputeBadPos(a);
  EXPECT_THAT(std::vector<int>(badPos.begin(), badPos.begin() + 9),
              ::testing::ElementsAre(1, 0, 0, 2, 2, 0, 1, 1, 1));
  EXPECT_EQ(std::count(badPos.begin(), badPos.end(), 1), 32 - 5);
}

// Drops the LFs and keeps empty lines. Text that ends in an LF gives no empty last element.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

TEST(AnalysisTable, EmptyListGivesTheWholeTableWithAllDefects) {
  ReportHorse a;
  // The literal is broken before "32" because a hex escape takes in all hex digits that follow it,
  // so \x45 would swallow them.
  std::string expected =
      "<BR><HR>\n<H3>\x95\xAA\x90\xCD\x95\x5C</H3>\n<TABLE BORDER=1>"
      "<TR><TH>\x8E\xE5\x93\xB1\x90\xA8\x97\xCD</TH><TD WIDTH=50>\x81\x40</TD>"
      "<TD WIDTH=300>\x81\x40</TD></TR>\n"
      "<TR><TH>\x88\xCA\x92\x75\x81\x45\x94\x7A\x92\x75</TH><TD WIDTH=50>\x81\x40</TD>"
      "<TD>\x81\x40</TD></TR>\n"
      "<TR><TH>\x8C\x8B\x8D\x87\x93\x78</TH><TD WIDTH=50>\x81\x40</TD><TD>\x81\x40</TD></TR>\n"
      "<TR><TH><font color=\"#0000FF\">\x8E\xE3\x93\x5F</font>\x81\x45"
      "<font color=\"#FF0000\">\x8C\x87\x93\x5F</font></TH><TD WIDTH=50>\x81\x40</TD>"
      "<TD>\x96\xB3\x82\xB5\x81\x45"
      "32</TD></TR>\n"
      "<TR><TH>\x89\x65\x8B\xBF\x93\x78\x83\x6F\x83\x89\x83\x93\x83\x58</TH>"
      "<TD WIDTH=50>\x81\x40</TD><TD>0-0-0-0</TD></TR>\n"
      "<TR><TH>\x8E\xED\x97\xDE\x81\x45\x90\x94</TH><TD WIDTH=50>\x81\x40</TD><TD>0</TD></TR>\n"
      "<TR><TH>\x8E\xBF\x81\x45\x8C\x58\x8C\xFC</TH><TD WIDTH=50>\x81\x40</TD>"
      "<TD>\x81\x40</TD></TR>\n"
      "<TR><TH>\x83\x58\x83\x73\x81\x5B\x83\x68\x81\x5E\x83\x58\x83\x5E\x83\x7E\x83\x69</TH>"
      "<TD WIDTH=50>\x81\x40</TD><TD>\x81\x40</TD></TR>\n"
      "<TR><TH>\x93\xFA\x96\x7B\x8C\xFC\x82\xAB\x93\x4B\x90\xAB</TH><TD WIDTH=50>\x81\x40</TD>"
      "<TD>\x81\x40</TD></TR>\n"
      "<TR><TH>\x90\xAC\x92\xB7\x97\xCD</TH><TD WIDTH=50>\x81\x40</TD><TD>\x81\x40</TD></TR>\n"
      "<TR><TH>\x8B\x97\x97\xA3\x93\x4B\x90\xAB</TH><TD WIDTH=50>\x81\x40</TD>"
      "<TD>\x81\x40</TD></TR>\n"
      "<TR><TH>\x8C\x8C\x93\x9D\x95\x5D\x89\xBF</TH><TD WIDTH=50>\x81\x40</TD>"
      "<TD>\x81\x40</TD></TR>\n"
      "</TABLE>\n\x8B\xF3\x97\x93\x82\xCD\x8A\x65\x8E\xA9\x82\xC5\x96\x84\x82\xDF\x82\xC4"
      "\x82\xAD\x82\xBE\x82\xB3\x82\xA2<BR>\n<HR>\n";
  // Both kinds agree because an empty list counts 0 under either rule; the 32 is the argument, not
  // a result computed from the horse.
  EXPECT_EQ(AnalysisTable(a, 0, 32, PageKind::Static), expected);
  EXPECT_EQ(AnalysisTable(a, 0, 32, PageKind::Script), expected);
}

TEST(AnalysisTable, WeakAndDefectCell) {
  ReportHorse a;
  const char* kNone = "\x96\xB3\x82\xB5";
  const char* kDot = "\x81\x45";
  struct Case {
    int weak, defect;
    std::string cell;
  };
  const Case cases[] = {
      {0, 0, std::string(kNone) + kDot + kNone},
      {2, 0, std::string("2") + kDot + kNone},
      {0, 3, std::string(kNone) + kDot + "3"},
      {1, 2, std::string("1") + kDot + "2"},
  };
  for (const Case& c : cases) {
    // Index 5 is the fourth row: the rule and the heading take 0 and 1, and the first row shares
    // its line with the TABLE tag. A count of 0 appears as text, not as a digit.
    std::string row = Lines(AnalysisTable(a, c.weak, c.defect, PageKind::Static))[5];
    EXPECT_THAT(row, ::testing::EndsWith("<TD>" + c.cell + "</TD></TR>"));
  }
}

TEST(AnalysisTable, InfluenceBalanceAndKinds) {
  ReportHorse a;
  a.Slots.Mark(2, 0) = MarkCross;   // 父父 5
  a.Slots.Mark(6, 15) = MarkCross;  // 父父 1
  a.Slots.Mark(4, 9) = MarkCross;   // 母父 3
  a.Slots.Mark(6, 63) = MarkCross;  // 母母 1
  a.Slots.Mark(1, 0) = MarkCross;   // parents and generation 7 on carry no weight
  a.Slots.Mark(7, 20) = MarkCross;
  a.Slots.Mark(3, 2) = MarkRepeat;  // only crosses count
  for (int32_t flags : {1, 3, 1, 2, 2}) {
    a.CrossList.push_back({"N" + std::to_string(a.CrossList.size()), {}, {}, flags});
  }
  a.CrossList.push_back({"Late", {}, {}, 1});  // counted by neither: behind repeat-only ones
  std::vector<std::string> staticRows = Lines(AnalysisTable(a, 0, 0, PageKind::Static));
  std::vector<std::string> scriptRows = Lines(AnalysisTable(a, 0, 0, PageKind::Script));
  EXPECT_THAT(staticRows[6], ::testing::HasSubstr("<TD>6-0-3-1</TD>"));
  EXPECT_THAT(staticRows[7], ::testing::EndsWith("<TD>3</TD></TR>"));
  EXPECT_THAT(scriptRows[7], ::testing::EndsWith("<TD>6</TD></TR>"));
}

TEST(AnalysisTable, KindsAreCountedUpTo128) {
  ReportHorse a;
  for (int i = 0; i < 200; ++i) a.CrossList.push_back({"N" + std::to_string(i), {}, {}, 1});
  EXPECT_THAT(Lines(AnalysisTable(a, 0, 0, PageKind::Static))[7],
              ::testing::EndsWith("<TD>128</TD></TR>"));
}

TEST(Frame, HeadTemplateIsSplitAtTheTitleWithSinglePercentSigns) {
  // The first "%s" is the cut and "%%" becomes "%", while "%d" and a lone "%" at the end stay as
  // they are.
  HeadAroundTitle head = SplitHeadTemplate("<T>%s</T>\r\n60%%;%d%");
  EXPECT_EQ(head.BeforeTitle, "<T>");
  EXPECT_EQ(head.AfterTitle, "</T>\r\n60%;%d%");
  EXPECT_TRUE(head.HasTitle);
  // A second "%s" is left as text. BeforeTitle may be empty even with a title, so HasTitle is what
  // tells a missing one.
  head = SplitHeadTemplate("%s|%s");
  EXPECT_EQ(head.BeforeTitle, "");
  EXPECT_EQ(head.AfterTitle, "|%s");
  head = SplitHeadTemplate("no title %%");
  EXPECT_EQ(head.BeforeTitle, "no title %");
  EXPECT_FALSE(head.HasTitle);
}

TEST(Frame, TitleIsTheWholeNameNormalisedAndEscaped) {
  ReportHorse a;
  EXPECT_THAT(StaticPage(a), ::testing::HasSubstr("<TITLE></TITLE>"));
  // The title keeps the part in brackets, where a table cell would split the name at the "(".
  SetHorse(a, {0, 0}, "\xB6\xDE<&> (1990 f)");
  const std::string title = "<TITLE>\x83\x4B&lt;&amp;&gt; (1990 f)</TITLE>";
  EXPECT_THAT(StaticPage(a), ::testing::HasSubstr(title));
  EXPECT_THAT(ScriptPage(a), ::testing::HasSubstr(title));
}

TEST(Frame, ClosingCommentRepeatsTheGeneratorCommentOfTheHeads) {
  std::string plain = LoadHtmlTemplate(kPlainHeadTemplate, "HtmlText");
  std::string styled = LoadHtmlTemplate(kStyledHeadTemplate, "HtmlText");
  std::string comment(ClosingComment());
  ASSERT_THAT(comment, ::testing::StartsWith("<!--"));
  ASSERT_THAT(comment, ::testing::EndsWith("-->\n"));
  std::string line2 = comment.substr(0, comment.size() - 1) + "\r\n";
  std::string line1 = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n";
  EXPECT_EQ(plain.substr(0, line1.size() + line2.size()), line1 + line2);
  EXPECT_EQ(styled.substr(0, line1.size() + line2.size()), line1 + line2);
  EXPECT_THAT(comment, ::testing::HasSubstr("Corvane Ver." CORVANE_VERSION));
}

TEST(Frame, FooterCreditLinksBothPrograms) {
  std::string credit(FooterCredit());
  EXPECT_THAT(credit, ::testing::StartsWith("<font size=-1>\x82\xB1\x82\xCC\x83\x66\x81\x5B"
                                            "\x83\x5E\x82\xCD\x81\x41<a href=\"http"));
  EXPECT_THAT(credit,
              ::testing::HasSubstr("\">\x82\xA8\x94\x6E\x82\xCC\x90\x65\x8E\x71\x82\x76</a>"));
  EXPECT_THAT(credit, ::testing::HasSubstr("\">Corvane Ver" CORVANE_VERSION "</a>"));
  EXPECT_THAT(credit, ::testing::EndsWith("\x82\xC5\x89\xF0\x90\xCD\x81\x45\x8F\x6F\x97\xCD"
                                          "\x82\xB5\x82\xBD\x82\xE0\x82\xCC\x82\xC5\x82\xB7"
                                          "\x81\x42</font>"));
  EXPECT_EQ(credit.find('\n'), std::string::npos);
}

}  // namespace
