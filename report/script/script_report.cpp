// ComposeScriptReport: the page whose pedigree table and cross list a script draws.
#include <algorithm>

#include "platform/text_file_writer.h"
#include "report/page_composing.h"
#include "report/report_writer.h"
#include "report/script/script_data.h"

// The script page always takes the plain head: the browser draws the table with BGCOLOR
// attributes, so a style sheet would have nothing to style. The script data, most of the
// page, is written with CR LF; the rest is composed with bare LF and appended with the CR LF
// of its file, around the renderer, which is the same on every page and kept with CR LF.
void ComposeScriptReport(std::string& page, const CorvaneAnalyze& a, const RunOptions& options,
                         ReportWorkspace& workspace, const PedigreeFigures* figures,
                         const AncestorNotebook* notebook) {
  PageCaches& caches = workspace.Caches();
  if (options.Classic != 0) notebook = nullptr;
  std::string& lf = caches.LfPiece;
  lf.clear();
  const HeadAroundTitle& head = caches.StaticHead(false);
  lf += head.BeforeTitle;
  if (head.HasTitle) AppendHtmlName(lf, a.Slots[0][0].Name);
  lf += head.AfterTitle;
  lf += "\n<SCRIPT LANGUAGE=\"JavaScript\">\n";
  {
    PieceAppender pieces(page);
    AppendWithCrLf(pieces, lf);
  }
  const CrossMembers members(a);
  AppendScriptDataVariables(page, a, options, caches, members, notebook);
  lf.assign("</SCRIPT>\n");
  if (options.Classic == 0) lf += PrintStyle();
  {
    PieceAppender pieces(page);
    AppendWithCrLf(pieces, lf);
  }
  page += caches.ScriptBody(notebook != nullptr);
  lf.clear();
  const std::array<int, 32> bad = ComputeBadPos(a);
  const int weak = static_cast<int>(std::count(bad.begin(), bad.end(), 2));
  const int defect = static_cast<int>(std::count(bad.begin(), bad.end(), 1));
  AppendAnalysisTable(lf, a, weak, defect, PageKind::Script, notebook);
  // Static HTML below what the script draws: the script has no part in it.
  if (options.Classic == 0)
    AppendFiguresSection(lf, a, caches.FiguresOf(a, figures), members, defect, false, notebook);
  lf += FooterCredit();
  lf += ClosingComment();
  lf += "</BODY>\n</HTML>\n";
  PieceAppender pieces(page);
  AppendWithCrLf(pieces, lf);
}
