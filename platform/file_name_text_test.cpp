#include "platform/file_name_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileNameText, ShowsUtf8AsItIsAndShiftJisDecoded) {
  struct Case {
    const char* what;
    std::string name;
    std::string shown;
  } cases[] = {
      {"ASCII", "in/Androcles.PED", "in/Androcles.PED"},
      {"UTF-8", "in/\xE3\x82\xA2\xE3\x82\xA4.PED", "in/\xE3\x82\xA2\xE3\x82\xA4.PED"},
      // アイ as a Japanese system writes it: not UTF-8, so read as code page 932.
      {"Shift-JIS", "in/\x83\x41\x83\x43.PED", "in/\xE3\x82\xA2\xE3\x82\xA4.PED"},
      // Half-width katakana ｱ is one byte of code page 932.
      {"half-width katakana", "\xB1.PED", "\xEF\xBD\xB1.PED"},
      // 0xFF starts no character of either: only that byte is lost.
      {"neither", "\x83\x41\xFF.PED", "\xE3\x82\xA2\xEF\xBF\xBD.PED"},
      {"a lead byte at the end", "A\x83", "A\xEF\xBF\xBD"},
      {"control characters", "a\x1B[2J.PED", "a\xE2\x90\x9B[2J.PED"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNameText(c.name), c.shown) << c.what;
}

}  // namespace
