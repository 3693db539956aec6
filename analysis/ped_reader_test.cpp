/*
 * Checks the reading of PED text at two levels: single entry lines go through ParsePedEntryLine,
 * whole files through LoadPedText and LoadPedFile into the pedigree slots. ReadHorse bundles a
 * pedigree with a pool and reader of its own, and NamedPositions flattens its slots into a list
 * that the matchers compare position by position. The name scan is also held against a second,
 * independent implementation on generated lines. Tests that share one reader between files check
 * that what it remembers of earlier files does not change a later result. The last tests cover
 * files that must be refused: missing, too large, a pipe or a folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_line.h"
#include "analysis/ped_reader.h"
#include "analysis/pedigree_names.h"
#include "analysis/pooled_name.h"
#include "platform/file_error.h"
#include "platform/line_reader.h"
#include "tests/support/test_system.h"

namespace {

// An absolute path from the build, so that the tests find their files from whatever directory they
// are started in.
const std::string kTestData = std::string(CORVANE_SOURCE_DIR) + "/analysis/testdata/";
const std::string kUnregistered = "\x96\xA2\x93\x6F\x98\x5E";  // 未登録

// A horse read with a reader of its own, whose pool holds its names.
struct ReadHorse : CorvaneAnalyze {
  ReadHorse() = default;
  // Reads a header line followed by `body`.
  explicit ReadHorse(const std::string& body) { LoadPedText("header\n" + body, Reader); }
  // Hides the two-argument LoadPedFile of the base, so a ReadHorse reads files through its own
  // reader only. LoadPedText is not hidden and still takes a reader.
  int LoadPedFile(const std::string& path) { return CorvaneAnalyze::LoadPedFile(path, Reader); }

  // Must stay above Reader: members are built in declaration order, and Reader keeps a pointer to
  // this pool.
  NamePool Names;
  PedReader Reader{Names};
};

// Holds the text itself, not the pooled name, so that pedigrees whose names lie in different pools
// can be compared and the list outlives the pedigree it came from.
struct Stored {
  int g;
  int k;
  std::string name;
  friend bool operator==(const Stored&, const Stored&) = default;
};

// Every named position of the pedigree, generation by generation.
std::vector<Stored> NamedPositions(const CorvaneAnalyze& a) {
  std::vector<Stored> named;
  for (int g = 0; g < kGenerations; ++g) {
    // Stops at the positions generation g has: one for g = 0, two for g = 1. A place taken by a
    // placeholder holds no name and so is missing from the list, which shows as a gap in k.
    for (int k = 0; k < PositionsIn(g); ++k) {
      if (!a.Slots[g][k].Name.empty())
        named.push_back({g, k, std::string(a.Slots[g][k].Name.View())});
    }
  }
  return named;
}

// The empty description lets gMock build the failure text from the matcher's name and its three
// values.
MATCHER_P3(IsStored, g, k, name, "") { return arg.g == g && arg.k == k && arg.name == name; }

}  // namespace

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One entry line each, taken apart.
struct LineCase {
  const char* what;
  std::string line;
  int generation;
  std::string name;
  std::optional<std::string> second;
};

// Test names show what a case is about, not its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class EntryLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(EntryLine, IsTakenApart) {
  const LineCase& c = GetParam();
  // The names in the result are views into c.line, which the test parameter keeps alive for the
  // whole test.
  PedEntryLine got = ParsePedEntryLine(c.line);
  EXPECT_EQ(got.Generation, c.generation) << c.what;
  EXPECT_EQ(got.Name, c.name) << c.what;
  EXPECT_EQ(got.Second, c.second) << c.what;
}

const std::nullopt_t kNone = std::nullopt;

// Indentation is looked at in positions 1, 4, 7 and so on. With 39 spaces the 13th hit is position
// 37 and the name starts at 40, on the D. With 40 spaces position 40 is a 14th hit, so the name
// starts at 43, past "De". The generation is capped at 9 in both cases, but the name's start is
// not. The NUL case passes its length of 18, as a string built from the bare literal would itself
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Rules, EntryLine,
    ::testing::Values(
        LineCase{"annotation ends the name, second entry follows",
                 "x   Sire (123 f)   Other (7 c)\n", 1, "Sire (123 f)", "Other (7 c)"},
        LineCase{"without annotation the name runs to the line end", "x   Sire   Other\n", 1,
                 "Sire   Other", kNone},
        LineCase{"a letter other than f or c is no annotation", "x   Abc (12 x)\n", 1, "Abc (12 x)",
                 kNone},
        LineCase{"a second '(' in state 1 starts no annotation", "x   Abc ((12 f) X\n", 1,
                 "Abc ((12 f) X", kNone},
        LineCase{"an annotation may have no digits", "x   Abc ( c) Z\n", 1, "Abc ( c)", "Z"},
        LineCase{"39 spaces: 13 groups count as generation 9, the name whole",
                 "x" + std::string(39, ' ') + "Deep\n", 9, "Deep", kNone},
        LineCase{"40 spaces: 14 groups, the first two characters lost",
                 "x" + std::string(40, ' ') + "Deep\n", 9, "ep", kNone},
        LineCase{"one space and a letter: generation 1, the name beyond the line", "x X\n", 1, "",
                 kNone},
        LineCase{"only every third position is examined", "x  XSire\n", 1, "Sire", kNone},
        LineCase{"the margin is ignored, whatever it is", "\x96   Sire\n", 1, "Sire", kNone},
        LineCase{"a single '-' is no second entry", "x   Sire (1 f)    -\n", 1, "Sire (1 f)",
                 kNone},
        LineCase{"a second entry runs to the first control character", "x   A (1 f) B (2 c) C\tD\n",
                 1, "A (1 f)", "B (2 c) C"},
        LineCase{"a second entry keeps bytes above 0x7F", "x   A (1 f) \x83\x5C\xB1\n", 1,
                 "A (1 f)", "\x83\x5C\xB1"},
        LineCase{"the character after the annotation is skipped unseen", "x   A (1 f)XY\n", 1,
                 "A (1 f)", "Y"},
        LineCase{"a name ends before a CR", "x   Sire\rOther\n", 1, "Sire", "Other"},
        LineCase{"an empty line is generation 0 without a name", "\n", 0, "", kNone},
        LineCase{"a NUL ends the line", std::string("x   Sire\0 (1 f) Z\n", 18), 1, "Sire", kNone},
        LineCase{"no line end is needed", "x   Sire (1 f) Z", 1, "Sire (1 f)", "Z"},
        LineCase{"bytes that are not Shift-JIS stay as they are", "x   \xFF\x80\x81\n", 1,
                 "\xFF\x80\x81", kNone}));

// The name's end as a byte-by-byte automaton states it, to check the parser against on lines
// made of the bytes that matter to it.
size_t NameEndByAutomaton(std::string_view line, size_t pos) {
  // 0 is outside an annotation, 1 after "(" and its digits, 2 after the space, 3 after the f or c.
  // The parser jumps from "(" to "(" instead, so the two share no logic that could be wrong in
  // both.
  int state = 0;
  while (pos < line.size()) {
    char c = line[pos];
    if (c == '\r' || c == '\n') break;
    ++pos;
    if (state == 0) {
      state = c == '(' ? 1 : 0;
    } else if (state == 1) {
      // A "(" met here leads back to 0, not to 1: the byte that breaks a match is used up. In
      // "((12 f)" the second bracket therefore opens nothing, and the name runs on.
      state = (c >= '0' && c <= '9') ? 1 : c == ' ' ? 2 : 0;
    } else if (state == 2) {
      state = (c == 'f' || c == 'c') ? 3 : 0;
    } else if (c == ')') {
      // The position has already moved past the ")", so the bracket belongs to the name. At a CR
      // or LF the loop ends before moving, which leaves the line end out.
      break;
    } else {
      state = 0;
    }
  }
  return pos;
}

TEST(ParsePedEntryLine, NameEndsWhereTheAnnotationAutomatonEnds) {
  // Brackets stand twice among the 14 bytes, so they are drawn twice as often as the others and
  // matches begin and end more often.
  constexpr std::string_view kBytes = "(()) 0123fcx\r\n";
  // A fixed seed gives the same 20000 lines in every run, so a failure can be repeated. The
  // unsigned arithmetic wraps by definition.
  uint32_t seed = 12345;
  for (int round = 0; round < 20000; ++round) {
    std::string line = "x";
    // Takes the upper 16 bits, as the low bits of such a generator repeat after few steps. They
    // are never negative as an int, so the length is 0 to 23.
    int length = static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 24;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      line += kBytes[(seed >> 16) % kBytes.size()];
    }
    // Steps over the indentation as the parser does, without counting: only the name is compared
    // here.
    size_t start = 1;
    while (start < line.size() && line[start] == ' ') start += 3;
    // The last step of three can land beyond the line, where substr would throw; such a line has
    // no name to compare.
    if (start >= line.size()) continue;
    std::string_view expected =
        std::string_view(line).substr(start, NameEndByAutomaton(line, start) - start);
    ASSERT_EQ(ParsePedEntryLine(line).Name, expected) << "line: " << line;
  }
}

// The test for "(0" looks at two bytes, so "(01 f)" counts as unknown although its number is 1. An
// empty name is not a placeholder.
TEST(IsPlaceholderName, ComparesTheFirstBytesOnly) {
  EXPECT_TRUE(IsPlaceholderName(kUnregistered));
  EXPECT_TRUE(IsPlaceholderName(kUnregistered + " (1 f)"));
  EXPECT_TRUE(IsPlaceholderName("(0 f)"));
  EXPECT_TRUE(IsPlaceholderName("(01 f)"));
  EXPECT_FALSE(IsPlaceholderName("(1 f)"));
  EXPECT_FALSE(IsPlaceholderName("A" + kUnregistered));
  EXPECT_FALSE(IsPlaceholderName(""));
}

TEST(LoadPedText, LongLineIsReadInPiecesThatAreLinesOfTheirOwn) {
  // 300 characters: a piece of 254 bytes, then 46 characters and the line end. The second
  // piece's first N is its margin, the other 45 a generation-0 entry (the horse's place).
  ReadHorse a("x   " + std::string(296, 'N') + "\n");
  // The margin and three spaces take 4 of the first piece's 254 bytes, which leaves 250 for the
  // name.
  EXPECT_EQ(a.Slots[1][0].Name, std::string(250, 'N'));
  EXPECT_EQ(a.Slots[0][0].Name, std::string(45, 'N'));
}

TEST(LoadPedText, PlaceholdersTakeTheirPlace) {
  // "(0 f)" uses up index 0 of generation 1, so D lands on 1. In generation 2 the unregistered
  // name uses up index 2 after A and B, so the other D lands on 3.
  ReadHorse a(" H\nx   (0 f)\nx   D\nx      A\nx      B\nx      " + kUnregistered + "\nx      D\n");
  EXPECT_THAT(NamedPositions(a),
              ElementsAre(IsStored(0, 0, "H"), IsStored(1, 1, "D"), IsStored(2, 0, "A"),
                          IsStored(2, 1, "B"), IsStored(2, 3, "D")));
}

TEST(LoadPedText, SecondEntriesShareGeneration9sCounter) {
  std::string spine = " H\n";
  // Generations 1 to 8 each need a line. Otherwise MoveSecondColumn would find one without any and
  // move the entries of generation 9 there, away from the indexes checked below.
  for (int g = 1; g <= 8; ++g) spine += "x" + std::string(3 * g, ' ') + "G\n";
  // 27 spaces are nine groups of three, hence generation 9. G and S fill the two places of
  // generation 1, so the name T is dropped, but its line is still searched for a second entry.
  ReadHorse a(spine + "x" + std::string(27, ' ') + "A (1 f) B\n" + "x" + std::string(27, ' ') +
              "C\nx   S (2 c)  (0 c)\nx   T (1 f) -\n" + "x" + std::string(27, ' ') + "E\n");
  EXPECT_EQ(a.Slots[9][0].Name, "A (1 f)");
  EXPECT_EQ(a.Slots[9][1].Name, "B");
  EXPECT_EQ(a.Slots[9][2].Name, "C");
  EXPECT_EQ(a.Slots[9][3].Name, "");   // the placeholder second entry of S
  EXPECT_EQ(a.Slots[9][4].Name, "E");  // "-" after T moved nothing
}

TEST(LoadPedText, BlankFirstLinePushesTheHorseOutOfItsPlace) {
  // The blank line is an entry of generation 0 with an empty name. It takes the only place there,
  // and " Horse" after it is dropped as surplus.
  ReadHorse a("\n Horse\nx   Sire\n");
  EXPECT_EQ(a.GetHorseName(), "");
  EXPECT_EQ(a.Slots[1][0].Name, "Sire");
}

TEST(LoadPedText, EntriesGoToTheNextIndexOfTheirGeneration) {
  // An index comes from the order of lines within a generation alone: DS is the third line of
  // generation 2 and gets index 2, whatever stands between.
  ReadHorse a(" Horse\nx   S\nx      SS\nx      SD\nx   D\nx      DS\nx      DD\n");
  EXPECT_THAT(NamedPositions(a),
              ElementsAre(IsStored(0, 0, "Horse"), IsStored(1, 0, "S"), IsStored(1, 1, "D"),
                          IsStored(2, 0, "SS"), IsStored(2, 1, "SD"), IsStored(2, 2, "DS"),
                          IsStored(2, 3, "DD")));
}

// Lines already taken apart are remembered by their bytes; lines that begin and end alike
// and have the same length must still give their own names, and a line too long to be
// remembered is read like any other.
TEST(LoadPedText, LinesThatDifferOnlyInTheirMiddleKeepTheirOwnNames) {
  // Longer than the 88 bytes the memo keeps, yet below the length of a piece, so the line is read
  // whole without being remembered.
  const std::string longName(120, 'L');
  for (int round = 0; round < 2; ++round) {
    for (const char* middle : {"1", "2", "3"}) {
      std::string sire = std::string("AlphaBetaGamma") + middle + "DeltaOmega (12 f)";
      // The second entry is first counted into generation 9. Only generations 0 and 1 have lines,
      // so it is moved to generation 2, index 0.
      ReadHorse a(" Horse\nx   " + sire + "   SecondOmega\nx   " + longName + middle + "\n");
      EXPECT_THAT(NamedPositions(a),
                  ElementsAre(IsStored(0, 0, "Horse"), IsStored(1, 0, sire),
                              IsStored(1, 1, longName + middle), IsStored(2, 0, "SecondOmega")))
          << "round " << round << ", middle " << middle;
    }
  }
}

// A reader that read other pedigrees before knows which line followed which, and takes the
// line it expects only when the file holds it whole: each file, read after all the others by
// one reader, gives what a reader of its own gives.
TEST(LoadPedText, AReaderThatReadOtherFilesGivesTheSameNames) {
  const std::string start = "header\r\n Horse\r\n    Sire (12 c)\r\n";
  // Each file departs from what an earlier one taught the reader: another byte, another line end,
  // fewer bytes left than the remembered line has, a stop, a line too long to keep, a second
  // entry, another order. The remembered line is taken only when its bytes, line end included,
  // match.
  const std::string files[] = {
      start + "       SireOfSire\r\n       DamOfSire\r\n    Dam\r\n",
      start + "       SireOfSirf\r\n       DamOfSire\r\n    Dam\r\n",  // one byte differs
      start + "       SireOfSire\n       DamOfSire\r\n",               // LF alone
      start + "       SireOfSire",                                     // the file ends early
      start + "       SireOfSire\r",
      start + "       SireOfSire\r\n=\r\n       DamOfSire\r\n",  // the reading ends
      start + "       SireOfSire\r\n       " + std::string(100, 'L') + "\r\n    Dam\r\n",
      start + "       SireOfSire   Second\r\n       DamOfSire\r\n    Dam\r\n",
      start + "    Dam\r\n       SireOfSire\r\n       DamOfSire\r\n",
  };
  NamePool names;
  PedReader reader(names);
  // In the second round the reader starts with links left by the last file, where Dam follows
  // Sire, while the first file has SireOfSire there. The wrong guess has to fall back to the
  // search by bytes.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& file : files) {
      // A new reader for each file knows no earlier lines, so its result serves as the reference.
      ReadHorse alone;
      alone.LoadPedText(file, alone.Reader);
      CorvaneAnalyze shared;
      shared.LoadPedText(file, reader);
      EXPECT_EQ(NamedPositions(shared), NamedPositions(alone)) << "round " << round << ": " << file;
    }
  }
}

TEST(LoadPedText, EntriesBeyondAGenerationsPositionsAreDropped) {
  // Generation 1 has two positions, so C is dropped. Generation 2 counts on its own and still
  // gives G2 index 0.
  ReadHorse a(" H\nx   A\nx   B\nx   C\nx      G2\n");
  EXPECT_THAT(NamedPositions(a), ElementsAre(IsStored(0, 0, "H"), IsStored(1, 0, "A"),
                                             IsStored(1, 1, "B"), IsStored(2, 0, "G2")));
}

// Far more lines of the last generation than it has positions: the generation keeps its first
// 512 entries, and a later line of another generation still finds its place.
TEST(LoadPedText, OverfullLastGenerationKeepsItsFirstEntries) {
  const std::string deepest = "x" + std::string(27, ' ');
  std::string body = " H\n";
  // Gives generations 1 to 8 a line each, so that the entries of generation 9 stay there instead
  // of moving to an empty generation.
  for (int g = 1; g < kLastGeneration; ++g) body += "x" + std::string(3 * g, ' ') + "A\n";
  for (int i = 0; i < 100000; ++i) {
    body += deepest + "N" + std::to_string(i) + "\n";
  }
  body += "x   Dam\n";
  ReadHorse a(body);
  EXPECT_EQ(a.Slots[9][0].Name, "N0");
  EXPECT_EQ(a.Slots[9][511].Name, "N511");
  EXPECT_EQ(a.Slots[1][1].Name, "Dam");
  // The horse, one A in each of eight generations, the 512 entries kept and Dam.
  EXPECT_EQ(NamedPositions(a).size(), 1u + 8u + 512u + 1u);
}

TEST(LoadPedFile, ReadsADepthFirstFileWithCrLf) {
  ReadHorse a;
  a.LoadPedFile(kTestData + "three_generations.PED");
  // ホース, シャイアー (1 f), ...
  EXPECT_EQ(a.GetHorseName(), "\x83\x7A\x81\x5B\x83\x58");
  EXPECT_EQ(a.Slots[1][0].Name, "\x83\x56\x83\x83\x83\x43\x83\x41\x81\x5B (1 f)");
  EXPECT_EQ(a.Slots[1][1].Name, "\x83\x5F\x83\x80 (2 c)");
  EXPECT_EQ(a.Slots[2][3].Name, "\x83\x5F\x83\x80\x83\x5F\x83\x80");
  // Generations 0 to 2 have 1 + 2 + 4 = 7 positions.
  EXPECT_EQ(NamedPositions(a).size(), 7u);
}

TEST(LoadPedFile, OnlyEntryLinesAreTestedForEquals) {
  ReadHorse a;
  // The header is skipped before the test for "=", so only a later line that begins with it can
  // end the reading.
  a.LoadPedFile(kTestData + "equals_stop.PED");
  EXPECT_THAT(NamedPositions(a), ElementsAre(IsStored(0, 0, "Horse"), IsStored(1, 0, "Sire")));
}

TEST(LoadPedFile, SecondColumnOfAShallowFileBecomesItsLastGeneration) {
  ReadHorse a;
  // The second entries move in the order they were met: index k of generation 9 becomes index k of
  // the first generation without a line.
  a.LoadPedFile(kTestData + "second_column.PED");
  EXPECT_THAT(NamedPositions(a),
              ElementsAre(IsStored(0, 0, "Horse"), IsStored(1, 0, "Sire (1 f)"),
                          IsStored(1, 1, "Dam (3 c)"), IsStored(2, 0, "SireSire (2 f)"),
                          IsStored(2, 1, "DamSire (4 c)")));
}

TEST(LoadPedFile, PlaceholderAtTheFirstIndexDoesNotPullTheSecondColumnOverItsGeneration) {
  ReadHorse a;
  // MoveSecondColumn goes by the counters, not by stored names. A placeholder at index 0 of
  // generation 2 has been counted, so that generation is not taken for empty and its names are not
  // overwritten.
  a.LoadPedFile(kTestData + "unknown_sire_line.PED");
  EXPECT_THAT(NamedPositions(a),
              ElementsAre(IsStored(0, 0, "Horse"), IsStored(1, 0, "Sire (1 f)"),
                          IsStored(1, 1, "Dam (4 c)"), IsStored(2, 1, "SireDam (2 f)"),
                          IsStored(2, 2, "DamSire (5 c)"), IsStored(2, 3, "DamDam (7 c)"),
                          IsStored(3, 0, "SireDamSire (3 f)"), IsStored(3, 1, "DamSireSire (6 c)"),
                          IsStored(3, 2, "DamDamSire (8 c)")));
}

// One reader through files of fewer names each: the names are those of the file read last.
TEST(LoadPedFile, ReaderKeepsTheNamesItPlaced) {
  NamePool names;
  PedReader reader(names);
  PedigreeStore store;
  // Ordered from many names to none, so a number left over from the file before would show up as a
  // name too many.
  for (const char* file : {"unknown_sire_line.PED", "three_generations.PED", "second_column.PED",
                           "equals_stop.PED", "empty.PED"}) {
    CorvaneAnalyze a;
    a.LoadPedFile(kTestData + file, reader);
    PedigreeSlots kept;
    // Gives FillSlots a slot that is already filled: for a file without names it has to come out
    // empty again.
    kept[0][0].Name = names.Intern("left over");
    reader.NamesRead(store)->FillSlots(kept, names);
    for (int g = 0; g < kGenerations; ++g) {
      for (size_t i = 0; i < a.Slots[g].size(); ++i) {
        ASSERT_EQ(kept[g][i].Name, a.Slots[g][i].Name) << file << ", generation " << g;
      }
    }
  }
}

TEST(LoadPedFile, FilesWithoutEntriesLoadEmpty) {
  // A file without bytes ends the walk before any line, and one with a header alone has no entry
  // to place. A NUL ends an entry line for the parser, so a line beginning with one yields an
  // empty name.
  for (const char* name : {"empty.PED", "header_only.PED", "nul_bytes.PED"}) {
    ReadHorse a;
    a.LoadPedFile(kTestData + name);
    EXPECT_THAT(NamedPositions(a), IsEmpty()) << name;
  }
}

// A crash test: random bytes have no pedigree to find, so only the reading itself is checked,
// here and under the sanitizers.
TEST(LoadPedFile, CrashTestBinaryFileIsReadWithoutFault) {
  ReadHorse a;
  EXPECT_NO_THROW(a.LoadPedFile(kTestData + "binary.PED"));
}

TEST(LoadPedFile, FirstEntryLineWithEqualsGivesEmptyPedigree) {
  // The "=" line ends the reading before it is parsed, so Sire below it is never reached.
  EXPECT_THAT(NamedPositions(ReadHorse("= Horse\n   Sire\n")), IsEmpty());
}

TEST(LoadPedFile, PlaceholderHorseGivesEmptyHorseName) {
  EXPECT_EQ(ReadHorse(" " + kUnregistered + "\n   Sire\n").GetHorseName(), "");
}

TEST(LoadPedFile, MissingFileRaisesFileErrorWithPathAndReason) {
  ReadHorse a;
  std::string path = kTestData + "no_such_file.PED";
  // Caught by hand, not with EXPECT_THROW, because the cause, path and text of the error are
  // checked too.
  try {
    a.LoadPedFile(path);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Cause(), FileCause::FileNotFound);
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(std::string(e.what()), path + ": No such file or directory");
  }
}

// A file of more than 4 MiB is refused; one of 4 MiB is read. Both are sparse, all NUL bytes.
TEST(LoadPedFile, FileLargerThan4MiBIsRefused) {
  const std::string path = testing::TempDir() + "ped_reader_large.PED";
  // The two sizes lie on either side of the limit: the limit itself is still accepted, one byte
  // more is not.
  for (uint64_t size : {CorvaneAnalyze::kMaxPedFileBytes, CorvaneAnalyze::kMaxPedFileBytes + 1}) {
    SCOPED_TRACE(size);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Extends the empty file to the full size without writing data; the added bytes read as zero.
    ASSERT_EQ(::ftruncate(fileno(f), static_cast<off_t>(size)), 0);
    std::fclose(f);
    ReadHorse a;
    if (size == CorvaneAnalyze::kMaxPedFileBytes) {
      EXPECT_EQ(a.LoadPedFile(path), 1);
      continue;
    }
    try {
      a.LoadPedFile(path);
      // Records the failure without leaving the test, unlike FAIL, so the file is still removed at
      // the end.
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), path + ": Larger than 4 MiB, more than a PED file holds");
    }
  }
  std::remove(path.c_str());
}

TEST(LoadPedFile, FifoIsRefusedWithoutWaitingForAWriter) {
  const std::string path = testing::TempDir() + "ped_reader_fifo.PED";
  // Clears a pipe that an interrupted run may have left under this name.
  std::remove(path.c_str());
  if (!MakeFifo(path)) GTEST_SKIP() << "no named pipes here";
  ReadHorse a;
  // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
  // here, so a reader that waited would hang the test instead of failing it.
  EXPECT_THROW(a.LoadPedFile(path), FileError);
  std::remove(path.c_str());
}

TEST(LoadPedFile, FolderRaisesFileError) {
  ReadHorse a;
  EXPECT_THROW(a.LoadPedFile(kTestData), FileError);
}
