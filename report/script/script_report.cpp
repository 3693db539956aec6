// ComposeScriptReport: the page whose pedigree table and cross list a script draws.
#include <algorithm>

#include "report/html_template.h"
#include "report/page_composing.h"
#include "report/report_writer.h"
#include "report/script/script_data.h"

// The script page always takes the plain head: the browser draws the table with BGCOLOR
// attributes, so a style sheet would have nothing to style.
void ComposeScriptReport(std::string& page, const CorvaneAnalyze& a, const RunOptions& options,
                         ReportWorkspace& workspace) {
  PageCaches& caches = workspace.Caches();
  const HeadAroundTitle& head = caches.StaticHead(false);
  page += head.BeforeTitle;
  if (head.HasTitle) AppendHtmlName(page, a.Slots[0][0].Name);
  page += head.AfterTitle;
  page += "\n<SCRIPT LANGUAGE=\"JavaScript\">\n";
  AppendScriptDataVariables(page, a, options, caches);
  page += "</SCRIPT>\n";
  // Written as stored: its "%" characters are the script's own operators.
  page += LoadHtmlTemplate(kScriptBodyTemplate, "HtmlText");
  const std::array<int, 32> bad = ComputeBadPos(a);
  const int weak = static_cast<int>(std::count(bad.begin(), bad.end(), 2));
  const int defect = static_cast<int>(std::count(bad.begin(), bad.end(), 1));
  AppendAnalysisTable(page, a, weak, defect, PageKind::Script);
  page += FooterCredit();
  page += ClosingComment();
  page += "</BODY>\n</HTML>\n";
}
