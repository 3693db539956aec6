// How the writers build a page: every piece is appended to one growing text (a std::string
// with LF line ends, or for the static page a PageText with CR LF), and values looked up for
// many cells are computed once per page. The functions of report_parts.h that return strings
// are thin wrappers over these.
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/page_text.h"
#include "report/report_parts.h"

// Appends the decimal digits of `n` to a std::string or a PageText.
template <typename Out>
void AppendNumber(Out& out, int64_t n) {
  // Most numbers of a page are generations, 1 to 9.
  if (n >= 0 && n < 10) {
    out.push_back(static_cast<char>('0' + n));
    return;
  }
  // At most 20 digits and a sign; the room beyond lets the compiler see that no copy of
  // PageText's, which it cannot bound by the number's length, reads past the array.
  char digits[64];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// EscapeHtml and EscapeScriptString, appended to `out`.
// An LF appended to a PageText is written as CR LF.
void AppendEscapedHtml(std::string& out, std::string_view sjis);
void AppendEscapedHtml(PageText& out, std::string_view sjis);
void AppendEscapedScriptString(std::string& out, std::string_view sjis);
// The normalised name, escaped for HTML or for a script string.
void AppendHtmlName(std::string& out, std::string_view name);
void AppendHtmlName(PageText& out, std::string_view name);
void AppendScriptName(std::string& out, std::string_view name);

// CrossNumberOf(a, Slots[p].EqualKey) for every position p that is marked MarkCross or
// MarkRepeat, by FlatIndex; 0 for the others, whose number no page shows. A page asks for the
// numbers of its cells many times over; computed once, each costs one hash lookup.
using SlotCrossNumbers = std::array<int16_t, kSlotCount>;
SlotCrossNumbers CrossNumbersOfSlots(const CorvaneAnalyze& a);

inline int CrossNumberAt(const SlotCrossNumbers& numbers, int g, int k) {
  return numbers[FlatIndex({g, k})];
}

// InnerCrossNumbers with the numbers at hand.
std::vector<int> InnerCrossNumbers(const SlotCrossNumbers& numbers, const CorvaneAnalyze& a,
                                   std::optional<SlotPos> top);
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
// InnerCrossNumbers as a set.
InnerCrossSet InnerCrossNumberSet(const SlotCrossNumbers& numbers, const CorvaneAnalyze& a,
                                  std::optional<SlotPos> top);

// The quarter (0 to 3) under which QuarterGenerations lists an occurrence. A parent's line
// covers two quarters; it is listed under the first quarter of its side.
inline int ListedQuarter(SlotPos p) {
  if (p.Generation <= 1) return OnSireSide(p) ? 0 : 2;
  return QuarterOf(p);
}

// The places in EqualEntries that CrossHorseNames takes for each listed cross entry, found
// for all entries of a page in one pass over EqualEntries instead of one pass per entry.
class CrossMembers {
 public:
  static constexpr int kNone = -1;
  explicit CrossMembers(const CorvaneAnalyze& a);
  // The first place for cross entry `entry`, or kNone when the entry's own name stands alone.
  int First(size_t entry) const { return first_[sameName_[entry]]; }
  // The place after `member` for the same entry, or kNone.
  int Next(int member) const { return next_[member]; }

 private:
  std::array<int16_t, CorvaneAnalyze::kMaxCrossEntries> sameName_;  // first entry of the name
  std::array<int16_t, CorvaneAnalyze::kMaxCrossEntries> first_;
  std::array<int16_t, CorvaneAnalyze::kMaxEqualEntries> next_;
};

// BloodQuantity, appended.
void AppendBloodQuantity(std::string& out, const CrossEntry& e);
void AppendBloodQuantity(PageText& out, const CrossEntry& e);

// The options that change how the pedigree table looks (the layout, an unknown one counting
// as layout 0, the style sheet and NOWRAP) as a number below kTableStyles, and back.
constexpr size_t kTableStyles = 12;
size_t TableStyleOf(const RunOptions& options);
RunOptions OptionsOfTableStyle(size_t style);

// Where the texts that open a cell lie in a padded store: the whole cell for a position
// without a horse, and the text before the name for the others.
struct CellOpening {
  uint32_t Offset = 0;
  uint16_t EmptySize = 0;  // the empty cell, from Offset on
  uint16_t OpenSize = 0;   // the text before the name, after the empty cell
};

// The texts around a cell's name, for every kind of cell under one set of options. They
// depend only on the cell's generation, its mark and the options: a thread composes them once
// per table style it meets, not once per page.
class CellFrames {
 public:
  struct Frame {
    std::string_view Empty;       // the whole cell of a position without a horse
    std::string_view BeforeName;  // the opening tag and the tags that open the content
    std::string_view AfterName;   // the tags that close the content and the cell
  };
  static constexpr int kMarkKinds = 4;

  CellFrames(const CellFrames&) = delete;
  CellFrames& operator=(const CellFrames&) = delete;
  // The frames of `options`, kept for the thread's life.
  static const CellFrames& For(const RunOptions& options);
  static int MarkKind(int32_t mark) {
    // Marks outside 0 to 3 never occur, but they are kept apart from both ends, as the cell
    // of a ninth-generation dam tells them apart.
    if (mark < MarkCross) return 0;
    if (mark == MarkCross) return 1;
    if (mark == MarkRepeat) return 2;
    return 3;
  }
  // The frame of the cells of generation g (1 to 9) with a mark of `markKind`.
  const Frame& Of(int g, bool ninthGenerationDam, int markKind) const {
    return frames_[Index(g, ninthGenerationDam, markKind)];
  }
  // The same frames' openings, by mark kind, in Texts().
  const CellOpening* Openings(int g, bool ninthGenerationDam) const {
    return &openings_[Index(g, ninthGenerationDam, 0)];
  }
  const char* Texts() const { return texts_.View({}).data(); }
  // The closing texts, padded.
  std::string_view AfterName(int g, bool ninthGenerationDam, int markKind) const {
    return frames_[Index(g, ninthGenerationDam, markKind)].AfterName;
  }
  // The room a cell needs beyond its opening and its name's text, padding included.
  size_t MostClosingBytes() const { return mostClosingBytes_; }
  // "　", written between a marked horse's name and its cross number; padded.
  std::string_view NumberSpace() const { return numberSpace_; }
  // "[n]", or "[n']" for a repeat, for cross numbers 1 to 256; padded.
  std::string_view CrossNumber(int n, bool repeat) const {
    return texts_.View(crossNumbers_[static_cast<size_t>(n) * 2 + (repeat ? 1 : 0)]);
  }

 private:
  explicit CellFrames(const RunOptions& options);
  struct FrameTexts {
    std::string Empty;
    std::string BeforeName;
    std::string AfterName;
  };
  static FrameTexts Compose(const RunOptions& options, int g, int markKind,
                            bool ninthGenerationDam);
  static size_t Index(int g, bool ninthGenerationDam, int markKind) {
    return static_cast<size_t>((g * 2 + (ninthGenerationDam ? 1 : 0)) * kMarkKinds + markKind);
  }

  // By generation 0 to 9, whether the cell is a ninth-generation dam's, and mark kind.
  static constexpr size_t kFrames = (kLastGeneration + 1) * 2 * kMarkKinds;
  std::array<Frame, kFrames> frames_{};
  std::array<CellOpening, kFrames> openings_{};
  std::array<PaddedTexts::Place, (CorvaneAnalyze::kMaxCrossEntries + 1) * 2> crossNumbers_{};
  std::string_view numberSpace_;
  size_t mostClosingBytes_ = 0;
  PaddedTexts texts_;
};

// The HTML of a name as the cells show it: its head (normalised and escaped, up to the "("),
// then "<BR>" and the escaped rest, which only the laid-out generations show. Kept by the
// names' pool numbers for the life of a thread: an ancestor stands in many cells of a pedigree,
// and the pedigrees of a run share most of their ancestors, so a name is composed once per run,
// not once per cell. The store holds about as much text as the pool of names itself.
class CellNameTexts {
 public:
  struct Text {
    const char* Data;
    uint32_t HeadSize;  // the head alone
    uint32_t Size;      // the head, "<BR>" and the rest
    std::string_view Head() const { return {Data, HeadSize}; }
    std::string_view Whole() const { return {Data, Size}; }
    std::string_view Rest() const { return {Data + HeadSize, Size - HeadSize}; }
  };
  static CellNameTexts& OfThread();
  // Valid until the next call; padded.
  Text Of(const PooledName& name) {
    uint32_t id = name.Id();
    if (id < spans_.size() && spans_[id].Size != 0) {
      const Span& span = spans_[id];
      return {text_.View().data() + span.Offset, span.HeadSize, span.Size};
    }
    return Render(name);
  }

 private:
  struct Span {
    uint32_t Offset = 0;
    uint32_t HeadSize = 0;
    uint32_t Size = 0;  // 0: not composed yet; a composed text holds at least "<BR>"
  };
  Text Render(const PooledName& name);

  std::vector<Span> spans_;
  PageText text_{64 * 1024};
};

// Where a cell of the pedigree table stands and how it is drawn, worked out once per layout.
struct CellPlace {
  uint16_t Slot;  // FlatIndex of the position
  uint8_t Generation;
  bool NinthGenerationDam;
};

// Appends the HTML of FormatPedigreeCell(g, k) to one page, for the cells of that page.
class PedigreeCellWriter {
 public:
  PedigreeCellWriter(PageText& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                     const CellFrames& frames);
  void Append(int g, int k);
  // The cell at `place`, opened by the one of `openings` (by mark kind, in the padded store
  // `texts`) that its mark asks for. The pedigree table's openings hold the fixed text before
  // the cell as well. Kept inline in the table's loop: a call would cost a fifth of a cell.
  [[gnu::always_inline]] void Append(CellPlace place, const char* texts,
                                     const CellOpening* openings) {
    const PedigreeSlot& s = slots_[place.Slot];
    const int markKind = CellFrames::MarkKind(s.Mark);
    const CellOpening& opening = openings[markKind];
    const char* openingText = texts + opening.Offset;
    if (s.Name.empty()) {
      char* to = out_.RoomFor(opening.EmptySize + PageText::kPadding);
      out_.WrittenUpTo(PageText::CopyPadded(to, {openingText, opening.EmptySize}));
      return;
    }
    const CellNameTexts::Text name = names_.Of(s.Name);
    char* to = out_.RoomFor(opening.OpenSize + name.Size + frames_.MostClosingBytes());
    to = PageText::CopyPadded(to, {openingText + opening.EmptySize, opening.OpenSize});
    const bool laidOut = place.Generation <= kLastLaidOutGeneration;
    if (s.Mark == MarkCross || s.Mark == MarkRepeat) {
      // A ninth-generation dam's name is left out, and so is the space before its number.
      if (!place.NinthGenerationDam) {
        to = PageText::CopyPadded(to, name.Head());
        to = PageText::CopyPadded(to, frames_.NumberSpace());
      }
      if (ShowsCrossNumber(s.Mark, numbers_[place.Slot])) {
        to = PageText::CopyPadded(to,
                                  frames_.CrossNumber(numbers_[place.Slot], s.Mark == MarkRepeat));
      }
      if (laidOut) to = PageText::CopyPadded(to, name.Rest());
    } else if (laidOut) {
      to = PageText::CopyPadded(to, name.Whole());
    } else if (!place.NinthGenerationDam) {
      to = PageText::CopyPadded(to, name.Head());
    }
    to = PageText::CopyPadded(
        to, frames_.AfterName(place.Generation, place.NinthGenerationDam, markKind));
    out_.WrittenUpTo(to);
  }
  // Generations 7 to 9 have a fixed one-row cell that shows only the name's head.
  static constexpr int kLastLaidOutGeneration = 6;

 private:
  // "[n]" stands after a crossing horse, "[n']" after a repeat of one; a repeat of a horse
  // that forms no cross has no number, nor has a horse without a cross number.
  bool ShowsCrossNumber(int32_t mark, int n) const {
    if (n <= 0) return false;
    return mark == MarkCross || (a_.CrossList[static_cast<size_t>(n) - 1].Flags & kFlagCross) != 0;
  }

  PageText& out_;
  const CorvaneAnalyze& a_;
  const PedigreeSlot* slots_;  // by FlatIndex
  const SlotCrossNumbers& numbers_;
  const CellFrames& frames_;
  CellNameTexts& names_;
};

// One cell alone, as FormatPedigreeCell gives it.
void AppendPedigreeCell(PageText& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                        int g, int k);

// A head template's text before and after the place of the title, as FormatHead fills it in.
struct HeadAroundTitle {
  std::string BeforeTitle;
  std::string AfterTitle;
  bool HasTitle = false;  // a template without "%s" shows no title
};
HeadAroundTitle SplitHeadTemplate(std::string_view headTemplate);

// AnalysisTable, appended.
void AppendAnalysisTable(std::string& out, const CorvaneAnalyze& a, int weak, int defect,
                         PageKind page);
