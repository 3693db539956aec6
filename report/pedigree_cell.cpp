// The pedigree table's layouts and the HTML of one pedigree cell.
#include <algorithm>
#include <cstdint>
#include <vector>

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

// The name up to its first "(" and the rest; a space before the "(" goes with the rest.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
  size_t cut = std::min(name.find('('), name.size());
  if (cut > 0 && name[cut - 1] == ' ') --cut;
  return {name.substr(0, cut), name.substr(cut)};
}

// The HTML of names' heads (normalised, escaped, up to the "("), kept by the names' pool
// numbers for the life of a thread. An ancestor stands in many cells of a pedigree, and the
// pedigrees of a run share most of their ancestors: a name is composed once per run, not once
// per cell. The store holds about as much text as the pool of names itself.
class NameHeads {
 public:
  // Valid until the next call.
  std::string_view Of(const PooledName& name) {
    uint32_t id = name.Id();
    if (id >= spans_.size() || spans_[id].Size == kUnknown) return Render(name);
    return text_.View().substr(spans_[id].Offset, spans_[id].Size);
  }

 private:
  struct Span {
    size_t Offset = 0;
    size_t Size = kUnknown;
  };
  static constexpr size_t kUnknown = SIZE_MAX;

  std::string_view Render(const PooledName& name) {
    uint32_t id = name.Id();
    if (id >= spans_.size()) {
      spans_.resize(std::max({size_t{PooledName::IdLimit()}, 2 * spans_.size(), size_t{id} + 1}));
    }
    Span& span = spans_[id];
    span.Offset = text_.size();
    AppendHtmlName(text_, SplitName(name).first);
    span.Size = text_.size() - span.Offset;
    return text_.View().substr(span.Offset, span.Size);
  }

  std::vector<Span> spans_;
  PageText text_{64 * 1024};
};

NameHeads& RenderedNameHeads() {
  static thread_local NameHeads heads;
  return heads;
}

}  // namespace

// The kinds of marks a cell shows differently. Marks outside 0 to 3 never occur, but they are
// kept apart from both ends, as the cell of a ninth-generation dam tells them apart.
int PedigreeCellWriter::MarkKind(int32_t mark) {
  if (mark < MarkCross) return 0;
  if (mark == MarkCross) return 1;
  if (mark == MarkRepeat) return 2;
  return 3;
}

PedigreeCellWriter::PedigreeCellWriter(PageText& out, const CorvaneAnalyze& a,
                                       const SlotCrossNumbers& numbers)
    : out_(out), a_(a), numbers_(numbers), options_(ReportOptions(a)) {}

void PedigreeCellWriter::Append(int g, int k) {
  const PedigreeSlot& s = a_.Slots[g][k];
  const bool ninthGenerationDam = IsNinthGenerationDam(g, k);
  const Frame& frame = FrameOf(g, MarkKind(s.Mark), ninthGenerationDam);
  if (s.Name.empty()) {
    out_ += frame.Empty;
    return;
  }
  out_ += frame.BeforeName;
  if (!ninthGenerationDam) AppendNameHead(s.Name);
  if (IsMarked(s.Mark)) AppendCrossNumber(s.Mark, !ninthGenerationDam, numbers_[FlatIndex({g, k})]);
  if (g <= kLastLaidOut) {
    out_ += "<BR>";
    AppendEscapedHtml(out_, SplitName(s.Name).second);
  }
  out_ += frame.AfterName;
}

void PedigreeCellWriter::AppendNameHead(const PooledName& name) {
  out_ += RenderedNameHeads().Of(name);
}

// "　[n]" after a crossing horse, "　[n']" after a repeat of one; a repeat of a horse that
// forms no cross has no number, nor has a horse without a cross number.
void PedigreeCellWriter::AppendCrossNumber(int32_t mark, bool afterName, int n) {
  if (afterName) out_ += SJIS("　");
  if (n == 0) return;
  bool repeatOfCross = mark == MarkRepeat && (a_.CrossList[n - 1].Flags & kFlagCross) != 0;
  if (mark != MarkCross && !repeatOfCross) return;
  char text[16] = "[";
  char* end = std::to_chars(text + 1, text + sizeof text - 2, n).ptr;
  if (mark == MarkRepeat) *end++ = '\'';
  *end++ = ']';
  out_.append(text, end);
}

const PedigreeCellWriter::Frame& PedigreeCellWriter::FrameOf(int g, int markKind,
                                                             bool ninthGenerationDam) {
  Frame& frame = frames_[((g * kMarkKinds) + markKind) * 2 + (ninthGenerationDam ? 1 : 0)];
  if (!frame.Built) ComposeFrame(frame, g, markKind, ninthGenerationDam);
  return frame;
}

void PedigreeCellWriter::ComposeFrame(Frame& frame, int g, int markKind,
                                      bool ninthGenerationDam) const {
  const bool small = IsSmall(options_.OutPattern, g);
  const bool marked = markKind == 1 || markKind == 2;
  const bool plain = options_.UseCSS == 0;
  std::string open = "<TD";
  if (options_.NOWRAP && !ninthGenerationDam) open += " NOWRAP";
  if (g <= kLastLaidOut) {
    const PatternCell& L = LayoutCell(options_.OutPattern, g);
    AppendSpan(open, " COLSPAN=", L.ColSpan);
    AppendSpan(open, " ROWSPAN=", L.RowSpan);
  }
  if (markKind == 1) {
    open += plain ? " BGCOLOR=\"#7FFF7F\"" : small ? " CLASS=CS" : " CLASS=C";
  } else if (markKind == 2) {
    open += plain ? " BGCOLOR=\"#DFDFDF\"" : small ? " CLASS=CbS" : " CLASS=Cb";
  } else if (!plain && small) {
    open += " CLASS=S";
  }
  open += '>';

  std::string close = "</TD>";
  if (g <= kLastLaidOut) {
    // The empty cell beside a cell with ColSpan 3, covering the next generation's narrow
    // column.
    const PatternCell& L = LayoutCell(options_.OutPattern, g);
    if (L.ColSpan == 3) {
      close += "<TD";
      AppendSpan(close, " ROWSPAN=", L.RowSpan);
      close += "></TD>";
    }
  }

  frame.Empty = open + close;
  frame.BeforeName = open;
  if (plain && small) frame.BeforeName += "<font size=-2>";
  if (plain && marked) frame.BeforeName += "<I>";
  if (markKind == 2) frame.BeforeName += SJIS("<B> ）</B>　");
  // A ninth-generation dam's name is left out: "－" stands for it unless it is marked.
  if (ninthGenerationDam && markKind == 0) frame.BeforeName += SJIS("－");
  if (plain && marked) frame.AfterName += "</I>";
  if (plain && small) frame.AfterName += "</font>";
  frame.AfterName += close;
  frame.Built = true;
}

void AppendPedigreeCell(PageText& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                        int g, int k) {
  PedigreeCellWriter(out, a, numbers).Append(g, k);
}

std::string CorvaneAnalyze::FormatPedigreeCell(int g, int k) const {
  PageText out(256);
  AppendPedigreeCell(out, *this, CrossNumbersOfSlots(*this), g, k);
  return WithLfLineEnds(out.View());
}
