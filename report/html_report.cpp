// WriteHtmlReport: the static report page, plain or with a style sheet.
#include "platform/text_file_writer.h"
#include "report/html_template.h"
#include "report/page_text.h"
#include "report/report_parts.h"
#include "report/report_text.h"
#include "report/static_report.h"

// Room for the largest pages of ten generations, so that the page is built without regrowing.
constexpr size_t kStaticPageReserve = 160 * 1024;

// The page is composed with the CR LF line ends of its file. The pieces shared with the script
// page, which are composed with bare LF, are converted as they are appended; they are short.
void AppendHtmlReportPage(PageText& out, const CorvaneAnalyze& a) {
  std::string title = PageTitle(a);
  uint16_t head = ReportOptions(a).UseCSS ? kStyledHeadTemplate : kPlainHeadTemplate;
  AppendWithCrLf(out, FormatHead(LoadHtmlTemplate(head, "HtmlText"), title));
  out += "</HEAD>\r\n<BODY BGCOLOR=\"#FFFFFF\">\r\n<H1 ALIGN=CENTER>";
  AppendWithCrLf(out, title);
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
