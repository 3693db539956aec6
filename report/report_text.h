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
  char digits[24];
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

// Appends the HTML of FormatPedigreeCell(g, k) to one page, for the cells of that page. The
// texts around a cell's name depend only on its generation, its mark and the page's options:
// they are composed once per page and kind of cell, not for each of the thousand cells.
class PedigreeCellWriter {
 public:
  PedigreeCellWriter(PageText& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers);
  void Append(int g, int k);

 private:
  struct Frame {
    std::string Empty;       // the whole cell of a position without a horse
    std::string BeforeName;  // the opening tag and the tags that open the content
    std::string AfterName;   // the tags that close the content and the cell
    bool Built = false;
  };
  static constexpr int kMarkKinds = 4;
  static int MarkKind(int32_t mark);
  const Frame& FrameOf(int g, int markKind, bool ninthGenerationDam);
  void ComposeFrame(Frame& frame, int g, int markKind, bool ninthGenerationDam) const;
  void AppendNameHead(const PooledName& name);
  void AppendCrossNumber(int32_t mark, bool afterName, int n);

  PageText& out_;
  const CorvaneAnalyze& a_;
  const SlotCrossNumbers& numbers_;
  const RunOptions& options_;
  // By generation 0 to 9, mark kind and whether the cell is a ninth-generation dam's.
  std::array<Frame, (kLastGeneration + 1) * kMarkKinds * 2> frames_;
};

// One cell alone, as FormatPedigreeCell gives it.
void AppendPedigreeCell(PageText& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                        int g, int k);

// AnalysisTable, appended.
void AppendAnalysisTable(std::string& out, const CorvaneAnalyze& a, int weak, int defect,
                         PageKind page);
