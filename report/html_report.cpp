// WriteHtmlReport: the static report page, plain or with a style sheet.
#include "platform/text_file_writer.h"
#include "report/html_template.h"
#include "report/report_parts.h"
#include "report/report_text.h"
#include "report/static_report.h"

// Room for the largest pages of ten generations, so that the page is built without regrowing.
constexpr size_t kStaticPageReserve = 96 * 1024;

std::string HtmlReportText(const CorvaneAnalyze& a) {
  std::string title = PageTitle(a);
  uint16_t head = ReportOptions(a).UseCSS ? kStyledHeadTemplate : kPlainHeadTemplate;
  std::string out;
  out.reserve(kStaticPageReserve);
  out += FormatHead(LoadHtmlTemplate(head, "HtmlText"), title);
  out += "</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n<H1 ALIGN=CENTER>";
  out += title;
  out += "</H1>\n<HR>\n<TABLE BORDER=1 CELLPADDING=0 CELLSPACING=0>\n";
  const SlotCrossNumbers crossNumbers = CrossNumbersOfSlots(a);
  BadPosCounts counts;
  AppendPedigreeTableRows(out, a, crossNumbers, counts);
  AppendStaticCrossList(out, a, crossNumbers);
  AppendAnalysisTable(out, a, counts.Weak, counts.Defect, PageKind::Static);
  out += FooterCredit();
  out += ClosingComment();
  out += "</BODY>\n</HTML>\n";
  return out;
}

// The file is created before anything is composed, so that a report that cannot be created
// costs nothing; every LF becomes CR LF in the file.
int CorvaneAnalyze::WriteHtmlReport(const std::string& path) const {
  TextFileWriter file(path);
  file << HtmlReportText(*this);
  file.Close();
  return 1;
}
