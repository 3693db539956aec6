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

namespace {

// Every byte alone, every two bytes, and every two bytes between others, as SjisToUtf8 gives
// them, through one table that meets them in this order.
TEST(SjisToUtf8Table, GivesWhatSjisToUtf8Gives) {
  SjisToUtf8Table table;
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    ASSERT_EQ(table.Convert(one), SjisToUtf8(one)) << b;
  }
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
      ASSERT_EQ(table.Convert(two), SjisToUtf8(two)) << lead << " " << trail;
    }
  }
  // Runs of lead bytes, bad second bytes, a lead byte at the end, NUL bytes.
  const std::string texts[] = {
      "\x83\x4E\x83\x8D\x83\x58",
      "\x83\x83\x83",
      "\x83\x20\x83",
      std::string("\x83\0Z", 3),
      "A\x83",
      "\x81\x81\x81\x5B\xB6",
      "\xFD\x81\x40",
      "\x80\xA0\xE0\x40\xFC",
  };
  for (const std::string& text : texts) EXPECT_EQ(table.Convert(text), SjisToUtf8(text));
}

// Texts of bytes drawn from those that make and break characters, to a table that meets each
// character first within a text.
TEST(SjisToUtf8Table, GivesWhatSjisToUtf8GivesForMixedText) {
  const unsigned char kBytes[] = {0x41, 0x5C, 0x7E, 0x00, 0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF,
                                  0x81, 0x5B, 0x83, 0x4E, 0x9F, 0xE0, 0xEA, 0xFC, 0x40, 0x7F};
  SjisToUtf8Table table;
  uint32_t seed = 12345;
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    seed = seed * 1103515245u + 12345u;
    const size_t length = (seed >> 16) % 13;
    for (size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      text.push_back(static_cast<char>(kBytes[(seed >> 16) % sizeof kBytes]));
    }
    ASSERT_EQ(table.Convert(text), SjisToUtf8(text)) << n;
  }
}

}  // namespace
