// ComposeHtmlReport: the static report page, plain or with a style sheet; WriteReportFile.
#include <algorithm>
#include <array>
#include <string>

#include "platform/replace_file.h"
#include "platform/text_file_writer.h"
#include "report/page_composing.h"
#include "report/report_writer.h"
#include "report/static_page.h"

// The page is composed with the CR LF line ends of its file, the pieces of its table and its
// cross list directly; the head and the pieces shared with the script page, which are
// composed with bare LF, are converted as they are appended. They are short.
void ComposeHtmlReport(std::string& page, const CorvaneAnalyze& a, const RunOptions& options,
                       ReportWorkspace& workspace, const PedigreeFigures* figures,
                       const AncestorNotebook* notebook) {
  PageCaches& caches = workspace.Caches();
  if (options.Classic != 0) notebook = nullptr;
  caches.Notes.Use(notebook);
  const HeadAroundTitle& head = caches.StaticHead(options.UseCSS != 0);
  AppendWithCrLf(page, head.BeforeTitle);
  // The title, the horse's name escaped, stands where the head template has its "%s".
  if (head.HasTitle) AppendHtmlName(page, a.Slots[0][0].Name, LineEnds::CrLf);
  AppendWithCrLf(page, head.AfterTitle);
  if (options.Classic == 0) AppendWithCrLf(page, PrintStyle());
  page += "</HEAD>\r\n<BODY BGCOLOR=\"#FFFFFF\">\r\n<H1 ALIGN=CENTER>";
  AppendHtmlName(page, a.Slots[0][0].Name, LineEnds::CrLf);
  page += "</H1>\r\n<HR>\r\n<TABLE BORDER=1 CELLPADDING=0 CELLSPACING=0>\r\n";
  const SlotCrossNumbers crossNumbers = CrossNumbersOfSlots(a, caches.CrossNumberOf);
  BadPosCounts counts;
  AppendPedigreeTableRows(page, a, options, crossNumbers, caches, counts);
  const CrossMembers members(a);
  AppendStaticCrossList(page, a, crossNumbers, members, notebook);
  std::string& lf = caches.LfPiece;
  lf.clear();
  AppendAnalysisTable(lf, a, counts.Weak, counts.Defect, PageKind::Static, notebook);
  if (options.Classic == 0) {
    AppendFiguresSection(lf, a, caches.FiguresOf(a, figures), members, counts.Defect,
                         options.UseCSS != 0, notebook);
  }
  lf += FooterCredit();
  lf += ClosingComment();
  PieceAppender pieces(page);
  AppendWithCrLf(pieces, lf);
  pieces.Append("</BODY>\r\n</HTML>\r\n");
}

// The page replaces an earlier report only when it is written whole, so that a full disk or a
// kill leaves the earlier report as it was.
void WriteReportFile(const std::string& path, std::string_view page) {
  WriteReportBeside(path, page).PutInPlace();
}

PendingReplacement WriteReportBeside(const std::string& path, std::string_view page) {
  return PendingReplacement(path, page);
}
