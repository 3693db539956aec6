#include "analysis/ped_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/pooled_name.h"
#include "platform/codepage.h"
#include "platform/line_reader.h"

namespace {

const std::string kTestData = std::string(CORVANE_SOURCE_DIR) + "/analysis/testdata/";

constexpr size_t kWholeFile = 0;  // the bytes handed on as the file's whole

// The verdict on `bytes` counted in pieces of `pieceSize`, or whole.
PedRefusal VerdictOf(const std::string& bytes, size_t pieceSize) {
  NamePool names;
  PedReader reader(names);
  CorvaneAnalyze analysis;
  StringLineReader lines(bytes);
  analysis.LoadPedLines(lines, reader);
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
    CorvaneAnalyze analysis;
    EXPECT_EQ(LoadCheckedPedFile(analysis, kTestData + c.file, reader), c.verdict) << c.file;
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
