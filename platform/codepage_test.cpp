#include "platform/codepage.h"

#include <gtest/gtest.h>

TEST(Codepage, ShiftJisAndUtf8BothWays) {
  EXPECT_EQ(Utf8ToSjis("クロス馬一覧"), "\x83\x4E\x83\x8D\x83\x58\x94\x6E\x88\xEA\x97\x97");
  EXPECT_EQ(SjisToUtf8("\x83\x5C\x95\x5C"), "ソ表");  // second bytes 0x5C
  EXPECT_EQ(SjisToUtf8("\xB6\xDE"), "ｶﾞ");
  EXPECT_EQ(Utf8ToSjis("\\~"), "\\~");  // ASCII stays ASCII
  EXPECT_EQ(Utf8ToSjis("－"), "\x81\x7C");
}

TEST(Codepage, InvalidInputIsReplacedNotDropped) {
  EXPECT_EQ(SjisToUtf8("A\x83"), "A\xEF\xBF\xBD");       // a lead byte at the end
  EXPECT_EQ(SjisToUtf8("\x83\x20Z"), "\xEF\xBF\xBD Z");  // a bad second byte
  EXPECT_EQ(Utf8ToSjis("a😀b"), "a?b");                   // no Shift-JIS code
  EXPECT_EQ(Utf8ToSjis("a\xFF\x62"), "a?b");  // a byte that starts no UTF-8 sequence, then b
}

TEST(Codepage, Utf16) {
  EXPECT_EQ(Utf16LeToSjis(std::string("A\0\xAC\x99", 4)), "A\x94\x6E");  // A馬
  EXPECT_EQ(Utf16LeToSjis(std::string("\x00\xD8\x42\0", 4)), "?B");      // lone surrogate, B
}

TEST(Codepage, LiteralsAreConvertedOnce) {
  const std::string& a = SJIS("血統表");
  EXPECT_EQ(a, "\x8C\x8C\x93\x9D\x95\x5C");
}
