#include "report/page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length around the widths of the inline copies, at every alignment, through growth
// from a small buffer, gives what a std::string gives.
TEST(PageText, AppendsPiecesOfEveryLengthAsAStringDoes) {
  std::string source;
  for (int i = 0; i < 200; ++i) source.push_back(static_cast<char>('!' + i % 90));
  PageText page(1);
  std::string expected;
  for (size_t length = 0; length <= 70; ++length) {
    for (size_t from = 0; from < 9; ++from) {
      page.append(std::string_view(source).substr(from, length));
      expected.append(source, from, length);
    }
    page.push_back('|');
    expected.push_back('|');
  }
  ASSERT_EQ(page.View(), expected);

  page.AppendOwn(3, 40);
  expected.append(expected, 3, 40);
  page.Truncate(page.size() - 5);
  expected.resize(expected.size() - 5);
  page.Truncate(page.size() + 10);
  EXPECT_EQ(page.View(), expected);
}

TEST(PageText, LineEndsConvertBothWays) {
  struct Case {
    std::string_view lf;
    std::string_view crLf;
  };
  const Case cases[] = {
      {"", ""},
      {"\n", "\r\n"},
      {"a\nb", "a\r\nb"},
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},
      // A template's own CR LF becomes CR CR LF, and a lone CR stays as it is.
      {"<HEAD>\r\n\tx\r\r", "<HEAD>\r\r\n\tx\r\r"},
  };
  for (const Case& c : cases) {
    PageText page(4);
    AppendWithCrLf(page, c.lf);
    EXPECT_EQ(page.View(), c.crLf);
    EXPECT_EQ(WithLfLineEnds(c.crLf), c.lf);
  }
}

}  // namespace
