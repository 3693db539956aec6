#include "analysis/ped_check.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/pooled_name.h"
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
