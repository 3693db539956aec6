/*
 * Writes whole HTML reports into a temporary directory, reads them back as raw bytes and compares
 * them with stored pages or with expected line ends and error details. A fixture is loaded in
 * order: the pedigree file fills the slots with names, then a line-based list of equal horses,
 * crosses and repeats looks names up in those slots, and the marks behind the crosses are derived
 * last.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_error.h"
#include "report/report_test_support.h"
#include "report/static_report.h"

namespace {

namespace fs = std::filesystem;

const std::string kTestData = CORVANE_SOURCE_DIR "/report/testdata/";

// Binary mode keeps CR and LF as stored. A file that cannot be opened reads as the empty string,
// so a caller that needs it has to check.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

SlotPos ParsePosition(const std::string& text) {
  size_t comma = text.find(',');
  return {std::stoi(text.substr(0, comma)), std::stoi(text.substr(comma + 1))};
}

// Marks every unmarked ancestor of a cross or repeat occurrence, as the cross analysis does.
void MarkBehind(CorvaneAnalyze& a) {
  // Generations must go upwards: parents stand one generation further, so a mark set here is met
  // on the next round. A cross at (7, 3) marks (8, 6) and (8, 7), and those mark generation 9.
  for (int g = 1; g < kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      int32_t m = a.Slots[g][k].Mark;
      if (m != MarkCross && m != MarkRepeat && m != MarkBehindCross) continue;
      for (SlotPos parent : {SireOf({g, k}), DamOf({g, k})}) {
        if (a.Slots[parent].Mark == MarkNone) a.Slots[parent].Mark = MarkBehindCross;
      }
    }
  }
}

// A fixture pedigree: the names from NAME.PED, the analysis from NAME.crosses.
void LoadFixture(CorvaneAnalyze& a, const std::string& name) {
  a.LoadPedFile(kTestData + name + ".PED");
  for (int g = 0; g <= kLastGeneration; ++g) {
    // A horse starts as equal to itself alone; the "equal" lines below replace the key.
    for (PedigreeSlot& s : a.Slots[g]) s.EqualKey = s.Name;
  }
  std::ifstream in(kTestData + name + ".crosses");
  ASSERT_TRUE(in) << name;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string kind;
    if (!(words >> kind)) continue;
    // For "cross 3,0 3,5 | 4,2" the first list gets (3, 0) and (3, 5), the second (4, 2). A
    // "repeat" line fills the second from the start.
    std::vector<SlotPos> lists[2];
    int list = kind == "repeat" ? 1 : 0;
    for (std::string word; words >> word;) {
      if (word == "|") {
        list = 1;
      } else {
        lists[list].push_back(ParsePosition(word));
      }
    }
    // The first position names the group and is itself recorded as a member. Such a line has to
    // precede the crosses of the group, as they copy the key when they are read.
    if (kind == "equal") {
      std::string head = a.Slots[lists[0].front()].Name;
      for (SlotPos p : lists[0]) {
        a.Slots[p].EqualKey = head;
        a.EqualEntries.push_back({head, a.Slots[p].Name});
      }
      continue;
    }
    CrossEntry e;
    e.Positions = lists[0];
    e.OtherPositions = lists[1];
    e.Name = a.Slots[e.Positions.empty() ? e.OtherPositions.front() : e.Positions.front()].EqualKey;
    e.Flags =
        (e.Positions.empty() ? 0 : kFlagCross) | (e.OtherPositions.empty() ? 0 : kFlagShifted);
    for (SlotPos p : e.Positions) a.Slots[p].Mark = MarkCross;
    for (SlotPos p : e.OtherPositions) a.Slots[p].Mark = MarkRepeat;
    a.CrossList.push_back(e);
  }
  MarkBehind(a);
}

class HtmlReport : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a modifiable array.
    char pattern[] = "/tmp/corvane_html_report_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
};

struct GoldenCase {
  const char* fixture;
  RunOptions options;
  const char* expected;
};

TEST_F(HtmlReport, GoldenFiles) {
  // The first three values are the layout, the style sheet and NOWRAP: {2, 1, 1, 0, 0} gives
  // layout2.css.nowrap.
  const GoldenCase cases[] = {
      {"tiny", {0, 0, 0, 0, 0}, "tiny.layout0.html"},
      {"tiny", {0, 1, 0, 0, 0}, "tiny.layout0.css.html"},
      {"tiny", {1, 0, 1, 0, 0}, "tiny.layout1.nowrap.html"},
      {"tiny", {1, 1, 0, 0, 0}, "tiny.layout1.css.html"},
      {"tiny", {2, 0, 0, 0, 0}, "tiny.layout2.html"},
      {"tiny", {2, 1, 1, 0, 0}, "tiny.layout2.css.nowrap.html"},
      {"full", {0, 0, 1, 0, 0}, "full.layout0.nowrap.html"},
      {"full", {1, 1, 0, 0, 0}, "full.layout1.css.html"},
      {"full", {2, 0, 0, 0, 0}, "full.layout2.html"},
  };
  for (const GoldenCase& c : cases) {
    CorvaneAnalyze a;
    LoadFixture(a, c.fixture);
    a.Options = &c.options;
    fs::path out = dir / c.expected;
    EXPECT_EQ(a.WriteHtmlReport(out), 1);
    std::string written = ReadBytes(out);
    std::string expected = ReadBytes(kTestData + c.expected);
    ASSERT_FALSE(expected.empty()) << c.expected;
    // The search stops at the end of the shorter text, so equality needs both iterators at their
    // ends; a page cut short leaves e inside the expected one.
    auto [w, e] = std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    size_t at = static_cast<size_t>(w - written.begin());
    EXPECT_TRUE(w == written.end() && e == expected.end())
        << c.expected << " differs at byte " << at << ":\n  written  "
        << written.substr(at < 60 ? 0 : at - 60, 120) << "\n  expected "
        << expected.substr(at < 60 ? 0 : at - 60, 120);
  }
}

// In memory a template line ends in CR LF and a line of the writer's own in LF; the file has one
// more CR before the LF.
TEST_F(HtmlReport, TemplateLinesEndInCrCrLfAndOwnLinesInCrLf) {
  CorvaneAnalyze a;
  RunOptions styled{0, 1, 0, 0, 0};
  std::string plain = HtmlReportText(a);
  a.Options = &styled;
  std::string css = HtmlReportText(a);
  fs::path out = dir / "X.html";
  a.WriteHtmlReport(out);
  std::string file = ReadBytes(out);
  EXPECT_THAT(plain,
              ::testing::HasSubstr("<TITLE></TITLE>\r\n\r\n</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n"
                                   "<H1 ALIGN=CENTER></H1>\n<HR>\n"));
  EXPECT_THAT(css, ::testing::HasSubstr("\tTD.S{font-size:60%}\r\n"));
  EXPECT_THAT(file, ::testing::HasSubstr("<TITLE></TITLE>\r\r\n\t<STYLE"));
  EXPECT_THAT(file, ::testing::HasSubstr("\t</STYLE>\r\r\n</HEAD>\r\n<BODY"));
  EXPECT_THAT(file, ::testing::EndsWith("</font><!-- Generated by Corvane Ver.0.4 -->\r\n"
                                        "</BODY>\r\n</HTML>\r\n"));
  EXPECT_EQ(file.find("\n\n"), std::string::npos);
}

TEST_F(HtmlReport, ReplacesAnEarlierFileWhole) {
  fs::path out = dir / "Old.html";
  // The temporary stream is closed at the end of the statement, so the old content is on disk
  // before the report is written. Without truncation its long tail would survive.
  std::ofstream(out) << std::string(200'000, 'x');
  CorvaneAnalyze a;
  a.WriteHtmlReport(out);
  std::string file = ReadBytes(out);
  EXPECT_THAT(file, ::testing::StartsWith("<!DOCTYPE"));
  EXPECT_EQ(file.find('x' + std::string(10, 'x')), std::string::npos);
}

TEST_F(HtmlReport, ReportThatCannotBeCreatedRaisesFileErrorWithThePath) {
  CorvaneAnalyze a;
  const std::string missing = (dir / "no such folder" / "A.html").string();
  try {
    a.WriteHtmlReport(missing);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Path(), missing);
    EXPECT_EQ(e.Cause(), FileCause::FileNotFound);
    EXPECT_THAT(e.what(), ::testing::HasSubstr(missing));
  }
  fs::create_directory(dir / "Folder.html");
  EXPECT_THROW(a.WriteHtmlReport((dir / "Folder.html").string()), FileError);
  // The one entry is Folder.html: neither failure leaves a partial file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
