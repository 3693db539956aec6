// The script page as a whole: its frame, what the options change, and the file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/codepage.h"
#include "platform/file_error.h"
#include "report/html_template.h"
#include "report/page_rules.h"
#include "report/report_test_support.h"
#include "report/script/script_data.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string ScriptBody() { return LoadHtmlTemplate(kScriptBodyTemplate, "HtmlText"); }

// Two crosses, one repeat-only entry, and crosses behind fifth-generation positions 0 and 16
// only in generation 9 (blue); the other thirty have none (red).
std::unique_ptr<ReportHorse> TwoCrossesAndARepeat() {
  auto a = std::make_unique<ReportHorse>();
  SetHorse(*a, {0, 0}, "\xB6\xDE<1>");
  SetHorse(*a, {9, 0}, "X");
  SetHorse(*a, {9, 256}, "X");
  AddEntry(*a, {{9, 0}, {9, 256}});
  SetHorse(*a, {4, 0}, "Y");
  SetHorse(*a, {4, 8}, "Y");
  AddEntry(*a, {{4, 0}, {4, 8}});
  SetHorse(*a, {3, 0}, "R");
  SetHorse(*a, {7, 0}, "R");
  AddEntry(*a, {}, {{3, 0}, {7, 0}});
  return a;
}

// Read with bare LF, as the page is composed before its LFs become CR LF.
TEST(ScriptReportPage, PiecesStandInOrder) {
  auto a = TwoCrossesAndARepeat();
  a->Options.Classic = 1;
  std::string page = WithLfLineEnds(ScriptPage(*a));
  ASSERT_THAT(ScriptBody(), StartsWith("<SCRIPT LANGUAGE=\"JavaScript\">\r\n"));

  EXPECT_THAT(page, StartsWith("<!DOCTYPE HTML PUBLIC"));
  EXPECT_THAT(page, HasSubstr("\t<TITLE>\x83\x4B&lt;1&gt;</TITLE>\r\n\r\n\n"
                              "<SCRIPT LANGUAGE=\"JavaScript\">\nvar Name0 = new Array( "));
  EXPECT_THAT(page, HasSubstr("var crosscolor = \"#7FFF7F\";\n</SCRIPT>\n" + ScriptBody() +
                              SJIS("<BR><HR>\n<H3>分析表</H3>\n")));
  EXPECT_THAT(page, EndsWith(SJIS("で解析・出力したものです。</font>") +
                             std::string(ClosingComment()) + "</BODY>\n</HTML>\n"));
  // The drawn cross list closes its own table; no static pedigree table or cross list.
  EXPECT_THAT(page, Not(HasSubstr("</TABLE><BR><HR>\n<H3>")));
  EXPECT_THAT(page, Not(HasSubstr("<TABLE BORDER=1 CELLPADDING=0 CELLSPACING=0>\n")));
}

TEST(ScriptReportPage, RendererIsStoredAsShiftJisWithCrLf) {
  std::string body = ScriptBody();
  EXPECT_THAT(body, HasSubstr("\r\n</HEAD>\r\n<BODY BGCOLOR=#FFFFFF>\r\n"));
  EXPECT_THAT(body, HasSubstr(SJIS("<NOSCRIPT>このＨＴＭＬはＤＨＴＭＬを使用しているので、"
                                   "対応するブラウザーで参照してください</NOSCRIPT>\r\n")));
  EXPECT_THAT(body, HasSubstr("j % 4 == 0"));  // not a format: "%" reaches the page as it is
  EXPECT_THAT(body, EndsWith("</NOSCRIPT>\r\n"));
  size_t lineEnds = 0;
  for (size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', at + 1)) {
    EXPECT_EQ(body[at - 1], '\r') << "at byte " << at;
    ++lineEnds;
  }
  EXPECT_GT(lineEnds, 100u);
}

TEST(ScriptReportPage, StyleSheetOptionHasNoEffect) {
  auto a = TwoCrossesAndARepeat();
  RunOptions plain{1, 0, 1, 0, 1, 1};
  RunOptions styled{1, 1, 1, 0, 1, 1};
  a->Options = plain;
  std::string withoutCss = ScriptPage(*a);
  a->Options = styled;
  std::string withCss = ScriptPage(*a);
  EXPECT_EQ(withCss, withoutCss);
  EXPECT_THAT(withCss, Not(HasSubstr("<STYLE")));
  EXPECT_THAT(withCss, Not(HasSubstr("CLASS=")));
}

// Not in the classic form: the print style after the data, still in the head.
TEST(ScriptReportPage, PrintStyleFollowsTheDataUnlessClassic) {
  auto a = TwoCrossesAndARepeat();
  a->Options.UseDHTML = 1;
  EXPECT_THAT(WithLfLineEnds(ScriptPage(*a)),
              HasSubstr("var crosscolor = \"#7FFF7F\";\n</SCRIPT>\n" + std::string(PrintStyle()) +
                        ScriptBody()));
  a->Options.Classic = 1;
  EXPECT_THAT(ScriptPage(*a), Not(HasSubstr("@media print")));
}

// The static page counts only the crosses; this one every entry. The weakness count comes
// first, as on the static page.
TEST(ScriptReportPage, AnalysisTableCountsRepeatOnlyEntries) {
  auto a = TwoCrossesAndARepeat();
  std::string page = ScriptPage(*a);
  EXPECT_THAT(page,
              HasSubstr(SJIS("<TR><TH>種類・数</TH><TD WIDTH=50>　</TD><TD>3</TD></TR>\r\n")));
  EXPECT_THAT(page, HasSubstr(SJIS("欠点</font></TH><TD WIDTH=50>　</TD><TD>2・30</TD></TR>\r\n")));
  EXPECT_THAT(page, HasSubstr("var crosscount = 2;\r\n"));
}

class ScriptReportFile : public ::testing::Test {
 protected:
  TempFolder folder{"script_report_"};
  const fs::path& dir = folder.Path();
};

TEST_F(ScriptReportFile, ReplacesTheFileWithCrLfLines) {
  auto a = TwoCrossesAndARepeat();
  fs::path path = dir / "horse.html";
  WriteBytes(path, std::string(200000, 'x'));
  WriteReportFile(path.string(), ScriptPage(*a));

  std::string written = ReadBytes(path);
  EXPECT_EQ(written, ScriptPage(*a));
  for (size_t at = written.find('\n'); at != std::string::npos; at = written.find('\n', at + 1)) {
    ASSERT_EQ(written[at - 1], '\r') << "a bare LF at byte " << at;
  }
  // A template line ends in CR CR LF, a line of the writer's own in CR LF.
  EXPECT_THAT(written, HasSubstr("</HEAD>\r\r\n<BODY BGCOLOR=#FFFFFF>\r\r\n"));
  EXPECT_THAT(written, HasSubstr("var crosscount = 2;\r\nvar nowrap"));
}

TEST_F(ScriptReportFile, MissingFolderRaisesAFileErrorWithThePath) {
  auto a = TwoCrossesAndARepeat();
  std::string path = (dir / "missing" / "horse.html").string();
  try {
    WriteReportFile(path, ScriptPage(*a));
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Cause(), FileCause::FileNotFound);
    EXPECT_EQ(e.Path(), path);
  }
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
