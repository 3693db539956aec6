// The data block of the script page: duplicate cutting, written forms, line breaks and the
// cross arrays.
#include "report/script/script_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "report/page_composing.h"
#include "report/report_test_support.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The data as the page's file holds it, with CR LF line ends.
std::string ScriptDataWithCrLf(ReportHorse& a, const AncestorNotebook* notebook = nullptr) {
  std::string out;
  AppendScriptDataVariables(out, a, a.Options, a.Caches(), notebook);
  return out;
}

// The same with bare LF, as the expectations are written.
std::string ScriptDataVariables(ReportHorse& a) { return WithLfLineEnds(ScriptDataWithCrLf(a)); }

// The table before it is written out, where a cut position still holds -2. The page text shows 0
// there, so the tests of cutting look here to tell a cut position from an unmarked one.
ScriptIndexTable IndexTable(ReportHorse& a) {
  return BuildScriptIndexTable(a, a.CrossNumbers(), a.Caches().FirstMarkedAt);
}

// Every position gets a distinct name: "g.k".
std::unique_ptr<ReportHorse> FullPedigree() {
  // With no name repeated and no mark set, the table of this pedigree is all zeros. Tests then
  // overwrite single positions, so a reference or a cut can come only from the horses they place.
  auto a = std::make_unique<ReportHorse>();
  for (int g = 0; g <= kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      SetHorse(*a, {g, k}, std::to_string(g) + "." + std::to_string(k));
    }
  }
  return a;
}

// The text of one variable, from "var NAME = " to its ");" and the line end.
std::string Variable(const std::string& data, const std::string& name) {
  // The " = " after the name keeps "Cross1" from matching "Cross10" and "Name" from matching
  // "Names".
  size_t start = data.find("var " + name + " = ");
  // A variable that is not in the block gives an empty string.
  if (start == std::string::npos) return {};
  size_t end = data.find(";\n", start);
  return data.substr(start, end + 2 - start);
}

// The items of an array variable, with the line breaks and the spaces between them dropped.
std::vector<std::string> Items(const std::string& data, const std::string& name) {
  std::string text = Variable(data, name);
  size_t open = text.find('(');
  size_t close = text.rfind(')');
  std::vector<std::string> items;
  std::string item;
  bool quoted = false;
  bool any = false;
  for (size_t i = open + 1; i < close; ++i) {
    char c = text[i];
    // The quotes stay part of the item, so a position written without a name comes back as two
    // quote characters, and a name X as "X" with its quotes.
    if (c == '"' && (i == 0 || text[i - 1] != '\\')) quoted = !quoted;
    // A comma inside quotes does not split: the horse names "X1, <WBR>X2" of a cross are one item.
    // White space inside quotes is kept too, so a line break within a string would show up in a
    // comparison.
    if (!quoted && c == ',') {
      items.push_back(item);
      item.clear();
    } else if (quoted || (c != ' ' && c != '\n' && c != '\t')) {
      item += c;
      any = true;
    }
  }
  // The last item has no comma after it and is added here. For "new Array()" nothing was
  // collected, and the result is an empty list instead of one empty item.
  if (any) items.push_back(item);
  return items;
}

// Text after the last line end is dropped. Variable() ends its text with a line end, so none of it
// is lost, and a variable without breaks counts as one line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

bool IsBehind(SlotPos p, SlotPos of) { return IsAncestorOf(p, of); }

// Here `first` must come before `later` in the order of the walk: a lower generation, or the same
// one with a lower index. The generation of `later` must be below 9, because the test also reads
// the arrays of the generation behind it.
struct ReferenceCase {
  SlotPos first;
  SlotPos later;
};

class ScriptReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

// A crossed horse is written at its first occurrence; its later occurrence refers to it and
// everything behind that one is cut. Nothing else changes.
TEST_P(ScriptReferenceTest, LaterOccurrenceRefersAndItsAncestryIsCut) {
  const ReferenceCase& c = GetParam();
  auto a = FullPedigree();
  SetHorse(*a, c.first, "X");
  SetHorse(*a, c.later, "X");
  // The later position is listed first on purpose of the check: what decides which one is written
  // is the order of the walk, not the order of the positions in the entry.
  AddEntry(*a, {c.later, c.first});

  ScriptIndexTable table = IndexTable(*a);
  const int32_t reference = c.first.Generation * 512 + c.first.Index;
  for (int g = 0; g <= kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      SlotPos p{g, k};
      // The value 1 at the first occurrence is the number of the only entry. For (3, 1) and (5,
      // 20), the later one holds 3 * 512 + 1 = 1537, and (6, 40), (6, 41), (7, 80) to (7, 83) and
      // so on are cut.
      int32_t expected = p == c.first           ? 1
                         : p == c.later         ? reference
                         : IsBehind(p, c.later) ? kScriptCut
                                                : kScriptNothing;
      ASSERT_EQ(table[g][k], expected) << g << "," << k;
    }
  }

  std::string data = ScriptDataVariables(*a);
  const std::string later = std::to_string(c.later.Generation);
  const std::string behind = std::to_string(c.later.Generation + 1);
  EXPECT_EQ(Items(data, "Name" + later)[c.later.Index], "\"\"");
  EXPECT_EQ(Items(data, "Index" + later)[c.later.Index], std::to_string(reference));
  // Index 2k + 1 is the second parent of position k, so for (5, 20) this reads (6, 41). The -2 of
  // the table must not reach the page, where the position is an empty string with index 0.
  EXPECT_EQ(Items(data, "Name" + behind)[2 * c.later.Index + 1], "\"\"");
  EXPECT_EQ(Items(data, "Index" + behind)[2 * c.later.Index + 1], "0");
  EXPECT_EQ(Items(data, "Name" + std::to_string(c.first.Generation))[c.first.Index], "\"X\"");
  EXPECT_EQ(Items(data, "Index" + std::to_string(c.first.Generation))[c.first.Index], "1");
}

INSTANTIATE_TEST_SUITE_P(Examples, ScriptReferenceTest,
                         ::testing::Values(ReferenceCase{{3, 1}, {5, 20}},    // value 1537
                                           ReferenceCase{{1, 0}, {3, 5}},     // the sire, 512
                                           ReferenceCase{{4, 3}, {4, 12}}));  // same generation

TEST(ScriptIndexTable, EveryMarkStartsTheCuttingButOnlyCrossAndRepeatAreWritten) {
  auto a = FullPedigree();
  // A horse behind a cross has no value of its own on the page, so (4, 2) stays 0, yet it is
  // remembered as a first occurrence and (6, 50) refers to it with 4 * 512 + 2 = 2050.
  SetHorse(*a, {4, 2}, "Y", MarkBehindCross);
  SetHorse(*a, {6, 50}, "Y", MarkBehindCross);
  SetHorse(*a, {3, 0}, "R");
  SetHorse(*a, {6, 40}, "R");
  AddEntry(*a, {}, {{3, 0}, {6, 40}});
  SetHorse(*a, {2, 1}, "Z");  // unmarked: its namesake stays as it is
  SetHorse(*a, {4, 12}, "Z");

  ScriptIndexTable table = IndexTable(*a);
  EXPECT_EQ(table[4][2], kScriptNothing);
  EXPECT_EQ(table[6][50], 4 * 512 + 2);
  EXPECT_EQ(table[7][100], kScriptCut);
  EXPECT_EQ(table[3][0], kScriptRepeat);
  // The later occurrence is marked as a repeat too, but the reference takes the place of the -1.
  // Its ancestry in generation 9 starts at 40 * 8 = 320, which is checked next.
  EXPECT_EQ(table[6][40], 3 * 512 + 0);
  EXPECT_EQ(table[9][320], kScriptCut);
  EXPECT_EQ(table[4][12], kScriptNothing);
  // (5, 24) is the first parent of (4, 12). As no Z is marked, neither the second Z nor its
  // ancestry is touched; (6, 50) also lies behind it and could not hold its reference otherwise.
  EXPECT_EQ(table[5][24], kScriptNothing);
}

// A position whose turn comes while it already refers or is cut does not start a cutting of
// its own, and a cut overrides a reference that was set before.
TEST(ScriptIndexTable, ReferredAndCutPositionsAreSkipped) {
  auto a = FullPedigree();
  SetHorse(*a, {2, 0}, "A");
  SetHorse(*a, {3, 4}, "A");
  AddEntry(*a, {{3, 4}, {2, 0}});
  SetHorse(*a, {3, 0}, "B");   // behind the first A
  SetHorse(*a, {4, 8}, "B");   // behind the second A: cut, not a reference to (3, 0)
  SetHorse(*a, {5, 20}, "B");  // elsewhere: refers to (3, 0)
  AddEntry(*a, {{5, 20}, {3, 0}});
  a->Slots.Mark(4, 8) = MarkCross;

  ScriptIndexTable table = IndexTable(*a);
  EXPECT_EQ(table[3][4], 2 * 512);
  EXPECT_EQ(table[4][8], kScriptCut);
  EXPECT_EQ(table[3][0], 2);
  EXPECT_EQ(table[5][20], 3 * 512);
  EXPECT_EQ(table[6][40], kScriptCut);
}

// Unknown ancestors take no part, so the page shows what the file gives behind each of them.
TEST(ScriptIndexTable, EmptyNamesNeitherReferNorCut) {
  auto a = FullPedigree();
  // Both marked positions have the same empty name. If empty names were matched, (4, 9) would
  // refer to (3, 6) with 3 * 512 + 6 = 1542 and its parent (5, 18) would be cut.
  SetHorse(*a, {3, 6}, "", MarkBehindCross);
  SetHorse(*a, {4, 9}, "", MarkBehindCross);
  SetHorse(*a, {4, 10}, "");

  ScriptIndexTable table = IndexTable(*a);
  EXPECT_EQ(table[4][9], kScriptNothing);
  EXPECT_EQ(table[4][10], kScriptNothing);
  EXPECT_EQ(table[5][18], kScriptNothing);
  std::string data = ScriptDataVariables(*a);
  EXPECT_EQ(Items(data, "Name4")[9], "\"\"");
  EXPECT_EQ(Items(data, "Name5")[18], "\"5.18\"");
}

// The cutting as first described: each marked first occurrence, in order, sets every later
// position that is still at 0 and holds its name to refer to it, and cuts what lies behind.
ScriptIndexTable CutByLaterOccurrences(ReportHorse& a) {
  ScriptIndexTable table{};
  auto cutBehind = [&table](SlotPos p) {
    for (int g = p.Generation + 1; g <= kLastGeneration; ++g) {
      for (int k = FirstAncestorIndex(p, g); k < FirstAncestorIndex(p, g) + AncestorCount(p, g);
           ++k) {
        table[g][k] = kScriptCut;
      }
    }
  };
  const SlotCrossNumbers numbers = a.CrossNumbers();
  for (int g = 1; g <= kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      const PedigreeSlot& slot = a.Slots[g][k];
      const int32_t mark = a.Slots.Mark(g, k);
      if (table[g][k] != kScriptNothing || mark == MarkNone) continue;
      for (int h = g; h <= kLastGeneration && !slot.Name.empty(); ++h) {
        for (int j = h == g ? k + 1 : 0; j < PositionsIn(h); ++j) {
          if (table[h][j] != kScriptNothing || a.Slots[h][j].Name != slot.Name) continue;
          table[h][j] = g * kScriptReference + k;
          cutBehind({h, j});
        }
      }
      if (mark == MarkCross) table[g][k] = CrossNumberAt(numbers, g, k);
      if (mark == MarkRepeat) table[g][k] = kScriptRepeat;
    }
  }
  return table;
}

// Pedigrees of few names, so that references overlap, lie behind one another and cut each
// other's ancestry, give the table the cutting describes.
TEST(ScriptIndexTable, OverlappingRepeatsGiveTheDescribedCutting) {
  // The seed is fixed, so a failing round can be repeated with the same pedigree.
  std::mt19937 random(9);
  for (int round = 0; round < 40; ++round) {
    auto a = std::make_unique<ReportHorse>();
    // From 3 to 42 names for 1023 positions: the early rounds are crowded with references and
    // cuts, the later ones leave more of the pedigree standing.
    const int names = 3 + round;
    for (int g = 0; g <= kLastGeneration; ++g) {
      for (int k = 0; k < PositionsIn(g); ++k) {
        // One value more than there are names; the extra one makes the position unknown.
        int n = static_cast<int>(random() % (names + 1));
        int mark = static_cast<int>(random() % 4);
        SetHorse(*a, {g, k}, n == names ? "" : "N" + std::to_string(n),
                 mark == 0   ? MarkCross
                 : mark == 1 ? MarkRepeat
                             : MarkNone);
      }
    }
    // Names with odd numbers get no entry although they may carry a cross mark. Both tables take
    // the number from CrossNumberAt, so they must agree on those as well.
    for (int n = 0; n < names; n += 2) {
      CrossEntry e;
      e.Name = "N" + std::to_string(n);
      a->CrossList.push_back(e);
    }
    ASSERT_EQ(IndexTable(*a), CutByLaterOccurrences(*a)) << "round " << round;
  }
}

TEST(ScriptData, GenerationZeroIsTheNormalisedEscapedName) {
  auto a = std::make_unique<ReportHorse>();
  // ｶﾞ, a quote, a backslash, ソ (second byte 0x5C) and an annotation.
  SetHorse(*a, {0, 0}, "\xB6\xDE\"\\\x83\x5C(&)");
  std::string data = ScriptDataVariables(*a);
  EXPECT_EQ(data.substr(0, data.find("var Name1")),
            "var Name0 = new Array( \"\x83\x4B\\&quot;\\\\\x83\x5C(&amp;)\" );\n"
            "var Index0 = new Array( 0 );\n");
}

// A worker's page workspace keeps the written names from page to page: a later page shows
// its own names, escaped and normalised as on a page of its own, and "" for no name.
TEST(ScriptData, NamesOfAnEarlierPageDoNotStandForThoseOfALaterOne) {
  auto showLaterPage = [](ReportHorse& a) {
    SetHorse(a, {1, 0}, "\xB6\xDE\"");
    a.Slots[{1, 1}].Name = a.Slots[{1, 1}].EqualKey = PooledName();
    SetHorse(a, {2, 0}, "S\\1");
    const std::string data = ScriptDataVariables(a);
    EXPECT_EQ(Variable(data, "Name1"), "var Name1 = new Array( \"\x83\x4B\\&quot;\",\"\" );\n");
    EXPECT_EQ(Items(data, "Name2")[0], "\"S\\\\1\"");
  };
  auto reused = std::make_unique<ReportHorse>();
  SetHorse(*reused, {1, 0}, "S\\1");
  SetHorse(*reused, {1, 1}, "\xB6\xDE");
  ScriptDataVariables(*reused);
  showLaterPage(*reused);
  showLaterPage(*FullPedigree());
}

TEST(ScriptData, SixteenWrittenNamesToALine) {
  auto a = FullPedigree();
  std::vector<std::string> lines = Lines(Variable(ScriptDataVariables(*a), "Name9"));
  // 512 names at sixteen to a line give 32 lines. The comma is written before the break, so a new
  // line opens with a tab and a quote.
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines[0].substr(0, 28), "var Name9 = new Array( \"9.0\"");
  EXPECT_EQ(lines[1].substr(0, 7), "\t\"9.16\"");
  for (const std::string& line : lines) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 32) << line;
  }
  EXPECT_EQ(lines[31].substr(lines[31].size() - 10), "\"9.511\" );");
  // The break is made when a seventeenth name is due, not after the sixteenth, so the 16 names of
  // generation 4 stay on one line and the 32 of generation 5 take two.
  EXPECT_EQ(Lines(Variable(ScriptDataVariables(*a), "Name4")).size(), 1u);
  EXPECT_EQ(Lines(Variable(ScriptDataVariables(*a), "Name5")).size(), 2u);
}

// The lists are written through room asked for a kilobyte at a time: names longer than that,
// and lists of many, run over it again and again.
TEST(ScriptData, ListsLongerThanTheirRoomAreWrittenWhole) {
  auto a = FullPedigree();
  const std::string longName(1500, 'x');
  SetHorse(*a, {2, 1}, longName);
  SetHorse(*a, {2, 3}, longName + "y");
  const std::string data = ScriptDataVariables(*a);
  EXPECT_EQ(Variable(data, "Name2"), "var Name2 = new Array( \"2.0\",\"" + longName +
                                         "\",\"2.2\",\"" + longName + "y\" );\n");
  EXPECT_EQ(Items(data, "Name9").size(), 512u);
  EXPECT_EQ(Items(data, "Name9")[511], "\"9.511\"");
  EXPECT_EQ(Items(data, "Index9"), std::vector<std::string>(512, "0"));
}

TEST(ScriptData, EmptyStringsOfCutPositionsDoNotCountTowardsALine) {
  auto a = FullPedigree();
  SetHorse(*a, {1, 0}, "S");
  SetHorse(*a, {2, 2}, "S");  // cuts (3, 4), (3, 5) and the rest behind (2, 2)
  AddEntry(*a, {{2, 2}, {1, 0}});
  std::vector<std::string> lines = Lines(Variable(ScriptDataVariables(*a), "Name3"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "var Name3 = new Array( \"3.0\",\"3.1\",\"3.2\",\"3.3\",\"\",\"\",\"3.6\",\"3.7\" );");
  // 512 - 128 names remain in generation 9: 24 lines.
  EXPECT_EQ(Lines(Variable(ScriptDataVariables(*a), "Name9")).size(), 24u);
}

// A line ends after the values of indexes 64, 128, ..., unless that position is cut.
TEST(ScriptData, IndexListsBreakAfterEverySixtyFourthValue) {
  auto a = FullPedigree();
  std::vector<std::string> lines = Lines(Variable(ScriptDataVariables(*a), "Index9"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(std::count(lines[0].begin(), lines[0].end(), ','), 64);
  EXPECT_EQ(lines[1].substr(0, 3), "\t,0");
  EXPECT_EQ(std::count(lines[7].begin(), lines[7].end(), ','), 63);
  EXPECT_EQ(Lines(Variable(ScriptDataVariables(*a), "Index6")).size(), 1u);
  EXPECT_EQ(Lines(Variable(ScriptDataVariables(*a), "Index7")).size(), 2u);

  SetHorse(*a, {3, 1}, "X");
  SetHorse(*a, {5, 20}, "X");  // cuts (9, 320) .. (9, 335): no break after index 320
  AddEntry(*a, {{5, 20}, {3, 1}});
  lines = Lines(Variable(ScriptDataVariables(*a), "Index9"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(std::count(lines[4].begin(), lines[4].end(), ','), 128);

  SetHorse(*a, {9, 128}, "Y");  // a written value where a line ends, and one that refers
  SetHorse(*a, {9, 130}, "Y");
  AddEntry(*a, {{9, 128}, {9, 130}});
  lines = Lines(Variable(ScriptDataVariables(*a), "Index9"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 4), ",0,2");
  EXPECT_EQ(lines[2].substr(0, 9), "\t,0,4736,");
}

TEST(ScriptData, WithoutCrossesTheTailIsEmptyArraysAndDefaults) {
  auto a = FullPedigree();
  std::string data = ScriptDataVariables(*a);
  std::string tail = data.substr(data.find("var Names"));
  EXPECT_EQ(tail,
            "var Names = new Array( Name0, Name1, Name2, Name3, Name4, Name5, Name6, Name7, Name8, "
            "Name9 );\n"
            "var Indexs = new Array( Index0, Index1, Index2, Index3, Index4, Index5, Index6, "
            "Index7, Index8, Index9 );\n"
            "var BadPos = new Array(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,"
            "1);\n"
            "var Crosses = new Array();\n"
            "var crosscount = 0;\n"
            "var nowrap = 0;\n"
            "var pattern = 0;\n"
            "var crosscolor = \"#7FFF7F\";\n");
}

TEST(ScriptData, CrossArraysOfTheListedCrosses) {
  auto a = FullPedigree();
  SetHorse(*a, {3, 1}, "X");
  SetHorse(*a, {4, 9}, "X");
  SetHorse(*a, {7, 100}, "X");
  // The shifted occurrence at (7, 100) counts neither in the quarters nor in the blood: 1/8 + 1/16
  // is 18.750 %. An entry with both kinds of occurrences is still listed; the list ends at an
  // entry whose only flag is the shifted one.
  AddEntry(*a, {{4, 9}, {3, 1}}, {{7, 100}});
  a->EqualEntries = {{"X", "X1"}, {"X", "X\"2"}, {"Q", "Q1"}};
  // (5, 5) lies behind X at (3, 1), so Y, the second cross, appears as the inner cross "2" of the
  // first.
  SetHorse(*a, {5, 5}, "Y");
  SetHorse(*a, {5, 25}, "Y");
  AddEntry(*a, {{5, 5}, {5, 25}});
  SetHorse(*a, {2, 0}, "R");
  SetHorse(*a, {6, 2}, "R");
  AddEntry(*a, {}, {{2, 0}, {6, 2}});
  SetHorse(*a, {8, 0}, "W");  // a cross after the repeat-only entry is not listed
  SetHorse(*a, {8, 200}, "W");
  AddEntry(*a, {{8, 0}, {8, 200}});

  std::string data = ScriptDataVariables(*a);
  std::string crosses =
      data.substr(data.find("var Cross1"), data.find("var crosscount") - data.find("var Cross1"));
  EXPECT_EQ(crosses,
            "var Cross1 = new Array(\"X1, <WBR>X\\&quot;2\",\"3\",\"\",\"4\",\"\",2,\"18.750 %\","
            "\"2\");\n"
            "var Cross2 = new Array(\"Y\",\"5\",\"\",\"\",\"5\",2,\"6.250 %\",\"\");\n"
            "var Crosses = new Array(Cross1,Cross2);\n");
  EXPECT_THAT(data, HasSubstr("var crosscount = 2;\n"));
}

// Two bands of one horse are two entries of one name: both show the horse's equal-blood names.
// The data is written with the page's CR LF; an LF that a name holds (a register's names are
// not read from lines) is written as CR LF like every other, in the name arrays, the cross
// arrays and the mark arrays.
TEST(ScriptData, EveryLfIsACrLf) {
  auto a = FullPedigree();
  SetHorse(*a, {3, 1}, "X\nY");
  SetHorse(*a, {4, 9}, "X\nY");
  AddEntry(*a, {{4, 9}, {3, 1}});
  a->EqualEntries = {{"X\nY", "Equal\nMember"}};
  SetHorse(*a, {5, 3}, "Star(G\nB)");  // marked through the entry for every horse named Star
  const AncestorNotebook notebook = AncestorNotebook::Parse("Star\t<*\tstamina\n");
  const std::string data = ScriptDataWithCrLf(*a, &notebook);
  for (size_t at = data.find('\n'); at != std::string::npos; at = data.find('\n', at + 1)) {
    ASSERT_EQ(data[at - 1], '\r') << "a bare LF at byte " << at;
  }
  EXPECT_THAT(data, HasSubstr(",\"X\r\nY\","));
  EXPECT_THAT(data, HasSubstr("var Cross1 = new Array(\"Equal\r\nMember\","));
  EXPECT_THAT(data, HasSubstr("var MarkNames = new Array(\"Star(G\r\nB)\");\r\n"));
}

// Two bands of one horse are two entries of one name: both show the horse's equal-blood names.
TEST(ScriptData, EntriesOfOneNameShareTheirHorseNames) {
  auto a = FullPedigree();
  SetHorse(*a, {3, 1}, "X");
  SetHorse(*a, {4, 9}, "X");
  SetHorse(*a, {7, 0}, "X");
  SetHorse(*a, {8, 200}, "X");
  AddEntry(*a, {{4, 9}, {3, 1}});
  AddEntry(*a, {{8, 200}, {7, 0}});
  // The members of another horse come first, so the names of X must be found by its name and not
  // by their place in the list.
  a->EqualEntries = {{"Q", "Q1"}, {"X", "X1"}, {"X", "X2"}};

  std::string data = ScriptDataVariables(*a);
  EXPECT_THAT(data, HasSubstr("var Cross1 = new Array(\"X1, <WBR>X2\","));
  EXPECT_THAT(data, HasSubstr("var Cross2 = new Array(\"X1, <WBR>X2\","));
}

TEST(ScriptData, QuartersAndInnerCrossesJoinWithoutLineBreaks) {
  auto a = FullPedigree();
  std::vector<SlotPos> positions;
  for (int k = 0; k < 12; ++k) positions.push_back({6, k});
  positions.push_back({6, 40});
  for (SlotPos p : positions) SetHorse(*a, p, "M");
  a->CrossList.push_back({"M", positions, {}, kFlagCross});
  for (SlotPos p : positions) a->Slots.Mark(p) = MarkCross;
  SetHorse(*a, {1, 0}, "T");
  SetHorse(*a, {2, 3}, "T");
  AddEntry(*a, {{2, 3}, {1, 0}});
  for (int n = 0; n < 20; ++n) {  // twenty more crosses behind T at (1, 0)
    SetHorse(*a, {8, 2 * n}, "C" + std::to_string(n));
    SetHorse(*a, {8, 2 * n + 128}, "C" + std::to_string(n));
    AddEntry(*a, {{8, 2 * n}, {8, 2 * n + 128}});
  }

  std::vector<std::string> cross1 = Items(ScriptDataVariables(*a), "Cross1");
  EXPECT_EQ(cross1[1], "\"6*6*6*6*6*6*6*6*6*6*6*6\"");
  EXPECT_EQ(cross1[3], "\"6\"");
  std::vector<std::string> cross2 = Items(ScriptDataVariables(*a), "Cross2");
  std::string inner = "\"1";
  for (int n = 3; n <= 22; ++n) inner += ", " + std::to_string(n);
  EXPECT_EQ(cross2[7], inner + "\"");
}

TEST(ScriptData, CrossNamesBreakBeforeTheTwentyFirstAndFortyFirst) {
  auto a = FullPedigree();
  for (int n = 0; n < 41; ++n) {
    SetHorse(*a, {9, n}, "C" + std::to_string(n));
    SetHorse(*a, {9, n + 256}, "C" + std::to_string(n));
    AddEntry(*a, {{9, n}, {9, n + 256}});
  }
  std::string crosses = Variable(ScriptDataVariables(*a), "Crosses");
  EXPECT_EQ(Lines(crosses).size(), 3u);
  EXPECT_THAT(crosses, HasSubstr("(Cross1,Cross2,"));
  // Here the break comes before the comma, unlike in the name lists, so the new line opens with a
  // tab and a comma.
  EXPECT_THAT(crosses, HasSubstr(",Cross20\n\t,Cross21,"));
  EXPECT_THAT(crosses, HasSubstr(",Cross40\n\t,Cross41);\n"));
}

struct OptionCase {
  int32_t outPattern;
  int32_t nowrap;
  const char* expected;
};

class ScriptOptionsTest : public ::testing::TestWithParam<OptionCase> {};

// The options do not depend on the pedigree, so an empty one is enough. The expected text spans
// both variables and so fixes their order as well.
TEST_P(ScriptOptionsTest, DrawingOptions) {
  auto a = std::make_unique<ReportHorse>();
  RunOptions options;
  options.OutPattern = GetParam().outPattern;
  options.NOWRAP = GetParam().nowrap;
  a->Options = options;
  EXPECT_THAT(ScriptDataVariables(*a), HasSubstr(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptOptionsTest,
    ::testing::Values(OptionCase{0, 0, "var nowrap = 0;\nvar pattern = 0;\n"},
                      OptionCase{2, 1, "var nowrap = 1;\nvar pattern = 2;\n"},
                      OptionCase{1, 1, "var nowrap = 1;\nvar pattern = 1;\n"},
                      // an out-of-range layout is drawn as layout 0, as on the static page
                      OptionCase{7, 0, "var nowrap = 0;\nvar pattern = 0;\n"}));

TEST(ScriptData, WithoutOptionsTheDefaultsAreWritten) {
  auto a = std::make_unique<ReportHorse>();
  EXPECT_THAT(ScriptDataVariables(*a), HasSubstr("var nowrap = 0;\nvar pattern = 0;\n"));
  EXPECT_THAT(Items(ScriptDataVariables(*a), "Index1"), ElementsAre("0", "0"));
}

}  // namespace
