#include <gtest/gtest.h>

#include <string>

#include "analysis/cross_analysis.h"
#include "platform/text_file_writer.h"
#include "report/report_test_support.h"
#include "tests/support/test_files.h"

namespace {

const std::string kTestData = CORVANE_SOURCE_DIR "/report/testdata/";
const std::string kSectionHeading =
    "<H3>\x8C\x8C\x93\x9D\x82\xCC\x8E\x77\x95\x57</H3>";  // 血統の指標

// X is the sire and the dam's sire's dam (1x3, 62.5 %, F 12.5 %), and a homonym: its second
// position gives other parents. Generation 5 holds two names, and only "Near" has an
// ancestor; the names hold characters that HTML escapes.
void FillFiguresPedigree(ReportHorse& a) {
  const std::pair<SlotPos, const char*> horses[] = {
      {{0, 0}, "Foal"},  {{1, 0}, "X"},    {{1, 1}, "D"},    {{2, 0}, "SS"},  {{2, 1}, "SD"},
      {{2, 2}, "A&B"},   {{2, 3}, "DD"},   {{3, 5}, "X"},    {{4, 10}, "P1"}, {{4, 11}, "Q\"1"},
      {{5, 0}, "<Far>"}, {{5, 1}, "Near"}, {{9, 16}, "Deep"}};
  for (const auto& [p, name] : horses) SetHorse(a, p, name);
  CrossWorkspace crosses;
  a.AnalyzeCrosses(crosses);
}

// A page without --classic cut into the classic page's part before its footer, the section, and
// the classic page's part from the footer on.
struct PageParts {
  std::string Before;
  std::string Section;
  std::string After;
};

// The print style that a page without --classic carries in its head is left out.
PageParts SplitAtSection(std::string page, const std::string& classic) {
  std::string style;
  AppendWithCrLf(style, PrintStyle());
  if (size_t at = page.find(style); at != std::string::npos) page.erase(at, style.size());
  const size_t footer = classic.rfind("<font size=-1>");
  const size_t added = page.size() > classic.size() ? page.size() - classic.size() : 0;
  return {page.substr(0, footer), page.substr(footer, added), page.substr(footer + added)};
}

}  // namespace

// Without --classic a page is the classic page with the section between the analysis table's
// closing <HR> and the footer, in every form and layout.
TEST(FiguresSection, StandsBetweenTheAnalysisTableAndTheFooterOfEveryForm) {
  ReportHorse a;
  FillFiguresPedigree(a);
  std::string section;
  for (int layout = 0; layout < 3; ++layout) {
    for (int form = 0; form < 3; ++form) {
      SCOPED_TRACE("layout " + std::to_string(layout) + " form " + std::to_string(form));
      a.Options = {layout, form == 1 ? 1 : 0, layout % 2, 0, form == 2 ? 1 : 0, 1};
      const std::string classic = form == 2 ? ScriptPage(a) : StaticPage(a);
      a.Options.Classic = 0;
      const std::string page = form == 2 ? ScriptPage(a) : StaticPage(a);
      PageParts parts = SplitAtSection(page, classic);
      EXPECT_EQ(parts.Before + parts.After, classic);
      EXPECT_TRUE(parts.Before.ends_with("<HR>\r\n"));
      EXPECT_TRUE(parts.Section.starts_with(kSectionHeading)) << parts.Section.substr(0, 40);
      EXPECT_TRUE(parts.Section.ends_with("</TABLE>\r\n<HR>\r\n"));
      // The page with a style sheet sets the coefficient large by a style, the others by
      // attributes; the rest is the same.
      if (form == 0 && layout == 0) section = parts.Section;
      if (form != 1) {
        EXPECT_EQ(parts.Section, section);
      }
    }
  }
}

// The whole section of the pedigree above, byte for byte: F 12.50 % (the sire not inbred, the
// dam either), completeness per generation, 11 named positions of 10 horses in generations
// 1 to 5, 31 unknown blocks of 32 defects, the first named and escaped, X listed with both
// parent pairs and marked 同名異馬 as the close and the strongest cross.
TEST(FiguresSection, ShowsTheFiguresOfThePedigree) {
  ReportHorse a;
  FillFiguresPedigree(a);
  std::string classicPage;
  a.Options.Classic = 1;
  classicPage = StaticPage(a);
  a.Options.Classic = 0;
  PageParts parts = SplitAtSection(StaticPage(a), classicPage);
  EXPECT_EQ(parts.Section, ReadBytes(kTestData + "figures.section.html"));
}
