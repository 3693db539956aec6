// WriteHtmlReport: the static report page, plain or with a style sheet.
#include <array>
#include <optional>
#include <string>

#include "platform/text_file_writer.h"
#include "report/html_template.h"
#include "report/page_text.h"
#include "report/report_parts.h"
#include "report/report_text.h"
#include "report/static_report.h"

// Room for the largest pages of ten generations, so that the page is built without regrowing.
constexpr size_t kStaticPageReserve = 160 * 1024;

namespace {

// The head of a page around its title, with CR LF line ends: filled in from its template once
// per thread.
struct PageHead {
  std::string BeforeTitle;
  std::string AfterTitle;
  bool HasTitle = false;
};

const PageHead& PageHeadOf(bool styled) {
  static thread_local std::array<std::optional<PageHead>, 2> heads;
  std::optional<PageHead>& head = heads[styled ? 1 : 0];
  if (!head) {
    HeadAroundTitle parts = SplitHeadTemplate(
        LoadHtmlTemplate(styled ? kStyledHeadTemplate : kPlainHeadTemplate, "HtmlText"));
    head.emplace();
    AppendWithCrLf(head->BeforeTitle, parts.BeforeTitle);
    AppendWithCrLf(head->AfterTitle, parts.AfterTitle);
    head->HasTitle = parts.HasTitle;
  }
  return *head;
}

}  // namespace

// The page is composed with the CR LF line ends of its file. The pieces shared with the script
// page, which are composed with bare LF, are converted as they are appended; they are short.
// The title, the horse's name escaped, is written as PageTitle gives it, with CR LF.
void AppendHtmlReportPage(PageText& out, const CorvaneAnalyze& a) {
  const PageHead& head = PageHeadOf(ReportOptions(a).UseCSS != 0);
  out += head.BeforeTitle;
  if (head.HasTitle) AppendHtmlName(out, a.Slots[0][0].Name);
  out += head.AfterTitle;
  out += "</HEAD>\r\n<BODY BGCOLOR=\"#FFFFFF\">\r\n<H1 ALIGN=CENTER>";
  AppendHtmlName(out, a.Slots[0][0].Name);
  out += "</H1>\r\n<HR>\r\n<TABLE BORDER=1 CELLPADDING=0 CELLSPACING=0>\r\n";
  const SlotCrossNumbers crossNumbers = CrossNumbersOfSlots(a);
  BadPosCounts counts;
  AppendPedigreeTableRows(out, a, crossNumbers, counts);
  AppendStaticCrossList(out, a, crossNumbers);
  std::string analysis;
  AppendAnalysisTable(analysis, a, counts.Weak, counts.Defect, PageKind::Static);
  AppendWithCrLf(out, analysis);
  out += FooterCredit();
  AppendWithCrLf(out, ClosingComment());
  out += "</BODY>\r\n</HTML>\r\n";
}

std::string HtmlReportText(const CorvaneAnalyze& a) {
  PageText page(kStaticPageReserve);
  AppendHtmlReportPage(page, a);
  return WithLfLineEnds(page.View());
}

// The file is created before anything is composed, so that a report that cannot be created
// costs nothing; the page already has the line ends of the file.
int CorvaneAnalyze::WriteHtmlReport(const std::string& path) const {
  TextFileWriter file(path);
  PageText page(kStaticPageReserve);
  AppendHtmlReportPage(page, *this);
  file.WriteAsIs(page.View());
  file.Close();
  return 1;
}
