// The pedigree table's layouts and the HTML of one pedigree cell.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/codepage.h"
#include "platform/text_file_writer.h"
#include "report/page_composing.h"
#include "report/report_writer.h"

// Indexed by layout, then by generation minus one; an entry holds Start, RowSpan, Period and
// ColSpan. Start + RowSpan must not exceed Period, or a cell would reach into the next ancestor's
// share. Layout 1, generation 1 is {22, 20, 64, 3}: the cell fills rows 22 to 41 of its 64, with
// 22 rows free above and below.
const std::array<std::array<PatternCell, 6>, 3> PatternLayout = {{
    // Every ancestor as tall as its share of the 128 rows.
    {{{0, 64, 64, 1}, {0, 32, 32, 1}, {0, 16, 16, 1}, {0, 8, 8, 1}, {0, 4, 4, 1}, {0, 2, 2, 1}}},
    // Compact layouts: shorter cells, centred in their share, reaching into the next column.
    {{{22, 20, 64, 3}, {10, 12, 32, 3}, {6, 4, 16, 3}, {2, 4, 8, 2}, {0, 4, 4, 2}, {0, 2, 2, 1}}},
    {{{21, 22, 64, 3}, {11, 10, 32, 3}, {5, 6, 16, 3}, {3, 2, 8, 3}, {1, 2, 4, 2}, {0, 2, 2, 1}}},
}};

// An unknown outPattern falls back to layout 0, but g is not checked: it must be 1 to 6, the
// generations that have a layout entry.
const PatternCell& LayoutCell(int outPattern, int g) {
  int layout = outPattern >= 0 && outPattern <= 2 ? outPattern : 0;
  return PatternLayout[layout][g - 1];
}

namespace {

constexpr int kLastLaidOut = kLastLaidOutGeneration;

// The generation is tested first, so that LayoutCell is not asked for one beyond the table.
// Generation 4 is small in layout 2 (2 rows) but not in layout 1 (4 rows).
bool IsSmall(int outPattern, int g) {
  return g > kLastLaidOut || LayoutCell(outPattern, g).RowSpan < 4;
}

bool IsNinthGenerationDam(int g, int k) { return g == kLastGeneration && k % 2 == 1; }

void AppendSpan(std::string& out, std::string_view attribute, int span) {
  // A span of 1 is the HTML default, so the attribute is left out.
  if (span <= 1) return;
  out += attribute;
  AppendNumber(out, span);
}

// The name up to its first "(" and the rest; a space before the "(" goes with the rest.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
  // Without a "(" the cut is the name's end, so "A " still splits into "A" and " ". For "Sire (123
  // f)" the cut moves from 5 to 4. Searching bytes works in Shift-JIS, whose second bytes start at
  // 0x40, above both "(" and the space.
  size_t cut = std::min(name.find('('), name.size());
  if (cut > 0 && name[cut - 1] == ' ') --cut;
  return {name.substr(0, cut), name.substr(cut)};
}

}  // namespace

// Composes the name once as head, "<BR>" and rest, and records where it lies under the name's id.
// Offsets are recorded rather than pointers because text_ may move when it grows; the returned
// pointer holds only until the next Compose.
CellNameTexts::Text CellNameTexts::Compose(const PooledName& name) {
  uint32_t id = name.Id();
  // Doubling keeps the number of moves low, and id + 1024 guarantees that the id fits: an empty
  // table asked for id 5 gets 1029 entries. The reference to the span is taken only after this,
  // since resizing may move the entries.
  if (id >= spans_.size()) spans_.resize(std::max<size_t>(2 * spans_.size(), size_t{id} + 1024));
  auto [head, rest] = SplitName(name);
  Span& span = spans_[id];
  // The zeros behind the last text go, and come back behind the new one; should the string
  // fail to grow, they come back behind the texts before, in the room they had.
  text_.resize(text_.empty() ? 0 : text_.size() - kPieceSlack);
  const size_t offset = text_.size();
  size_t headSize = 0;
  try {
    AppendHtmlName(text_, head, LineEnds::CrLf);
    // The head's size leaves out "<BR>", so a cell can take the head alone or the whole text from
    // the same offset.
    headSize = text_.size() - offset;
    text_ += "<BR>";
    AppendEscapedHtml(text_, rest, LineEnds::CrLf);
  } catch (...) {
    text_.resize(offset);
    text_.append(kPieceSlack, '\0');
    throw;
  }
  // The span is written only once the text is complete; after a failure it keeps its former
  // values.
  span.Offset = offset;
  span.HeadSize = static_cast<uint32_t>(headSize);
  span.Size = static_cast<uint32_t>(text_.size() - offset);
  text_.append(kPieceSlack, '\0');
  return {text_.data() + offset, span.HeadSize, span.Size};
}

// The views are made after the last append, because growing text_ could move it. A further call
// clears the store and invalidates the views given before.
std::vector<std::string_view> PaddedTexts::Keep(const std::vector<std::string>& texts) {
  text_.clear();
  for (const std::string& text : texts) text_ += text;
  // One run of zeros is enough: a block read past the end of an earlier text falls into the texts
  // behind it.
  text_.append(kPieceSlack, '\0');
  std::vector<std::string_view> views;
  views.reserve(texts.size());
  size_t at = 0;
  for (const std::string& text : texts) {
    views.push_back(std::string_view(text_).substr(at, text.size()));
    at += text.size();
  }
  return views;
}

// Numbers the combinations of the three options that ComposeFrame reads, from 0 to 11: layout 2
// with CSS and NOWRAP gives 8 + 2 + 1 = 11. An unknown OutPattern counts as layout 0, as in
// LayoutCell.
size_t TableStyleOf(const RunOptions& options) {
  size_t layout = options.OutPattern == 1 || options.OutPattern == 2
                      ? static_cast<size_t>(options.OutPattern)
                      : 0;
  return layout * 4 + (options.UseCSS != 0 ? 2 : 0) + (options.NOWRAP != 0 ? 1 : 0);
}

namespace {

// A frame's texts: the cell of a position without a horse, and the texts before and after a
// name.
struct FrameTexts {
  std::string Empty;
  std::string BeforeName;
  std::string AfterName;
};

// markKind 1 gives the green cell of a cross, 2 the grey cell with a bracket of a repeated horse;
// other kinds are unmarked. Without CSS the look comes from BGCOLOR, font and italic tags, with
// CSS from a class whose final S means small.
FrameTexts ComposeFrame(const RunOptions& options, int g, int markKind, bool ninthGenerationDam) {
  const bool small = IsSmall(options.OutPattern, g);
  const bool marked = markKind == 1 || markKind == 2;
  const bool plain = options.UseCSS == 0;
  std::string open = "<TD";
  if (options.NOWRAP && !ninthGenerationDam) open += " NOWRAP";
  if (g <= kLastLaidOut) {
    const PatternCell& L = LayoutCell(options.OutPattern, g);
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
    const PatternCell& L = LayoutCell(options.OutPattern, g);
    // The neighbour takes the same RowSpan, so both end in the same row. As part of the closing
    // text it also follows a cell without a horse.
    if (L.ColSpan == 3) {
      close += "<TD";
      AppendSpan(close, " ROWSPAN=", L.RowSpan);
      close += "></TD>";
    }
  }

  FrameTexts frame;
  frame.Empty = open + close;
  frame.BeforeName = open;
  if (plain && small) frame.BeforeName += "<font size=-2>";
  if (plain && marked) frame.BeforeName += "<I>";
  if (markKind == 2) frame.BeforeName += SJIS("<B> ）</B>　");
  // A ninth-generation dam's name is left out: "－" stands for it unless it is marked.
  if (ninthGenerationDam && markKind == 0) frame.BeforeName += SJIS("－");
  // The tags close in the reverse of the order in which BeforeName opened them.
  if (plain && marked) frame.AfterName += "</I>";
  if (plain && small) frame.AfterName += "</font>";
  frame.AfterName += close;
  return frame;
}

// "　[n]", or "　[n']" for a repeat; "　" alone for number 0. A ninth-generation dam's
// cell leaves the space out.
std::string MarkedNumberText(int n, bool repeat, bool ninthGenerationDam) {
  std::string text = ninthGenerationDam ? "" : SJIS("　");
  if (n == 0) return text;
  text += '[';
  AppendNumber(text, n);
  text += repeat ? "']" : "]";
  return text;
}

}  // namespace

// Composes the frame and number texts up front, so that writing a cell only has to copy pieces.
CellFrames::CellFrames(const RunOptions& options) {
  // The frames' texts, then the numbers' texts, kept together in padded storage.
  std::vector<std::string> texts;
  // place is (2 * g + dam) * kMarkKinds + markKind, taken apart again here; the frames of one
  // position's mark kinds thus lie side by side.
  for (size_t place = 0; place < kFrames; ++place) {
    const int g = static_cast<int>(place / (2 * kMarkKinds));
    const bool ninthGenerationDam = (place / kMarkKinds) % 2 == 1;
    const int markKind = static_cast<int>(place % kMarkKinds);
    // Generation 0 has no cell and gets empty texts; LayoutCell would read index -1 for it.
    FrameTexts frame =
        g == 0 ? FrameTexts() : ComposeFrame(options, g, markKind, ninthGenerationDam);
    texts.push_back(std::move(frame.Empty));
    texts.push_back(std::move(frame.BeforeName));
    texts.push_back(std::move(frame.AfterName));
  }
  // Number n lies at 4 * n + 2 * repeat + dam: "[2']" with its space is entry 8 + 2 + 0 = 10.
  // Changing the nesting of these loops changes that index.
  for (int n = 0; n <= static_cast<int>(CorvaneAnalyze::kMaxCrossEntries); ++n) {
    for (bool repeat : {false, true}) {
      for (bool ninthGenerationDam : {false, true}) {
        texts.push_back(MarkedNumberText(n, repeat, ninthGenerationDam));
      }
    }
  }
  const std::vector<std::string_view> views = texts_.Keep(texts);
  // The views are handed out in the order the texts were pushed, three to a frame and then the
  // numbers, so the two sides must change together.
  auto view = views.begin();
  for (Frame& frame : frames_) {
    frame.Empty = *view++;
    frame.BeforeName = *view++;
    frame.AfterName = *view++;
  }
  for (std::string_view& number : numbers_) number = *view++;
}

// The openings here are the frames' BeforeName alone, without the fixed table text that a table
// plan puts before it. They point into this object and must not outlive it.
CellOpenings CellFrames::OpeningsOf(int g, bool ninthGenerationDam) const {
  CellOpenings openings{{}, &Of(g, ninthGenerationDam, 0)};
  for (int markKind = 0; markKind < kMarkKinds; ++markKind) {
    openings.Texts[static_cast<size_t>(markKind)] = Of(g, ninthGenerationDam, markKind).BeforeName;
  }
  return openings;
}

CellPlace CellPlaceOf(int g, int k) {
  return {static_cast<uint16_t>(FlatIndex({g, k})), static_cast<uint8_t>(g),
          IsNinthGenerationDam(g, k)};
}

// Continues behind the first two blocks, which must be copied already. Whole blocks are moved, so
// up to kPieceSlack - 1 bytes past n are read and overwritten, and both sides need that slack.
void PieceAppender::CopyPaddedRest(char* to, const char* from, size_t n) {
  for (size_t copied = 2 * kPieceSlack; copied < n; copied += kPieceSlack) {
    std::memcpy(to + copied, from + copied, kPieceSlack);
  }
}

void AppendWithCrLf(PieceAppender& out, std::string_view text) {
  while (!text.empty()) {
    const size_t lineEnd = text.find('\n');
    const bool lf = lineEnd != std::string_view::npos;
    const size_t length = lf ? lineEnd : text.size();
    // Two bytes are added for CR LF, whether or not the piece ends in a line end.
    char* to = out.RoomFor(length + 2);
    std::memcpy(to, text.data(), length);
    to += length;
    if (lf) {
      to[0] = '\r';
      to[1] = '\n';
      to += 2;
    }
    out.WrittenUpTo(to);
    // The LF is dropped with its line, so an empty line also shortens the text and the loop ends.
    text.remove_prefix(lf ? length + 1 : length);
  }
}

// Leaves the text before the first LF at or after `from` untouched. It must run once over a
// stretch: a second pass would turn CR LF into CR CR LF.
void CrLfFrom(std::string& out, size_t from) {
  const size_t lf = out.find('\n', from);
  if (lf == std::string::npos) return;
  // The rest is copied out first, because the converted text is written over its old place.
  const std::string rest = out.substr(lf);
  out.resize(lf);
  AppendWithCrLf(out, rest);
}

// Flushes first, since the waiting text lies in the room about to be reused or replaced. room_ and
// capacity_ change only after the allocation succeeds, so a failure leaves them matching.
void PieceAppender::MakeRoom(size_t size) {
  Flush();
  used_ = 0;
  if (size <= kBufferSize) {
    room_ = buffer_.data();
    capacity_ = kBufferSize;
    return;
  }
  large_ = std::make_unique_for_overwrite<char[]>(size);
  room_ = large_.get();
  capacity_ = size;
}

// Keeps pointers to its arguments, which must outlive it. Marks without a notebook are stored as
// null, so one test covers both cases.
PedigreeCellWriter::PedigreeCellWriter(PieceAppender& out, const CorvaneAnalyze& a,
                                       const SlotCrossNumbers& numbers, const CellFrames& frames,
                                       CellNameTexts& names, NotebookMarks* notes)
    : out_(&out),
      a_(&a),
      // The positions lie in one array in FlatIndex order, from position (0, 0) on.
      slots_(&a.Slots[SlotPos{0, 0}]),
      marks_(a.Slots.FlatMarks()),
      numbers_(numbers.data()),
      frames_(&frames),
      names_(&names),
      notes_(notes != nullptr && notes->Notebook() != nullptr ? notes : nullptr) {}

std::string FormatPedigreeCell(const CorvaneAnalyze& a, const RunOptions& options,
                               ReportWorkspace& workspace, int g, int k) {
  PageCaches& caches = workspace.Caches();
  const SlotCrossNumbers numbers = CrossNumbersOfSlots(a, caches.CrossNumberOf);
  std::string out;
  {
    // The appender lives in an inner block so that its buffered text has reached `out` before
    // `out` is returned.
    PieceAppender appender(out);
    const CellFrames& frames = caches.FramesFor(options);
    const CellPlace place = CellPlaceOf(g, k);
    PieceAppender::Room room = appender.Open(0);
    PedigreeCellWriter(appender, a, numbers, frames, caches.Names)
        .Append(room, place, frames.OpeningsOf(place.Generation, place.NinthGenerationDam));
    appender.Close(room);
  }
  return out;
}
