// ComposeHtmlReport: the static report page, plain or with a style sheet; WriteReportFile.
#include <algorithm>
#include <array>
#include <string>

#include "platform/replace_file.h"
#include "platform/text_file_writer.h"
#include "report/page_composing.h"
#include "report/report_writer.h"
#include "report/static_page.h"

// The title, the horse's name escaped, stands where the head template has its "%s".
void ComposeHtmlReport(std::string& page, const CorvaneAnalyze& a, const RunOptions& options,
                       ReportWorkspace& workspace) {
  PageCaches& caches = workspace.Caches();
  const HeadAroundTitle& head = caches.StaticHead(options.UseCSS != 0);
  page += head.BeforeTitle;
  if (head.HasTitle) AppendHtmlName(page, a.Slots[0][0].Name);
  page += head.AfterTitle;
  page += "</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n<H1 ALIGN=CENTER>";
  AppendHtmlName(page, a.Slots[0][0].Name);
  page += "</H1>\n<HR>\n<TABLE BORDER=1 CELLPADDING=0 CELLSPACING=0>\n";
  const SlotCrossNumbers crossNumbers = CrossNumbersOfSlots(a, caches.CrossNumberOf);
  BadPosCounts counts;
  AppendPedigreeTableRows(page, a, options, crossNumbers, caches, counts);
  AppendStaticCrossList(page, a, crossNumbers);
  AppendAnalysisTable(page, a, counts.Weak, counts.Defect, PageKind::Static);
  page += FooterCredit();
  page += ClosingComment();
  page += "</BODY>\n</HTML>\n";
}

// The page replaces an earlier report only when it is written whole, so that a full disk or a
// kill leaves the earlier report as it was.
void WriteReportFile(const std::string& path, std::string_view page) {
  WriteReportBeside(path, page).PutInPlace();
}

PendingReplacement WriteReportBeside(const std::string& path, std::string_view page) {
  std::string bytes;
  bytes.reserve(page.size() + page.size() / 16);
  AppendWithCrLf(bytes, page);
  return PendingReplacement(path, bytes);
}
