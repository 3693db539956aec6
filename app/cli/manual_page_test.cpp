// The manual pages and `corvane --help` list the same options, spelt alike with the same
// values, and the same exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/test_files.h"

namespace {

struct Listed {
  std::set<std::string> options;  // "-o, --output DIR"
  std::set<std::string> exitStatuses;
};

std::string HelpText() {
  std::string command = std::string("LC_ALL=C LANGUAGE= ") + CORVANE_BINARY + " --help";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  ::pclose(pipe);
  return text;
}

// An option's line of the help begins with its names and value, which end at two spaces.
Listed ListedByHelp(const std::string& help) {
  Listed listed;
  std::istringstream lines(help);
  static const std::regex option(R"(^\s+(-\S.*?)(\s{2,}.*)?$)");
  static const std::regex status(R"((\d+) )");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, option)) listed.options.insert(match[1]);
    if (line.starts_with("Exit status:")) {
      for (std::sregex_iterator it(line.begin(), line.end(), status), end; it != end; ++it) {
        listed.exitStatuses.insert((*it)[1]);
      }
    }
  }
  return listed;
}

// The text of a roff line as the reader sees it, without font changes.
std::string PlainRoff(const std::string& line) {
  static const std::regex font(R"(\\f[BIRP]|\\%)");
  std::string text = std::regex_replace(line, font, "");
  return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// The tag line after ".TP" names an option ("\fB\-o\fR, ...") or an exit status (".B 2").
Listed ListedByPage(const std::string& page) {
  Listed listed;
  std::istringstream lines(page);
  static const std::regex status(R"(^\.B (\d+)$)");
  bool tagNext = false;
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (tagNext && PlainRoff(line).starts_with("-")) listed.options.insert(PlainRoff(line));
    if (tagNext && std::regex_match(line, match, status)) listed.exitStatuses.insert(match[1]);
    tagNext = line == ".TP";
  }
  return listed;
}

// What one list holds and the other lacks, each as a sentence that says what to do.
std::string Drift(const std::set<std::string>& help, const std::set<std::string>& page,
                  const std::string& what, const std::string& section,
                  const std::string& pagePath) {
  std::string drift;
  for (const std::string& item : help) {
    if (!page.contains(item)) {
      drift += "`corvane --help` lists the " + what + " \"" + item + "\", " + pagePath +
               " does not: add a .TP entry for it under " + section +
               " there, in the page's language\n";
    }
  }
  for (const std::string& item : page) {
    if (!help.contains(item)) {
      drift += pagePath + " lists the " + what + " \"" + item +
               "\", `corvane --help` does not: remove it from the page or spell it as the "
               "help does\n";
    }
  }
  return drift;
}

TEST(ManualPage, ListsTheOptionsAndExitStatusesOfTheHelp) {
  Listed help = ListedByHelp(HelpText());
  ASSERT_TRUE(help.options.contains("-o, --output DIR")) << "the help text was not read";
  ASSERT_TRUE(help.exitStatuses.contains("2")) << "the help names no exit statuses";
  for (const char* page : {"app/cli/man/corvane.1.in", "app/cli/man/ja/corvane.1.in"}) {
    Listed listed = ListedByPage(ReadBytes(std::string(CORVANE_SOURCE_DIR) + "/" + page));
    EXPECT_EQ(Drift(help.options, listed.options, "option", "OPTIONS (オプション)", page), "");
    EXPECT_EQ(Drift(help.exitStatuses, listed.exitStatuses, "exit status",
                    "EXIT STATUS (終了ステータス)", page),
              "");
  }
}

// A terminal that shows only ASCII (man under LANG=C) gets the readings of the Japanese
// terms, a UTF-8 one the terms themselves; none is dropped.
TEST(ManualPage, KeepsTheJapaneseTermsOnEveryTerminal) {
  auto render = [](const char* device) {
    std::string command = std::string("LC_ALL=C groff -k -man -rLL=300n -P-cbou -T") + device +
                          " " + CORVANE_MAN_PAGE + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      text.append(buffer, n);
    }
    if (pipe != nullptr) ::pclose(pipe);
    return text;
  };
  std::string ascii = render("ascii");
  if (ascii.find("CORVANE(1)") == std::string::npos) GTEST_SKIP() << "no groff: " << ascii;
  EXPECT_EQ(ascii.find("warning"), std::string::npos) << ascii;
  for (const char* term :
       {"theory I-riron:", "jakuten (weak points)", "Pattern 1 to Pattern 3", "jakuten/ketten"}) {
    EXPECT_NE(ascii.find(term), std::string::npos) << term;
  }
  std::string utf8 = render("utf8");
  for (const char* term : {"theory I理論:", "弱点", "パターン１ to パターン３", "影響度バランス"}) {
    EXPECT_NE(utf8.find(term), std::string::npos) << term;
  }
}

}  // namespace
