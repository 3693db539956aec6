// The machinery behind the writers of report_writer.h, not an interface: what a worker keeps
// from page to page so that a page is composed quickly (PageCaches: the texts around the
// pedigree cells of each table style, the HTML of every name met, the table's plan, the
// heads), the appender that copies a cell's pieces into a page, and the one writer of a
// pedigree cell's HTML.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/notebook_marks.h"
#include "report/page_rules.h"

// The options that change how the pedigree table looks (the layout, an unknown one counting
// as layout 0, the style sheet and NOWRAP) as a number below kTableStyles.
constexpr size_t kTableStyles = 12;
size_t TableStyleOf(const RunOptions& options);

// Generations 7 to 9 have a fixed one-row cell that shows only the name's head.
constexpr int kLastLaidOutGeneration = 6;

struct CellOpenings;

// Every text a pedigree cell is made of lies in storage that may be read kPieceSlack bytes
// beyond the text's end, and the appender's room for a cell has as many bytes to spare: a
// piece is then copied in blocks of kPieceSlack bytes, the last running over its end, with no
// choice by its length (PieceAppender::CopyPadded). The bytes beyond a piece's end are written
// over by the next piece, or lie beyond the page.
constexpr size_t kPieceSlack = 32;

// Texts one after the other in one string, with kPieceSlack zeros after the last, as
// PieceAppender::CopyPadded takes them.
class PaddedTexts {
 public:
  // The views of `texts`, in their order; valid as long as this object, and until the next
  // call of Keep.
  std::vector<std::string_view> Keep(const std::vector<std::string>& texts);

 private:
  std::string text_;
};

// The texts around a cell's name, for every kind of cell under one table style. They depend
// only on the cell's generation, its mark and the style, so they are composed once per style.
class CellFrames {
 public:
  struct Frame {
    std::string_view Empty;       // the whole cell of a position without a horse
    std::string_view BeforeName;  // the opening tag and the tags that open the content
    std::string_view AfterName;   // the tags that close the content and the cell
  };
  static constexpr int kMarkKinds = 4;

  explicit CellFrames(const RunOptions& options);
  CellFrames(const CellFrames&) = delete;
  CellFrames& operator=(const CellFrames&) = delete;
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
    return frames_[PlaceOf(g, ninthGenerationDam, markKind)];
  }
  // The openings of the cells of generation g with nothing in front of them.
  CellOpenings OpeningsOf(int g, bool ninthGenerationDam) const;
  // What a marked horse's cell shows between the head of its name and the rest: "　" and
  // "[n]", or "[n']" for a repeat, for cross numbers 1 to 256; the space alone for number 0.
  // A ninth-generation dam's cell shows no name and no space: the number alone, or nothing.
  // The texts lie in padded storage.
  std::string_view MarkedNumber(int n, bool repeat, bool ninthGenerationDam) const {
    return numbers_[NumberPlace(n, repeat, ninthGenerationDam)];
  }

 private:
  static size_t NumberPlace(int n, bool repeat, bool ninthGenerationDam) {
    return (static_cast<size_t>(n) * 2 + (repeat ? 1 : 0)) * 2 + (ninthGenerationDam ? 1 : 0);
  }

  // By generation 0 to 9, whether the cell is a ninth-generation dam's, and mark kind.
  static constexpr size_t kFrames = (kLastGeneration + 1) * 2 * kMarkKinds;
  static size_t PlaceOf(int g, bool ninthGenerationDam, int markKind) {
    return (static_cast<size_t>(g) * 2 + (ninthGenerationDam ? 1 : 0)) * kMarkKinds +
           static_cast<size_t>(markKind);
  }
  std::array<Frame, kFrames> frames_{};
  std::array<std::string_view, (CorvaneAnalyze::kMaxCrossEntries + 1) * 4> numbers_{};
  PaddedTexts texts_;
};

// The HTML of a name as the cells show it: its head (normalised and escaped, up to the "("),
// then "<BR>" and the escaped rest, which only the laid-out generations show. Kept by the
// names' pool numbers: an ancestor stands in many cells of a pedigree, and the pedigrees of a
// run share most of their ancestors, so a name is composed once per worker, not once per cell.
// The names are of one pool, the run's.
class CellNameTexts {
 public:
  // The text lies in padded storage (kPieceSlack).
  struct Text {
    const char* Data;
    uint32_t HeadSize;  // the head alone
    uint32_t Size;      // the head, "<BR>" and the rest
    std::string_view Head() const { return {Data, HeadSize}; }
    std::string_view Whole() const { return {Data, Size}; }
    std::string_view Rest() const { return {Data + HeadSize, Size - HeadSize}; }
  };
  // Valid until the next call.
  Text Of(const PooledName& name) {
    uint32_t id = name.Id();
    if (id < spans_.size() && spans_[id].Size != 0) {
      const Span& span = spans_[id];
      return {text_.data() + span.Offset, span.HeadSize, span.Size};
    }
    return Compose(name);
  }
  void Clear() {
    spans_.clear();
    text_.clear();
  }

 private:
  struct Span {
    size_t Offset = 0;  // a size of its own makes a span 16 bytes, found by a shift
    uint32_t HeadSize = 0;
    uint32_t Size = 0;  // 0: not composed yet; a composed text holds at least "<BR>"
  };
  Text Compose(const PooledName& name);

  std::vector<Span> spans_;
  std::string text_;  // the texts one after the other, then kPieceSlack zeros
};

// The script page's text of a name (AppendScriptName: normalised and escaped for a string
// literal, an LF written as CR LF as the page's file has it), kept by the names' pool numbers as
// CellNameTexts keeps the cells' texts: the name arrays of a page hold a thousand names, most of
// them met on earlier pages.
class ScriptNameTexts {
 public:
  // Valid until the next call.
  std::string_view Of(const PooledName& name) {
    uint32_t id = name.Id();
    if (id < spans_.size() && spans_[id].Known) {
      const Span& span = spans_[id];
      return {text_.data() + span.Offset, span.Size};
    }
    return Compose(name);
  }

 private:
  struct Span {
    size_t Offset = 0;
    uint32_t Size = 0;
    bool Known = false;  // the empty name's text is empty
  };
  std::string_view Compose(const PooledName& name);

  std::vector<Span> spans_;
  std::string text_;
};

struct TablePlan;

// What a worker keeps from page to page. Everything here is derived from the options and the
// names alone, so a page is the same whichever worker composes it.
struct PageCaches {
  PageCaches();
  ~PageCaches();

  const CellFrames& FramesFor(const RunOptions& options);
  const TablePlan& PlanFor(const RunOptions& options);
  // The head template of the static page (`styled`: with the style sheet) around its title.
  const HeadAroundTitle& StaticHead(bool styled);
  // The script page's renderer, the drawing of a notebook's marks in it when `marks`, with
  // the CR LF of the page's file.
  const std::string& ScriptBody(bool marks);

  CellNameTexts Names;
  ScriptNameTexts ScriptNames;
  NotebookMarks Notes;                   // of the run's notebook, or none
  PooledNameMap<int32_t> CrossNumberOf;  // scratch of CrossNumbersOfSlots
  PooledNameMap<int32_t> FirstMarkedAt;  // scratch of the script page's index table
  std::string LfPiece;  // a piece composed with bare LF, before it goes into a page with CR LF
  // The figures of the page's horse, worked out in working storage kept for the next page.
  FigureWorkspace FigureWork;
  PedigreeFigures Figures;
  // `given`, or the figures of `a` worked out into Figures.
  const PedigreeFigures& FiguresOf(const CorvaneAnalyze& a, const PedigreeFigures* given);

 private:
  std::array<std::unique_ptr<CellFrames>, kTableStyles> frames_;
  std::array<std::unique_ptr<TablePlan>, kTableStyles> plans_;
  std::array<std::optional<HeadAroundTitle>, 2> heads_;
  std::array<std::optional<std::string>, 2> scriptBodies_;
};

// Where a cell of the pedigree table stands and how it is drawn.
struct CellPlace {
  uint16_t Slot;  // FlatIndex of the position
  uint8_t Generation;
  bool NinthGenerationDam;
};
CellPlace CellPlaceOf(int g, int k);

// Appends short pieces to a page through a pointer. std::string's append checks the room and
// updates the string for every piece, and a pedigree table is some five thousand pieces; here
// the room for a group of pieces (a cell) is made once (RoomFor), the pieces are copied to it
// one after the other (Copy), and the end of the last is handed back (WrittenUpTo). The room
// is a buffer of its own, appended to the page whenever it is full and when the appender is
// destroyed: growing the page's string directly would fill it with zeros first.
class PieceAppender {
 public:
  explicit PieceAppender(std::string& out) : out_(out) {}
  ~PieceAppender() { Flush(); }
  PieceAppender(const PieceAppender&) = delete;
  PieceAppender& operator=(const PieceAppender&) = delete;

  // Where the next `size` bytes go; valid until the next call of RoomFor.
  char* RoomFor(size_t size) {
    if (capacity_ - used_ < size) MakeRoom(size);
    return room_ + used_;
  }
  // The same with kPieceSlack bytes more, for pieces copied by CopyPadded.
  char* RoomForPadded(size_t size) { return RoomFor(size + kPieceSlack); }
  // Room that a loop of many groups writes through a cursor of its own, which stays in a
  // register: the next byte and the room's end. The appender takes nothing else until the
  // cursor is handed back (Close).
  struct Room {
    char* To;
    char* End;
    bool Holds(size_t size) const { return static_cast<size_t>(End - To) >= size; }
  };
  Room Open(size_t size) {
    char* to = RoomFor(size);
    return {to, room_ + capacity_};
  }
  // The pieces written through `room` so far, and room for `size` bytes more.
  Room MoreRoom(const Room& room, size_t size) {
    WrittenUpTo(room.To);
    return Open(size);
  }
  void Close(const Room& room) { WrittenUpTo(room.To); }
  void WrittenUpTo(const char* end) { used_ = static_cast<size_t>(end - room_); }
  // Copies `piece`, which lies in padded storage, to room made by RoomForPadded, and returns
  // its end: in blocks of kPieceSlack bytes, the last of which may run over the piece's end.
  static char* CopyPadded(char* to, std::string_view piece) {
    const char* from = piece.data();
    const size_t n = piece.size();
    std::memcpy(to, from, kPieceSlack);
    // The texts between the cells of the laid-out generations run to a second block.
    if (n > kPieceSlack) {
      std::memcpy(to + kPieceSlack, from + kPieceSlack, kPieceSlack);
      if (n > 2 * kPieceSlack) [[unlikely]] {
        CopyPaddedRest(to, from, n);
      }
    }
    return to + n;
  }
  // Copies `piece` to `to` and returns its end. Nearly every piece of a page is shorter than
  // 64 bytes: such a piece is copied as two blocks of a fixed size that overlap in its middle,
  // a few moves in place of the library's call and its choice of a way to copy.
  static char* Copy(char* to, std::string_view piece) {
    const char* from = piece.data();
    const size_t n = piece.size();
    if (n <= 16) {
      if (n >= 8) {
        CopyAsTwo<8>(to, from, n);
      } else if (n >= 4) {
        CopyAsTwo<4>(to, from, n);
      } else if (n > 0) {  // the data of an empty piece may be null
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
      }
    } else if (n <= 32) {
      CopyAsTwo<16>(to, from, n);
    } else if (n <= 64) {
      CopyAsTwo<32>(to, from, n);
    } else {
      std::memcpy(to, from, n);
    }
    return to + n;
  }
  void Append(std::string_view piece) { WrittenUpTo(Copy(RoomFor(piece.size()), piece)); }
  void Append(char c) {
    char* to = RoomFor(1);
    *to = c;
    WrittenUpTo(to + 1);
  }
  // The page with every piece so far, for a piece made by a function that appends to a string.
  std::string& Text() {
    Flush();
    used_ = 0;
    return out_;
  }
  // The size of the page with the pieces not yet in it.
  size_t Size() const { return out_.size() + used_; }

 private:
  // Below the size from which the library copies a block byte by byte in one instruction.
  static constexpr size_t kBufferSize = 2048;
  void MakeRoom(size_t size);
  // The first and the last kBlock bytes of `n`, kBlock <= n <= 2 * kBlock.
  template <size_t kBlock>
  static void CopyAsTwo(char* to, const char* from, size_t n) {
    std::memcpy(to, from, kBlock);
    std::memcpy(to + n - kBlock, from + n - kBlock, kBlock);
  }
  void Flush() { out_.append(room_, used_); }
  // The blocks of CopyPadded after the second.
  static void CopyPaddedRest(char* to, const char* from, size_t n);

  std::string& out_;
  std::array<char, kBufferSize> buffer_;
  std::unique_ptr<char[]> large_;  // the room of a group larger than the buffer
  char* room_ = buffer_.data();
  size_t capacity_ = kBufferSize;
  size_t used_ = 0;
};

// AppendScriptName of page_rules.h, for a text composed through an appender.
void AppendScriptName(PieceAppender& out, std::string_view name);
// `text`, with bare LF line ends, with CR LF: a line at a time, each line's room made once.
void AppendWithCrLf(PieceAppender& out, std::string_view text);
// The LFs of `out` from byte `from` on as CR LF: for a name appended where the text already has
// the CR LF of its file (a register's names are not read from lines and may hold one).
void CrLfFrom(std::string& out, size_t from);
// AppendHtmlName of page_rules.h through an appender.
void AppendHtmlName(PieceAppender& out, std::string_view name, LineEnds ends);

// The decimal digits of `n` at `to`, at most kLongestShortNumber bytes; returns their end.
// Generations and cross numbers are written by the hundred a page, and lie below 1000.
constexpr size_t kLongestShortNumber = sizeof "-2147483648" - 1;
inline char* WriteShortNumber(char* to, int n) {
  if (static_cast<unsigned>(n) >= 1000) [[unlikely]] {
    return std::to_chars(to, to + kLongestShortNumber, n).ptr;
  }
  if (n < 10) {
    *to = static_cast<char>('0' + n);
    return to + 1;
  }
  if (n < 100) {
    to[0] = static_cast<char>('0' + n / 10);
    to[1] = static_cast<char>('0' + n % 10);
    return to + 2;
  }
  to[0] = static_cast<char>('0' + n / 100);
  to[1] = static_cast<char>('0' + n / 10 % 10);
  to[2] = static_cast<char>('0' + n % 10);
  return to + 3;
}

// The decimal digits of `n`.
inline void AppendNumber(PieceAppender& out, int64_t n) {
  constexpr size_t kLongest = sizeof "-9223372036854775808" - 1;
  char* to = out.RoomFor(kLongest);
  out.WrittenUpTo(std::to_chars(to, to + kLongest, n).ptr);
}

// What a cell starts with, by mark kind: the text a table puts before the cell followed by the
// opening of the cell with a name (CellFrames::Frame::BeforeName), composed once per table
// style and copied as one; and the frames of the cell.
struct CellOpenings {
  std::array<std::string_view, CellFrames::kMarkKinds> Texts;
  const CellFrames::Frame* Frames;  // CellFrames::Of(g, ninthGenerationDam, 0) and the next three
};

// Appends the HTML of pedigree cells to one page.
class PedigreeCellWriter {
 public:
  using Room = PieceAppender::Room;
  // With `notes`, a horse the notebook marks shows its mark before its name.
  PedigreeCellWriter(PieceAppender& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                     const CellFrames& frames, CellNameTexts& names,
                     NotebookMarks* notes = nullptr);
  // The cell at `place` after the text in front of it, which `openings` begin with (a cell
  // with nothing in front of it has CellFrames::OpeningsOf), through `room` of the writer's
  // appender. Defined here, as the pedigree table appends a thousand cells a page: their
  // loop may take it in whole, with the writer and the room in registers.
  void Append(Room& room, CellPlace place, const CellOpenings& openings);

 private:
  // "[n]" stands after a crossing horse, "[n']" after a repeat of one; a repeat of a horse
  // that forms no cross has no number, nor has a horse without a cross number.
  bool FormsCross(int n) const {
    return (a_->CrossList[static_cast<size_t>(n) - 1].Flags & kFlagCross) != 0;
  }
  char* RoomFor(Room& room, size_t size) {
    if (!room.Holds(size + kPieceSlack)) room = out_->MoreRoom(room, size + kPieceSlack);
    return room.To;
  }

  // Pointers, not references: the writer is copied into registers as a whole.
  PieceAppender* out_;
  const CorvaneAnalyze* a_;
  const PedigreeSlot* slots_;  // by FlatIndex
  const int32_t* marks_;       // by FlatIndex
  const int16_t* numbers_;     // by FlatIndex
  const CellFrames* frames_;
  CellNameTexts* names_;
  NotebookMarks* notes_;
};

[[gnu::always_inline]] inline void PedigreeCellWriter::Append(Room& room, CellPlace place,
                                                              const CellOpenings& openings) {
  using Piece = PieceAppender;
  const PedigreeSlot& s = slots_[place.Slot];
  const int32_t mark = marks_[place.Slot];
  const int markKind = CellFrames::MarkKind(mark);
  const CellFrames::Frame& frame = openings.Frames[markKind];
  const std::string_view opening = openings.Texts[static_cast<size_t>(markKind)];
  if (s.Name.empty()) {
    // The openings hold the text before the cell, then the frame's BeforeName.
    const std::string_view before = opening.substr(0, opening.size() - frame.BeforeName.size());
    char* to = RoomFor(room, before.size() + frame.Empty.size());
    room.To = Piece::CopyPadded(Piece::CopyPadded(to, before), frame.Empty);
    return;
  }
  const std::string_view afterName = frame.AfterName;
  if (place.NinthGenerationDam && markKind != 1 && markKind != 2) {
    // A quarter of the cells: a ninth-generation dam that is not marked shows neither its name
    // nor a note mark, only what its frame holds.
    char* to = RoomFor(room, opening.size() + afterName.size());
    room.To = Piece::CopyPadded(Piece::CopyPadded(to, opening), afterName);
    return;
  }
  // The pieces are all looked up before the first is copied: a copy may write anywhere, for
  // all the compiler knows, and each piece would be read again after it.
  const CellNameTexts::Text name = names_->Of(s.Name);
  const bool laidOut = place.Generation <= kLastLaidOutGeneration;
  // The mark stands before the name; a ninth-generation dam's cell shows no name.
  const std::string_view noteMark = notes_ != nullptr && !place.NinthGenerationDam
                                        ? notes_->HtmlMarkOf(s.Name)
                                        : std::string_view();
  if (markKind != 1 && markKind != 2) {
    // The whole name, its head past the laid-out generations, nothing for a
    // ninth-generation dam: the choices are of lengths.
    const size_t shown = laidOut ? name.Size : place.NinthGenerationDam ? 0 : name.HeadSize;
    char* to = RoomFor(room, opening.size() + noteMark.size() + shown + afterName.size());
    to = Piece::CopyPadded(to, opening);
    if (!noteMark.empty()) to = Piece::Copy(to, noteMark);
    to = Piece::CopyPadded(to, {name.Data, shown});
    room.To = Piece::CopyPadded(to, afterName);
    return;
  }
  // A marked horse's number stands between the head of its name and the rest, from its
  // "<BR>" on, which only the laid-out generations show; a ninth-generation dam's cell shows
  // the number alone.
  const bool repeat = markKind == 2;
  int n = numbers_[place.Slot];
  if (repeat && n > 0 && !FormsCross(n)) n = 0;
  const std::string_view number = frames_->MarkedNumber(n, repeat, place.NinthGenerationDam);
  const size_t headSize = place.NinthGenerationDam ? 0 : name.HeadSize;
  const size_t restSize = laidOut ? name.Size - name.HeadSize : 0;
  char* to = RoomFor(room, opening.size() + noteMark.size() + headSize + number.size() + restSize +
                               afterName.size());
  to = Piece::CopyPadded(to, opening);
  if (!noteMark.empty()) to = Piece::Copy(to, noteMark);
  to = Piece::CopyPadded(to, {name.Data, headSize});
  to = Piece::CopyPadded(to, number);
  to = Piece::CopyPadded(to, {name.Data + name.HeadSize, restSize});
  room.To = Piece::CopyPadded(to, afterName);
}
