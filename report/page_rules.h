// The rules both report pages share, which the batch index shows as well: escaping, the values
// of the cross list's columns, the marked fifth-generation positions, the analysis table, the
// pedigree table's layouts and the frame of a page. With report_writer.h this is the interface
// of report/; page_composing.h is the machinery behind the writers.
//
// Every text is Shift-JIS, appended to a std::string with bare LF line ends. A report file
// holds CR LF: the static page is composed with them, the script page turns its LFs into
// CR LF once it is composed.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ancestor_notebook.h"
#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_figures.h"
#include "report/run_options.h"

// The decimal digits of `n`.
inline void AppendNumber(std::string& out, int64_t n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// The line ends of the text a piece is appended to. A name can hold an LF (a register's names
// are not read from lines); in a text with CR LF it is written as CR LF like every other.
enum class LineEnds { Lf, CrLf };

// Text from the pedigree for HTML: & < > and the double quote as entities, character by
// character (the second byte of a double-byte character is never taken for one of these).
void AppendEscapedHtml(std::string& out, std::string_view sjis, LineEnds ends = LineEnds::Lf);
std::string EscapeHtml(std::string_view sjis);
// The same for a double-quoted string of the script page: in addition a backslash before
// every double quote and backslash (so a quote becomes \&quot;).
void AppendEscapedScriptString(std::string& out, std::string_view sjis);
// The name normalised (CorvaneAnalyze::NormalizeHorseName), escaped for HTML or for a script
// string.
void AppendHtmlName(std::string& out, std::string_view name, LineEnds ends = LineEnds::Lf);
void AppendScriptName(std::string& out, std::string_view name);

// The number of cross entries before the first one with an empty Name.
size_t ListedCrossCount(const CorvaneAnalyze& a);

// The cross number of every position that is marked MarkCross or MarkRepeat, by FlatIndex:
// 1 + the place of the first listed entry whose Name equals the position's EqualKey, or 0
// when none does. 0 for the other positions, whose number no page shows.
using SlotCrossNumbers = std::array<int16_t, kSlotCount>;
// `numberOf` is the caller's scratch map, reused page after page.
SlotCrossNumbers CrossNumbersOfSlots(const CorvaneAnalyze& a, PooledNameMap<int32_t>& numberOf);

inline int CrossNumberAt(const SlotCrossNumbers& numbers, int g, int k) {
  return numbers[FlatIndex({g, k})];
}

// Per fifth-generation position 0 to 31: 0, 1 (red, 欠点) or 2 (blue, 弱点).
std::array<int, 32> ComputeBadPos(const CorvaneAnalyze& a);

// The horse names of the listed cross entries: the Member names of the EqualEntries whose
// Head is the entry's Name, in list order, or the entry's own Name alone when there are none.
// Entries of one name (two bands) share the members of the first of them. Found for all
// entries of a page in one pass over EqualEntries.
class CrossMembers {
 public:
  static constexpr int kNone = -1;
  explicit CrossMembers(const CorvaneAnalyze& a);
  // The first EqualEntries place for listed entry `entry`, or kNone when its own name stands
  // alone.
  int First(size_t entry) const { return first_[sameName_[entry]]; }
  // The place after `member` for the same entry, or kNone.
  int Next(int member) const { return next_[member]; }

 private:
  std::array<int16_t, CorvaneAnalyze::kMaxCrossEntries> sameName_;  // first entry of the name
  std::array<int16_t, CorvaneAnalyze::kMaxCrossEntries> first_;
  std::array<int16_t, CorvaneAnalyze::kMaxEqualEntries> next_;
};

// The quarter 父父, 父母, 母父, 母母 (0 to 3) under which the cross list lists an occurrence. A
// parent's line covers two quarters; it is listed under the first quarter of its side.
inline int ListedQuarter(SlotPos p) {
  if (p.Generation <= 1) return OnSireSide(p) ? 0 : 2;
  return QuarterOf(p);
}
// Calls visit(generation) for each of Positions listed under `quarter`, in list order.
template <typename Visit>
void ForEachInQuarter(const CrossEntry& e, int quarter, Visit visit) {
  for (SlotPos p : e.Positions) {
    if (ListedQuarter(p) == quarter) visit(p.Generation);
  }
}

// 100 * sum of 1/2^g over Positions as "%2.3f %%", ties rounded half up: "12.500 %".
void AppendBloodQuantity(std::string& out, const CrossEntry& e);
// The same written at `to`, kLongestBloodQuantity bytes at most; returns its end.
constexpr size_t kLongestBloodQuantity = 32;
char* WriteBloodQuantity(char* to, const CrossEntry& e);
// The blood quantity of Positions in units of 1 / 2^9 (exact), and such a sum written as above.
int64_t BloodUnits(const CrossEntry& e);
char* WriteBloodUnits(char* to, int64_t units);

// The occurrence with the smallest generation (the first of equal ones); with
// `includeOthers`, OtherPositions are considered after Positions.
std::optional<SlotPos> TopOccurrence(const CrossEntry& e, bool includeOthers);

// Cross numbers 1 to 256 as bits: they come out ascending and each once, without a sort.
class InnerCrossSet {
 public:
  void Add(int n) { words_[static_cast<size_t>(n) / 64] |= uint64_t{1} << (n % 64); }
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (size_t w = 0; w < words_.size(); ++w) {
      for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        visit(static_cast<int>(w * 64) + std::countr_zero(bits));
      }
    }
  }

 private:
  std::array<uint64_t, CorvaneAnalyze::kMaxCrossEntries / 64 + 1> words_{};
};
// The cross numbers of the MarkCross positions behind `top`.
InnerCrossSet InnerCrossNumberSet(const SlotCrossNumbers& numbers, const CorvaneAnalyze& a,
                                  std::optional<SlotPos> top);

enum class PageKind { Static, Script };

// The values of the analysis table's filled rows, also shown by the batch index.
// 影響度バランス, the four quarters' weights joined by "-": "5-0-3-1".
std::string InfluenceBalance(const CorvaneAnalyze& a);
// 種類・数: the static page counts the crosses at the head of the list, the script page
// every entry; at most 128.
size_t KindCount(const CorvaneAnalyze& a, PageKind page);

// "<BR><HR>" ... "</TABLE>\n空欄は各自で埋めてください<BR>\n<HR>\n": the analysis table with its
// three filled rows. `weak` and `defect` are the numbers of BadPos values 2 and 1.
// With `notebook`, the rows of judgement 質・傾向 to 距離適性 carry the notebook's aids
// (NotebookAids, report/notebook_marks.h) in their wide cell.
void AppendAnalysisTable(std::string& out, const CorvaneAnalyze& a, int weak, int defect,
                         PageKind page, const AncestorNotebook* notebook = nullptr);

// "<H3>血統の指標</H3>" and the table of the pedigree's figures, ending in "<HR>" and a line
// end: below the analysis table of every page but the classic one. `defect` is the number of
// BadPos values 1; `styled` the page with a style sheet.
// With a notebook, a last row 注目馬 lists the marked ancestors (AppendNotedAncestorsRow).
void AppendFiguresSection(std::string& out, const CorvaneAnalyze& a, const PedigreeFigures& f,
                          int defect, bool styled, const AncestorNotebook* notebook = nullptr);
// The same with the page's CrossMembers, which its cross list shares.
void AppendFiguresSection(std::string& out, const CorvaneAnalyze& a, const PedigreeFigures& f,
                          const CrossMembers& members, int defect, bool styled,
                          const AncestorNotebook* notebook);
// The generations of `positions` on each side, the sire's first, as the index writes them:
// "1×3", "2・4×3".
void AppendGenerations(std::string& out, const std::vector<SlotPos>& positions);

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
// A head template's text before and after the place of the title: the templates are printf
// formats with one string argument, "%s" takes the title and "%%" stands for "%".
struct HeadAroundTitle {
  std::string BeforeTitle;
  std::string AfterTitle;
  bool HasTitle = false;  // a template without "%s" shows no title
};
HeadAroundTitle SplitHeadTemplate(std::string_view headTemplate);
std::string_view FooterCredit();  // no line end
// The style for printing that every page but a classic one carries in its head, with LF: the
// pedigree table on one A4 landscape page, the cross list and the analysis table after it,
// no row cut in two and no name broken inside a word.
std::string_view PrintStyle();
std::string_view ClosingComment();  // the generator comment and a line end
