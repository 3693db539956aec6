#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace {

TEST(VisibleText, ControlCharactersBecomeVisible) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain ホース", "plain ホース"},
      // A title set and a screen cleared by a horse's name.
      {"\x1B]0;PWNED\x07", "\xE2\x90\x9B]0;PWNED\xE2\x90\x87"},
      {"\x1B[2J", "\xE2\x90\x9B[2J"},
      {std::string("\0\x1F", 2), "\xE2\x90\x80\xE2\x90\x9F"},
      {"a\tb\r\n",
       "a\xE2\x90\x89"
       "b\xE2\x90\x8D\xE2\x90\x8A"},
      {"\x7F", "\xE2\x90\xA1"},
      // C1 controls: U+0080 and U+009F, and U+00A0 just after them.
      {"\xC2\x80\xC2\x9F\xC2\xA0", "\xEF\xBF\xBD\xEF\xBF\xBD\xC2\xA0"},
      // Bytes that are not UTF-8: a lone 0x9B (CSI of an 8-bit terminal), a cut sequence, an
      // overlong ESC, a surrogate.
      {"\x9B"
       "2J",
       "\xEF\xBF\xBD"
       "2J"},
      {"\xE3\x83", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\x9B", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x90\x8E", "\xF0\x9F\x90\x8E"},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleText(c.in), c.out) << c.in;
}

// The byte 0x80 of a Shift-JIS name is U+0080 after conversion.
TEST(VisibleText, ShiftJis0x80IsAC1Control) {
  EXPECT_EQ(VisibleText(SjisToUtf8("A\x80"
                                   "B")),
            "A\xEF\xBF\xBD"
            "B");
}

}  // namespace
