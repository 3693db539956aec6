// The pedigree table's layouts and the HTML of one pedigree cell.
#include "platform/codepage.h"
#include "report/report_parts.h"
#include "report/report_text.h"

const std::array<std::array<PatternCell, 6>, 3> PatternLayout = {{
    // Every ancestor as tall as its share of the 128 rows.
    {{{0, 64, 64, 1}, {0, 32, 32, 1}, {0, 16, 16, 1}, {0, 8, 8, 1}, {0, 4, 4, 1}, {0, 2, 2, 1}}},
    // Compact layouts: shorter cells, centred in their share, reaching into the next column.
    {{{22, 20, 64, 3}, {10, 12, 32, 3}, {6, 4, 16, 3}, {2, 4, 8, 2}, {0, 4, 4, 2}, {0, 2, 2, 1}}},
    {{{21, 22, 64, 3}, {11, 10, 32, 3}, {5, 6, 16, 3}, {3, 2, 8, 3}, {1, 2, 4, 2}, {0, 2, 2, 1}}},
}};

const PatternCell& LayoutCell(int outPattern, int g) {
  int layout = outPattern >= 0 && outPattern <= 2 ? outPattern : 0;
  return PatternLayout[layout][g - 1];
}

namespace {

constexpr int kLastLaidOut = 6;  // generations 7 to 9 have a fixed one-row cell

bool IsSmall(int outPattern, int g) {
  return g > kLastLaidOut || LayoutCell(outPattern, g).RowSpan < 4;
}

bool IsNinthGenerationDam(int g, int k) { return g == kLastGeneration && k % 2 == 1; }

bool IsMarked(int32_t mark) { return mark == MarkCross || mark == MarkRepeat; }

void AppendSpan(std::string& out, std::string_view attribute, int span) {
  if (span <= 1) return;
  out += attribute;
  AppendNumber(out, span);
}

void AppendCellAttributes(std::string& out, const CorvaneAnalyze& a, int g, int k) {
  const RunOptions& o = ReportOptions(a);
  bool small = IsSmall(o.OutPattern, g);
  out += "<TD";
  if (o.NOWRAP && !IsNinthGenerationDam(g, k)) out += " NOWRAP";
  if (g <= kLastLaidOut) {
    const PatternCell& L = LayoutCell(o.OutPattern, g);
    AppendSpan(out, " COLSPAN=", L.ColSpan);
    AppendSpan(out, " ROWSPAN=", L.RowSpan);
  }
  switch (a.Slots[g][k].Mark) {
    case MarkCross:
      out += o.UseCSS ? (small ? " CLASS=CS" : " CLASS=C") : " BGCOLOR=\"#7FFF7F\"";
      break;
    case MarkRepeat:
      out += o.UseCSS ? (small ? " CLASS=CbS" : " CLASS=Cb") : " BGCOLOR=\"#DFDFDF\"";
      break;
    default:
      if (o.UseCSS && small) out += " CLASS=S";
  }
  out += '>';
}

// The name up to its first "(" and the rest; a space before the "(" goes with the rest.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
  size_t cut = std::min(name.find('('), name.size());
  if (cut > 0 && name[cut - 1] == ' ') --cut;
  return {name.substr(0, cut), name.substr(cut)};
}

void AppendCrossNumber(std::string& out, const CorvaneAnalyze& a, const PedigreeSlot& s, int n) {
  if (n == 0) return;
  if (s.Mark == MarkCross) {
    out += '[';
    AppendNumber(out, n);
    out += ']';
  } else if (s.Mark == MarkRepeat && (a.CrossList[n - 1].Flags & kFlagCross) != 0) {
    out += '[';
    AppendNumber(out, n);
    out += "']";
  }
}

void AppendCellContent(std::string& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                       int g, int k) {
  const RunOptions& o = ReportOptions(a);
  const PedigreeSlot& s = a.Slots[g][k];
  bool small = IsSmall(o.OutPattern, g);
  bool marked = IsMarked(s.Mark);
  if (!o.UseCSS && small) out += "<font size=-2>";
  if (!o.UseCSS && marked) out += "<I>";
  if (s.Mark == MarkRepeat) out += SJIS("<B> ）</B>　");
  auto [head, rest] = SplitName(s.Name);
  if (IsNinthGenerationDam(g, k)) {
    if (s.Mark < MarkCross) out += SJIS("－");
  } else {
    AppendHtmlName(out, head);
    if (marked) out += SJIS("　");
  }
  if (marked) AppendCrossNumber(out, a, s, CrossNumberAt(numbers, g, k));
  if (g <= kLastLaidOut) {
    out += "<BR>";
    AppendEscapedHtml(out, rest);
  }
  if (!o.UseCSS && marked) out += "</I>";
  if (!o.UseCSS && small) out += "</font>";
}

// The empty cell beside a cell with ColSpan 3, covering the next generation's narrow column.
void AppendCompanionCell(std::string& out, const PatternCell& L) {
  out += "<TD";
  AppendSpan(out, " ROWSPAN=", L.RowSpan);
  out += "></TD>";
}

}  // namespace

void AppendPedigreeCell(std::string& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                        int g, int k) {
  AppendCellAttributes(out, a, g, k);
  if (!a.Slots[g][k].Name.empty()) AppendCellContent(out, a, numbers, g, k);
  out += "</TD>";
  if (g <= kLastLaidOut) {
    const PatternCell& L = LayoutCell(ReportOptions(a).OutPattern, g);
    if (L.ColSpan == 3) AppendCompanionCell(out, L);
  }
}

std::string CorvaneAnalyze::FormatPedigreeCell(int g, int k) const {
  std::string out;
  AppendPedigreeCell(out, *this, CrossNumbersOfSlots(*this), g, k);
  return out;
}
