// The pieces of the static report page, in the order WriteHtmlReport writes them. The page is
// composed with the CR LF line ends of its file; the functions that return strings give the
// text with bare LF, as the other writers do.
#pragma once

#include <string>

#include "analysis/corvane_analyze.h"
#include "report/report_text.h"

// The numbers of BadPos cells the pedigree table drew, for the analysis table.
struct BadPosCounts {
  int Weak = 0;    // value 2, blue
  int Defect = 0;  // value 1, red
};

// The header rows, the 128 body rows and "</TABLE>\n" (the opening tag is the frame's).
std::string PedigreeTableRows(const CorvaneAnalyze& a, BadPosCounts& counts);
void AppendPedigreeTableRows(PageText& out, const CorvaneAnalyze& a,
                             const SlotCrossNumbers& crossNumbers, BadPosCounts& counts);
// "<BR><HR>\n<H2>クロス馬一覧</H2>\n" ... "</TABLE>" without a line end.
std::string StaticCrossList(const CorvaneAnalyze& a);
void AppendStaticCrossList(PageText& out, const CorvaneAnalyze& a,
                           const SlotCrossNumbers& crossNumbers);
// The whole static page as its file holds it, with CR LF line ends.
void AppendHtmlReportPage(PageText& out, const CorvaneAnalyze& a);
// The whole static page with bare LF line ends.
std::string HtmlReportText(const CorvaneAnalyze& a);
