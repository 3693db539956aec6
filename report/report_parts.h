// Pieces of the reports that both writers share: escaping, the values of the cross list's
// columns, the marked fifth-generation positions and the analysis table. Every text here is
// Shift-JIS with bare LF line ends; the report file turns LF into CR LF.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"

// Text from the pedigree for HTML: & < > and the double quote as entities, character by
// character (the second byte of a double-byte character is never taken for one of these).
std::string EscapeHtml(std::string_view sjis);
// The same for a double-quoted string of the script page: in addition a backslash before
// every double quote and backslash (so a quote becomes \&quot;).
std::string EscapeScriptString(std::string_view sjis);

// The number of cross entries before the first one with an empty Name.
size_t ListedCrossCount(const CorvaneAnalyze& a);

// 1 + the place of the first cross entry whose Name equals `equalKey`, or 0 when none does.
int CrossNumberOf(const CorvaneAnalyze& a, std::string_view equalKey);

// Per fifth-generation position 0 to 31: 0, 1 (red, 欠点) or 2 (blue, 弱点).
std::array<int, 32> ComputeBadPos(const CorvaneAnalyze& a);

// Column values of one cross entry.
// The normalised Member names of the EqualEntries whose Head is the entry's Name, in list
// order; the normalised Name alone when there are none. Not escaped.
std::vector<std::string> CrossHorseNames(const CorvaneAnalyze& a, const CrossEntry& e);
// The generations of Positions per quarter 父父, 父母, 母父, 母母 (a parent under the first
// quarter of its side).
std::array<std::vector<int>, 4> QuarterGenerations(const CrossEntry& e);
// 100 * sum of 1/2^g over Positions as "%2.3f %%", ties rounded half up: "12.500 %".
std::string BloodQuantity(const CrossEntry& e);
// The occurrence with the smallest generation (the first of equal ones); with
// `includeOthers`, OtherPositions are considered after Positions.
std::optional<SlotPos> TopOccurrence(const CrossEntry& e, bool includeOthers);
// The distinct CrossNumbers of MarkCross slots behind `top`, ascending.
std::vector<int> InnerCrossNumbers(const CorvaneAnalyze& a, std::optional<SlotPos> top);

enum class PageKind { Static, Script };

// The values of the analysis table's filled rows, also shown by the batch index.
// 弱点・欠点 from the numbers of BadPos values 2 and 1: "無し・3".
std::string WeakAndDefect(int weak, int defect);
// 影響度バランス, the four quarters' weights joined by "-": "5-0-3-1".
std::string InfluenceBalance(const CorvaneAnalyze& a);
// 種類・数: the static page counts the crosses at the head of the list, the script page
// every entry; at most 128.
size_t KindCount(const CorvaneAnalyze& a, PageKind page);

// "<BR><HR>" ... "</TABLE>\n空欄は各自で埋めてください<BR>\n<HR>\n": the analysis table with its
// three filled rows. `weak` and `defect` are the numbers of BadPos values 2 and 1.
std::string AnalysisTable(const CorvaneAnalyze& a, int weak, int defect, PageKind page);

// The analysis object's options; the defaults (layout 0, no style sheet, no NOWRAP) when it
// has none.
const RunOptions& ReportOptions(const CorvaneAnalyze& a);

// One generation's cell in a pedigree-table layout: the cell of ancestor (g, k) occupies rows
// k * Period + Start to k * Period + Start + RowSpan - 1 and ColSpan columns.
struct PatternCell {
  int Start;
  int RowSpan;
  int Period;
  int ColSpan;
};
// Layouts 0 to 2, generations 1 to 6 (index 0 is generation 1).
extern const std::array<std::array<PatternCell, 6>, 3> PatternLayout;
// The layout entry of generation g (1 to 6); an OutPattern outside 0 to 2 counts as 0.
const PatternCell& LayoutCell(int outPattern, int g);

// The frame both pages share.
std::string PageTitle(const CorvaneAnalyze& a);  // normalised and escaped horse name
std::string FormatHead(std::string_view headTemplate, std::string_view title);
std::string FooterCredit();    // no line end
std::string ClosingComment();  // the generator comment and a line end
