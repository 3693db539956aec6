/*
 * Runs NormalizeHorseName over a table of byte strings and compares each result byte for byte with
 * the expected one. The rows cover a base character that joins with its sound mark, marks that
 * stay apart, and bytes that must come back untouched. Each row becomes a test of its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/corvane_analyze.h"

namespace {

struct NameCase {
  const char* what;
  // A hex escape takes in every hex digit that follows, so a digit or a letter from A to F right
  // after one needs a split literal.
  std::string in;
  std::string out;
};

// Test names show what a case is about, not its bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

// Inside the test body this name means the fixture, hence the CorvaneAnalyze:: before the call.
class NormalizeHorseName : public ::testing::TestWithParam<NameCase> {};

TEST_P(NormalizeHorseName, GivesTheDisplayForm) {
  EXPECT_EQ(CorvaneAnalyze::NormalizeHorseName(GetParam().in), GetParam().out) << GetParam().what;
}

// In CA DE DF the first two bytes join to 83 6F and the scan moves on to DF. That byte has nothing
// after it and takes its base form at offset 2 * (0xDF - 0xA1) = 124, 81 4B.
INSTANTIATE_TEST_SUITE_P(
    Bytes, NormalizeHorseName,
    ::testing::Values(
        NameCase{"ｶﾞ joins to ガ", "\xB6\xDE", "\x83\x4B"},
        NameCase{"ﾊﾟ joins to パ", "\xCA\xDF", "\x83\x70"},
        NameCase{"ｳﾞ joins to ヴ", "\xB3\xDE", "\x83\x94"},
        NameCase{"ﾎﾞ and ﾎﾟ are the last combined forms", "\xCE\xDE\xCE\xDF", "\x83\x7B\x83\x7C"},
        NameCase{"ｱﾞ has no voiced form: ア then ゛", "\xB1\xDE", "\x83\x41\x81\x4A"},
        NameCase{"ﾜﾞ stays two characters", "\xDC\xDE", "\x83\x8F\x81\x4A"},
        NameCase{"ｶﾟ has no semi-voiced form", "\xB6\xDF", "\x83\x4A\x81\x4B"},
        NameCase{"ﾊﾞﾟ: the voiced mark joins, the other stands alone", "\xCA\xDE\xDF",
                 "\x83\x6F\x81\x4B"},
        NameCase{"a lone voiced mark", "\xDE", "\x81\x4A"},
        NameCase{"ｰ and ｡, the ends of the range", "\xB0\xA1\xDF", "\x81\x5B\x81\x42\x81\x4B"},
        NameCase{"ｦ and the small ｯ", "\xA6\xAF", "\x83\x92\x83\x62"},
        NameCase{"ﾝ", "\xDD", "\x83\x93"},
        NameCase{"a last ｶ has no following byte to look at", "AB\xB6", "AB\x83\x4A"},
        NameCase{"ASCII letters, digits, spaces and brackets stay", "Sire 12 (3 f)",
                 "Sire 12 (3 f)"},
        NameCase{"full-width ガ stays, its second byte is not taken for ｶ", "\x83\x4B", "\x83\x4B"},
        NameCase{"a kanji whose second byte is 0xB6 or 0xDE stays", "\x88\xB6\x88\xDE",
                 "\x88\xB6\x88\xDE"},
        NameCase{"a second byte 0x5C stays (ソ)", "\x83\x5C", "\x83\x5C"},
        NameCase{"a lone lead byte at the end stays", "A\x83", "A\x83"},
        NameCase{"the bytes before and after a half-width character are kept in place",
                 "\x88\xB6\xB6x\xCA\xDE\x83\x4B", "\x88\xB6\x83\x4Ax\x83\x6F\x83\x4B"},
        NameCase{"empty", "", ""}));

}  // namespace
