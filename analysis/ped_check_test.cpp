#include "analysis/ped_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/pedigree_names.h"
#include "analysis/pedigree_store.h"
#include "analysis/pooled_name.h"
#include "platform/codepage.h"
#include "platform/line_reader.h"

namespace {

const std::string kTestData = std::string(CORVANE_SOURCE_DIR) + "/analysis/testdata/";

// Zero is free to serve as a mark, since a piece of no bytes would never move the loop forward.
constexpr size_t kWholeFile = 0;  // the bytes handed on as the file's whole

// The verdict on `bytes` counted in pieces of `pieceSize`, or whole.
PedRefusal VerdictOf(const std::string& bytes, size_t pieceSize) {
  NamePool names;
  PedReader reader(names);
  CorvaneAnalyze analysis;
  analysis.LoadPedText(bytes, reader);
  PedTextCount count;
  if (pieceSize == kWholeFile) count.AddWholeFile(bytes);
  for (size_t at = 0; pieceSize != kWholeFile && at < bytes.size(); at += pieceSize) {
    count.Add(bytes.substr(at, pieceSize));
  }
  return count.Verdict(analysis);
}

const std::string kHeader = "\x8c\x8c\x93\x9d\x95\x5c\r\n";          // 血統表
const std::string kKatakanaHorse = " \x83\x7a\x81\x5b\x83\x58\r\n";  // ホース

TEST(PedTextCount, RefusesWhatIsNoPedigree) {
  struct Case {
    const char* what;
    std::string bytes;
    PedRefusal verdict;
  };
  const Case cases[] = {
      {"empty", "", PedRefusal::EmptyFile},
      {"header only", kHeader, PedRefusal::NoHorse},
      {"header without line end", "\x8c\x8c", PedRefusal::NoHorse},
      {"placeholders only", kHeader + " \x96\xa2\x93\x6f\x98\x5e\r\n    (0 f)\r\n",
       PedRefusal::NoHorse},
      {"a blank horse line and nothing named", kHeader + "\r\n\r\n", PedRefusal::NoHorse},
      {"a NUL byte", kHeader + kKatakanaHorse + std::string(1, '\0'), PedRefusal::NulBytes},
      {"a NUL in the header", std::string("H\0\n", 3) + kKatakanaHorse, PedRefusal::NulBytes},
      {"garbage", kHeader + " \xff\xfe\x80\xa0\xfd\x81\x20\xff\xfe\r\n", PedRefusal::NotText},
      {"the horse only", kHeader + kKatakanaHorse, PedRefusal::None},
      {"no horse but an ancestor", kHeader + "\r\n    Sire\r\n", PedRefusal::None},
      // Half of the bytes after the header are text: still a pedigree.
      {"half text", kHeader + " A\xff\xff\xff\n", PedRefusal::None},
      {"less than half", kHeader + " A\xff\xff\xff\xff\n", PedRefusal::NotText},
      {"binary header, text after it", "\xff\xfe\x80\n" + kKatakanaHorse, PedRefusal::None},
      // Runs of one-byte characters longer than a machine word, pairs across their ends.
      {"half text in long runs",
       kHeader + " AAAAAAAAAAAAAA\x83\x7a" + std::string(18, '\xff') + "\n", PedRefusal::None},
      {"less than half in long runs",
       kHeader + " AAAAAAAAAAAAAA\x83\x7a" + std::string(19, '\xff') + "\n", PedRefusal::NotText},
      {"text, then less garbage", kHeader + std::string(40, 'A') + std::string(39, '\xff'),
       PedRefusal::None},
      {"text, then more garbage", kHeader + std::string(40, 'A') + std::string(41, '\xff'),
       PedRefusal::NotText},
      // Longer than the 255 words the byte counts are summed over at once.
      {"long text, then less garbage", kHeader + std::string(3000, 'A') + std::string(2999, '\xff'),
       PedRefusal::None},
      {"long text, then more garbage", kHeader + std::string(3000, 'A') + std::string(3001, '\xff'),
       PedRefusal::NotText},
      {"long garbage, then text",
       kHeader + std::string(2500, '\xff') + std::string(2500, '\x83') + std::string(2500, 'A'),
       PedRefusal::None},
  };
  for (const Case& c : cases) {
    for (size_t pieceSize : {size_t{1}, size_t{3}, size_t{4096}, kWholeFile}) {
      EXPECT_EQ(VerdictOf(c.bytes, pieceSize), c.verdict) << c.what << ", pieces of " << pieceSize;
    }
  }
}

TEST(LoadCheckedPedFile, CountsTheWholeFileEvenPastTheEqualsLine) {
  NamePool names;
  PedReader reader(names);
  CorvaneAnalyze horse;
  EXPECT_EQ(LoadCheckedPedFile(horse, kTestData + "three_generations.PED", reader),
            PedRefusal::None);
  // Loaded without the count, as the measure that counting leaves the parsed name unchanged.
  CorvaneAnalyze plain;
  plain.LoadPedFile(kTestData + "three_generations.PED", reader);
  EXPECT_EQ(horse.GetHorseName(), plain.GetHorseName());

  struct Case {
    const char* file;
    PedRefusal verdict;
  };
  const Case cases[] = {
      {"empty.PED", PedRefusal::EmptyFile},    {"header_only.PED", PedRefusal::NoHorse},
      {"nul_bytes.PED", PedRefusal::NulBytes}, {"binary.PED", PedRefusal::NulBytes},
      {"equals_stop.PED", PedRefusal::None},   {"nul_after_equals.PED", PedRefusal::NulBytes},
  };
  for (const Case& c : cases) {
    // New for each file, so no name from the one before can turn NoHorse into None.
    CorvaneAnalyze analysis;
    EXPECT_EQ(LoadCheckedPedFile(analysis, kTestData + c.file, reader), c.verdict) << c.file;
  }
}

// Read for the names alone, a file gets the verdict and the names it gets read into slots, from
// one reader that goes through them all, its memo of lines filled by the files before.
TEST(ReadCheckedPedFile, NamesAloneGiveTheVerdictAndNamesOfTheSlots) {
  NamePool names;
  PedReader reader(names);
  PedigreeStore store;
  for (const char* file :
       {"three_generations.PED", "second_column.PED", "unknown_sire_line.PED", "empty.PED",
        "header_only.PED", "equals_stop.PED", "nul_bytes.PED", "three_generations.PED"}) {
    CorvaneAnalyze slots;
    const PedRefusal loaded = LoadCheckedPedFile(slots, kTestData + file, reader);
    const PedRefusal read = ReadCheckedPedFile(kTestData + file, reader);
    EXPECT_EQ(read, loaded) << file;
    CorvaneAnalyze named;
    reader.NamesRead(store)->FillSlots(named.Slots, names);
    for (int g = 0; g < kGenerations; ++g) {
      for (size_t i = 0; i < slots.Slots[g].size(); ++i) {
        ASSERT_EQ(named.Slots[g][i].Name, slots.Slots[g][i].Name) << file << ", generation " << g;
      }
    }
  }
  // Whether anything is named follows from the numbers: placeholders name nobody, an ancestor
  // alone, or the last generation of a shallow file moved into its place, is a pedigree.
  struct Case {
    const char* what;
    std::string bytes;
    PedRefusal verdict;
  };
  const Case cases[] = {
      {"placeholders only", kHeader + " \x96\xa2\x93\x6f\x98\x5e\r\n    (0 f)\r\n",
       PedRefusal::NoHorse},
      {"an ancestor alone", kHeader + " \x96\xa2\x93\x6f\x98\x5e\r\n    Sire\r\n",
       PedRefusal::None},
      {"a second entry alone", kHeader + " (0 f) Other (7 c)\r\n", PedRefusal::None},
      {"a NUL byte", kHeader + kKatakanaHorse + std::string(1, '\0'), PedRefusal::NulBytes},
  };
  for (const Case& c : cases) {
    CorvaneAnalyze slots;
    EXPECT_EQ(LoadCheckedPedBytes(slots, c.bytes, reader), c.verdict) << c.what;
    EXPECT_EQ(ReadCheckedPedBytes(c.bytes, reader), c.verdict) << c.what;
  }
}

}  // namespace

namespace {

// The names of every position of `bytes` read as a PED file from disk, and the verdict.
struct ReadFile {
  PedRefusal verdict;
  std::vector<std::string> names;
};

ReadFile ReadAsFile(const std::string& bytes) {
  // Each test a file of its own: the tests of this file run at the same time.
  const std::string path = testing::TempDir() + "ped_check_test_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".PED";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  NamePool names;
  PedReader reader(names);
  CorvaneAnalyze analysis;
  ReadFile read{LoadCheckedPedFile(analysis, path, reader), {}};
  std::remove(path.c_str());
  for (int g = 0; g < kGenerations; ++g) {
    for (const PedigreeSlot& slot : analysis.Slots[g]) read.names.emplace_back(slot.Name.View());
  }
  return read;
}

std::string FixtureBytes(const std::string& name) {
  std::FILE* file = std::fopen((kTestData + name).c_str(), "rb");
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

}  // namespace

// What editors make of a Shift-JIS pedigree reads as the pedigree itself.
TEST(LoadCheckedPedFile, ReadsEditorsFormsAsTheirShiftJisTwin) {
  const std::string sjis = FixtureBytes("three_generations.PED");
  const ReadFile twin = ReadAsFile(sjis);
  ASSERT_EQ(twin.verdict, PedRefusal::None);
  std::string crOnly = sjis;
  crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", SjisToUtf8(sjis)},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + SjisToUtf8(sjis)},
      {"Shift-JIS with a byte-order mark", "\xEF\xBB\xBF" + sjis},
      {"CR-only line ends", crOnly},
  };
  for (const Case& c : cases) {
    ReadFile read = ReadAsFile(c.bytes);
    EXPECT_EQ(read.verdict, PedRefusal::None) << c.what;
    EXPECT_EQ(read.names, twin.names) << c.what;
  }
}

TEST(LoadCheckedPedFile, RefusesWhatOnlyLooksLikeText) {
  std::string random;
  for (unsigned i = 0; i < 4000; ++i) random += static_cast<char>((i * 2654435761u >> 13) | 1);
  std::string someBadLines = kHeader + kKatakanaHorse;
  for (int i = 0; i < 9; ++i) someBadLines += "    Sire\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    PedRefusal verdict;
  } cases[] = {
      {"random bytes", "header\n" + random, PedRefusal::BadLines},
      {"a README", "# Corvane\n\nA tool for pedigrees.\nIt reads PED files.\n",
       PedRefusal::NoEntryLine},
      // 〠 (U+3020) has no code in code page 932.
      {"UTF-8 with a character Shift-JIS lacks", "header\n \xE3\x80\xA0\n",
       PedRefusal::NotShiftJisText},
      {"a tenth of the lines with control bytes", someBadLines + " \x1B[0m\r\n", PedRefusal::None},
      {"more than a tenth", someBadLines + " \x1B[0m\r\n \x07\r\n", PedRefusal::BadLines},
      {"a lead byte without its second byte in many lines", kHeader + " A\x83\r\n B\x83\r\n",
       PedRefusal::BadLines},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAsFile(c.bytes).verdict, c.verdict) << c.what;
}

namespace {

// The verdict of PedLineCheck on `bytes` read by `reader`, and whether the file was plain.
PedRefusal LineVerdict(const std::string& bytes, PedReader& reader, bool& plain) {
  CorvaneAnalyze analysis;
  PedLineCheck check;
  analysis.LoadPedText(bytes, reader, &check);
  plain = check.FilePlain();
  return check.Verdict();
}

// The verdict of the lines alone: every entry piece as the line reader cuts it, each one
// looked at closely.
PedRefusal VerdictOfPieces(const std::string& bytes) {
  StringLineReader lines(bytes);
  PedLineCheck check;
  std::string_view piece;
  if (lines.ReadLine(piece)) {
    while (lines.ReadLine(piece) && piece[0] != '=') check.See(PedLineCheck::LookAt(piece, false));
  }
  return check.Verdict();
}

}  // namespace

// Plain lines only spare themselves a closer look, whether the reader looks at them or finds
// them in its memo: each case, its doubtful byte moved through the file by indentations of
// every width, gets the verdict that the lines alone give, on the first reading and on the
// second, from the memo.
TEST(PedLineCheck, PlainLinesKeepEveryVerdict) {
  struct Case {
    const char* what;
    std::string line;  // every entry line, without its line end
    PedRefusal verdict;
    bool plain;  // the whole file is plain, the lines need no look
  };
  const std::string ho = "\x83\x7a";  // ホ
  const Case cases[] = {
      {"katakana and numbers", ho + "\x83\x80\x81\x5b (1234 c)", PedRefusal::None, true},
      {"second bytes that are lead bytes", ho + "\x83\x83\x81\x81\xe0\xe0\x9f\xfc",
       PedRefusal::None, true},
      {"second bytes 0x80, 0xA0, 0xFC", ho + "\x83\x80\x82\xa0\x88\xfc", PedRefusal::None, true},
      {"half-width katakana and TAB", "\xb1\xb2\t\xdf\xa1" + ho, PedRefusal::None, true},
      {"an escape sequence", ho + "\x1b[0m", PedRefusal::BadLines, false},
      {"a DEL", ho + "\x7f", PedRefusal::BadLines, false},
      {"a lead byte alone at the line end", ho + "\x83", PedRefusal::BadLines, false},
      {"a lead byte before an ASCII control", ho + "\x83\x1f", PedRefusal::BadLines, false},
      {"a lead byte before a DEL", ho + "\x83\x7f", PedRefusal::BadLines, false},
      {"0x80 alone", ho + "\x80" + ho, PedRefusal::BadLines, false},
      {"0xA0 alone", ho + "\xa0" + ho, PedRefusal::BadLines, false},
      {"0xFD", ho + "\xfd" + ho, PedRefusal::BadLines, false},
      {"a second byte 0xFD", ho + "\x83\xfd", PedRefusal::BadLines, false},
      {"a lone CR", ho + "\r" + ho, PedRefusal::BadLines, false},
      {"a NUL", ho + std::string(1, '\0') + ho, PedRefusal::BadLines, false},
      // Cut into pieces of 254 bytes, the line has a character cut in two.
      {"a long line of katakana", std::string(150, '\x83') + std::string(150, '\x7a'),
       PedRefusal::None, true},
      // A cut before 0x80 leaves it alone at the start of the line's last piece.
      {"a long line of pairs",
       [] {
         std::string pairs;
         for (int i = 0; i < 150; ++i) pairs += "\x83\x80";  // ム
         return pairs;
       }(),
       PedRefusal::BadLines, true},
  };
  for (const Case& c : cases) {
    NamePool names;
    PedReader reader(names);
    for (int indentation = 0; indentation < 70; ++indentation) {
      std::string bytes = kHeader;
      for (int i = 0; i < 12; ++i) bytes += " " + std::string(indentation, ' ') + c.line + "\r\n";
      const PedRefusal alone = VerdictOfPieces(bytes);
      for (const char* reading : {"first reading", "from the memo"}) {
        bool plain = false;
        EXPECT_EQ(LineVerdict(bytes, reader, plain), alone)
            << c.what << ", " << indentation << ", " << reading;
        EXPECT_EQ(plain, c.plain) << c.what << ", " << indentation << ", " << reading;
      }
      if (indentation == 0) {
        EXPECT_EQ(alone, c.verdict) << c.what;
      }
    }
  }
  // A header too long for one piece: its last piece, a lone 0x80 first, is the first entry
  // line, and the one bad line of six.
  std::string bytes = std::string(253, 'H') + "\x83\x80" + "ABC\r\n";
  for (int i = 0; i < 5; ++i) bytes += kKatakanaHorse;
  EXPECT_EQ(VerdictOfPieces(bytes), PedRefusal::BadLines);
  NamePool names;
  PedReader reader(names);
  bool plain = false;
  EXPECT_EQ(LineVerdict(bytes, reader, plain), PedRefusal::BadLines);
  EXPECT_TRUE(plain);
}
