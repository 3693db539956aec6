// WriteScriptReport: the page whose pedigree table and cross list a script draws.
#include <algorithm>

#include "analysis/corvane_analyze.h"
#include "platform/text_file_writer.h"
#include "report/html_template.h"
#include "report/report_parts.h"
#include "report/script/script_data.h"

// Room for the data block of ten generations and the renderer, so that the page is built
// without regrowing.
constexpr size_t kScriptPageReserve = 40 * 1024;

// The script page always takes the plain head: the browser draws the table with BGCOLOR
// attributes, so a style sheet would have nothing to style.
std::string ScriptReportText(const CorvaneAnalyze& a) {
  std::string out;
  out.reserve(kScriptPageReserve);
  out += FormatHead(LoadHtmlTemplate(kPlainHeadTemplate, "HtmlText"), PageTitle(a));
  out += "\n<SCRIPT LANGUAGE=\"JavaScript\">\n";
  AppendScriptDataVariables(out, a);
  out += "</SCRIPT>\n";
  // Written as stored: its "%" characters are the script's own operators.
  out += LoadHtmlTemplate(kScriptBodyTemplate, "HtmlText");
  const std::array<int, 32> bad = ComputeBadPos(a);
  const int weak = static_cast<int>(std::count(bad.begin(), bad.end(), 2));
  const int defect = static_cast<int>(std::count(bad.begin(), bad.end(), 1));
  AppendAnalysisTable(out, a, weak, defect, PageKind::Script);
  out += FooterCredit();
  out += ClosingComment();
  out += "</BODY>\n</HTML>\n";
  return out;
}

// The file is created before anything is composed, so that a report that cannot be created
// costs nothing; every LF becomes CR LF in the file.
int CorvaneAnalyze::WriteScriptReport(const std::string& path) const {
  TextFileWriter file(path);
  file << ScriptReportText(*this);
  file.Close();
  return 1;
}
