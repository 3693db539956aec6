/*
 * Checks the order of PED file names and the report names made from them. The order is tested
 * twice: fixed pairs go through the comparison in both directions, then shuffled lists go through
 * the sort and are held against std::sort with that same comparison. The name functions are
 * compared with literal bytes, so a change of case, folder handling or character bytes shows at
 * once.
 */
#include "app/batch/ped_file_name.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

// `first` must sort strictly before `second`; a pair that ties fails the first of the two checks
// in the loop.
struct OrderCase {
  const char* first;
  const char* second;
  const char* why;
};

TEST(PedFileNameLess, OrdersTheFileList) {
  // The underscore pair fixes the direction of the case folding: '_' is 5F, below 'a' (61) but
  // above 'A' (41), so folding to capitals would turn the pair round.
  const OrderCase cases[] = {
      {"a.PED", "B.PED", "letters without case"},
      {"A.PED", "b.ped", "letters without case"},
      {"A.PED", "a.PED", "a tie broken by the bytes"},
      {"_.PED", "a.PED", "letters compare as small letters"},
      {"AB.PED", "ABC.PED", "a prefix first"},
      {"z/a.PED", "a/b.PED", "by the file name, not the folder"},
      {"a/x.PED", "b/x.PED", "the same name: by the whole path"},
      {"\x83\x41.PED", "\x83\x61.PED", "a second byte of a double-byte character is no letter"},
  };
  for (const OrderCase& c : cases) {
    EXPECT_TRUE(PedFileNameLess(c.first, c.second)) << c.why;
    EXPECT_FALSE(PedFileNameLess(c.second, c.first)) << c.why;
  }
  // std::sort needs a strict order, in which a name never comes before itself.
  EXPECT_FALSE(PedFileNameLess("a.PED", "a.PED"));
}

// The sort with keys made once must give the order of the comparison itself, for the names
// of the cases above mixed with bytes above 0x7F, which must not count as below 'a'.
TEST(SortPedFileNames, GivesTheOrderOfPedFileNameLess) {
  // "a.PED" stands here twice so that the sort meets equal entries; "" and "/" have no file name
  // at all.
  const std::vector<std::string> names = {"a.PED",
                                          "B.PED",
                                          "A.PED",
                                          "b.ped",
                                          "_.PED",
                                          "AB.PED",
                                          "ABC.PED",
                                          "z/a.PED",
                                          "a/b.PED",
                                          "a/x.PED",
                                          "b/x.PED",
                                          "x.PED",
                                          "a.PED",
                                          "\x83\x41.PED",
                                          "\x83\x61.PED",
                                          "\xE0\x40.PED",
                                          "\x88\xA2.ped",
                                          "x/\x83.PED",
                                          "Z.PED",
                                          "",
                                          "/",
                                          "ab",
                                          "aB.PED",
                                          "ab.PED",
                                          "a/B.PED"};
  // A fixed seed repeats the same shuffles, so a failing round can be run again.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> sorted = names;
    std::shuffle(sorted.begin(), sorted.end(), random);
    std::vector<std::string> expected = sorted;
    // std::sort is not stable, but only identical strings tie under the comparison, so the
    // expected order is the same from any shuffle.
    std::sort(expected.begin(), expected.end(),
              [](const std::string& a, const std::string& b) { return PedFileNameLess(a, b); });
    SortPedFileNames(sorted);
    ASSERT_EQ(sorted, expected);
  }
}

// The extension goes by length, whatever its case: the last name has seven bytes, of which the
// first three stay unchanged before ".html".
TEST(ReportFileName, DropsTheLastFourBytesAndTheFolder) {
  EXPECT_EQ(ReportFileName("ABC.PED"), "ABC.html");
  EXPECT_EQ(ReportFileName("abc.ped"), "abc.html");
  EXPECT_EQ(ReportFileName("in/dir/X.Ped"), "X.html");
  EXPECT_EQ(ReportFileName("\xE9\xA6\xAC.PED"), "\xE9\xA6\xAC.html");
}

// "inde.PED" leaves "inde" and ".PED" leaves nothing, so with the x between them the result is
// "index.html".
TEST(MatingReportFileName, SireThenXThenDamEachWithoutItsLastFourBytes) {
  struct Case {
    const char* sire;
    const char* dam;
    const char* report;
  } cases[] = {
      {"Stallion.PED", "Mare.PED", "StallionxMare.html"},
      {"sires/S.ped", "/dams/M.Ped", "SxM.html"},  // folders are not part of the name
      {"inde.PED", ".PED", "index.html"},          // which the index gives way to
  };
  for (const Case& c : cases) EXPECT_EQ(MatingReportFileName(c.sire, c.dam), c.report);
  // A Shift-JIS name whose second byte is 5C; on Windows, where names reach the program as
  // UTF-8, that byte is a backslash and so a folder separator.
  if (!IsFolderSeparator('\\')) {
    // Without their last four bytes the names are 83 5C and E9 A6 AC; a cut at 5C would lose the
    // sire's whole name.
    EXPECT_EQ(MatingReportFileName("\x83\x5C.PED", "\xE9\xA6\xAC.PED"),
              "\x83\x5Cx\xE9\xA6\xAC.html");
  }
}

TEST(HasPedExtension, TakesTheExtensionInAnyCase) {
  for (const char* name : {"x.PED", "x.ped", "x.Ped", ".PED", "dir/x.pEd"}) {
    EXPECT_TRUE(HasPedExtension(name)) << name;
  }
  // "PED" is shorter than the extension with its dot, and "x.PEDS" holds it but does not end with
  // it.
  for (const char* name : {"xPED", "x.PEDS", "x.PE", "PED", "x.html"}) {
    EXPECT_FALSE(HasPedExtension(name)) << name;
  }
}

}  // namespace
