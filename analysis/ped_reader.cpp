// LoadPedFile and LoadPedText: a PED file into the pedigree slots (ped_reader.h).
#include "analysis/ped_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_check.h"
#include "analysis/ped_line.h"
#include "analysis/pedigree_names.h"
#include "analysis/pooled_name.h"
#include "platform/line_reader.h"

namespace {

// An entry line taken apart, with its names in the pool; a placeholder is no name to store.
struct ParsedEntry {
  int generation = 0;
  bool storesName = false;
  bool hasSecond = false;
  bool storesSecond = false;
  PooledName name;
  PooledName second;
  uint32_t nameNumber = 0;  // name.Id(), taken while the name's entry is at hand
  uint32_t secondNumber = 0;
};

ParsedEntry ParseEntry(std::string_view line, NamePool& names) {
  PedEntryLine entry = ParsePedEntryLine(line);
  ParsedEntry parsed;
  parsed.generation = entry.Generation;
  parsed.storesName = !IsPlaceholderName(entry.Name);
  if (parsed.storesName) {
    parsed.name = names.Intern(entry.Name);
    parsed.nameNumber = parsed.name.Id();
  }
  if (entry.Second) {
    parsed.hasSecond = true;
    parsed.storesSecond = !IsPlaceholderName(*entry.Second);
    if (parsed.storesSecond) {
      parsed.second = names.Intern(*entry.Second);
      parsed.secondNumber = parsed.second.Id();
    }
  }
  return parsed;
}

}  // namespace

// A line a reader took apart: its entry, and what the check makes of it.
struct KnownLine {
  ParsedEntry entry;
  PedPieceLook look;
  bool plain = false;  // PedLineCheck::IsPlain of its bytes
  // Plain and not bad, as nearly every line is: one more entry line is all the check learns.
  bool usual = false;
};

// The lines a reader took apart last, by their bytes as the file has them, line end included:
// an ancestor's line, indentation and second entry included, recurs wherever the ancestor
// stands at the same depth. Only whole lines of up to kLongest bytes are kept, which the line
// reader delivers in one piece. The names it holds are of its reader's pool.
//
// Each line has two places to be in; a new line takes the one that was filled first. A run of
// a thousand generated pedigrees meets some twelve thousand distinct lines: with this many
// places one line in fifty is taken apart, against one in seven with half as many places and
// a line to a place.
class EntryLineMemo {
 public:
  static constexpr size_t kLongest = 88;
  static constexpr uint8_t kNoLine = 0xFF;  // no line has this size: kLongest is below it

  // A place of the memo and the line it holds. What the loop over the lines met again after
  // the line before reads of a place comes first, before the line's bytes.
  struct Line {
    uint8_t size = kNoLine;
    // A usual line with one entry, as nearly every line is: counted, and its number put in
    // the next place of its generation.
    bool single = false;
    uint8_t generation = 0;
    uint32_t number = 0;
    // The place of the line that followed this one where it was met last: in a pedigree an
    // ancestor's line is followed by its sire's, wherever the ancestor stands at that depth.
    Line* next = nullptr;
    std::array<char, kLongest> text;
    KnownLine known;
  };

  // The line kept for `bytes`, or null.
  Line* Find(std::string_view bytes) {
    Set& set = sets_[SetOf(bytes)];
    for (Line& place : set.places) {
      if (place.size == bytes.size() &&
          std::memcmp(place.text.data(), bytes.data(), bytes.size()) == 0)
        return &place;
    }
    return nullptr;
  }
  // Keeps `known` for `bytes`, of at most kLongest bytes, in place of the line of its set that
  // was kept first.
  Line* Keep(std::string_view bytes, const KnownLine& known) {
    Set& set = sets_[SetOf(bytes)];
    Line& place = set.places[set.older];
    set.older ^= 1;
    place.known = known;
    place.size = static_cast<uint8_t>(bytes.size());
    std::memcpy(place.text.data(), bytes.data(), bytes.size());
    place.next = nullptr;
    place.single = known.usual && !known.entry.hasSecond;
    place.generation = static_cast<uint8_t>(known.entry.generation);
    place.number = known.entry.nameNumber;
    return &place;
  }
  // The line that followed `line` where it was met last, if `rest` begins with it: its bytes
  // end with the only LF among them, so that they are the whole next line of `rest`. The place
  // may hold another line since: what counts is the bytes it holds. `rest` holds `restSize`
  // bytes.
  static Line* Follower(const Line& line, const char* rest, size_t restSize) {
    Line* next = line.next;
    if (next == nullptr || next->size > restSize) return nullptr;
    return std::memcmp(next->text.data(), rest, next->size) == 0 ? next : nullptr;
  }

 private:
  static constexpr size_t kSets = 8192;  // a power of two

  struct Set {
    std::array<Line, 2> places;
    uint8_t older = 0;  // the place to fill next
  };

  static size_t SetOf(std::string_view line) {
    return static_cast<size_t>(HashOfEnd(line) >> 40) & (kSets - 1);
  }

  // From the line's length and its last sixteen bytes: the name that ends it (with its
  // annotation), where the first bytes of a deep line are its indentation alone. Not the
  // names' hash (platform/name_hash.h), which reads every byte: every entry line of every
  // file is hashed here, and hashing all of a line's bytes took a twentieth of a run's
  // instructions more. Two lines that share their ends and length only share a set of the
  // memo, which may cost a parse.
  static uint64_t HashOfEnd(std::string_view text) {
    uint64_t first = 0;
    uint64_t last = 0;
    const size_t size = text.size();
    if (size >= 16) {
      std::memcpy(&first, text.data() + size - 16, 8);
      std::memcpy(&last, text.data() + size - 8, 8);
    } else if (size >= 8) {
      std::memcpy(&first, text.data(), 8);
      std::memcpy(&last, text.data() + size - 8, 8);
    } else if (size > 0) {
      std::memcpy(&first, text.data(), size);
    }
    return ((first * 0x9E3779B97F4A7C15ull) ^ last ^ size) * 0xC2B2AE3D27D4EB4Full;
  }

  std::vector<Set> sets_ = std::vector<Set>(kSets);
};

PedReader::PedReader(NamePool& names) : names_(&names), memo_(std::make_unique<EntryLineMemo>()) {}

PedReader::~PedReader() = default;

bool PedReader::NamedAny() const {
  return std::any_of(numbers_.begin(), numbers_.end(), [](uint32_t n) { return n != 0; });
}

std::unique_ptr<PedigreeNames> PedReader::NamesRead(PedigreeStore& store) const {
  return std::make_unique<PedigreeNames>(store, numbers_);
}

// Of the reader's own: it places the entries and notes their numbers, and with kFillsSlots
// their names into the slots too. A batch reads its files for the numbers alone: its filler
// asks nothing about slots, line after line.
template <bool kFills>
class PedigreeFiller {
 public:
  static constexpr bool kFillsSlots = kFills;

  PedigreeFiller(PedigreeSlots* slots, PedReader& reader)
      : slots_(kFillsSlots ? (*slots)[0].data() : nullptr), numbers_(reader.numbers_) {
    numbers_.fill(0);
    for (int g = 0; g < kGenerations; ++g) {
      next_[g] = FlatIndex({g, 0});
      ends_[g] = FlatIndex({g + 1, 0});
    }
  }

  void Place(const ParsedEntry& entry) {
    Place(entry.generation, entry.storesName, entry.name, entry.nameNumber);
    if (entry.hasSecond) {
      Place(kLastGeneration, entry.storesSecond, entry.second, entry.secondNumber);
    }
  }

  // The number of an entry of `generation`, where no slots are filled.
  void PlaceNumber(int generation, uint32_t number) {
    static_assert(!kFillsSlots, "a filler of slots places names");
    Place(generation, false, PooledName(), number);
  }

  // A shallow file lists its last generation as second entries of its deepest lines. They
  // were counted into generation 9; they belong to the first generation that had no line.
  void MoveSecondColumn() {
    int target = 0;
    while (target < kLastGeneration && Counter(target) > 0) ++target;
    if (target >= kLastGeneration) return;
    int moved = std::min(Counter(kLastGeneration), PositionsIn(target));
    for (int k = 0; k < moved; ++k) {
      const int from = FlatIndex({kLastGeneration, k});
      const int to = FlatIndex({target, k});
      if constexpr (kFillsSlots) {
        slots_[to].Name = slots_[from].Name;
        slots_[from].Name.clear();
      }
      numbers_[to] = numbers_[from];
      numbers_[from] = 0;
    }
  }

 private:
  int Counter(int generation) const {
    return static_cast<int>(next_[generation]) - FlatIndex({generation, 0});
  }

  // Entries beyond a generation's positions are dropped. The next place stops at the end of
  // the generation, so that no number of lines can make it overflow. A placeholder leaves
  // its slot as it was; its number is the 0 every place starts with.
  void Place(int generation, bool stores, const PooledName& name, uint32_t number) {
    uint32_t& next = next_[generation];
    if (next >= ends_[generation]) return;
    numbers_[next] = number;
    if constexpr (kFillsSlots) {
      if (stores) slots_[next].Name = name;
    }
    ++next;
  }

  PedigreeSlot* slots_;  // by FlatIndex; null without kFillsSlots
  std::array<uint32_t, kSlotCount>& numbers_;
  std::array<uint32_t, kGenerations> next_;  // the flat index of each generation's next place
  std::array<uint32_t, kGenerations> ends_;  // and the one after its last
};

// Goes through the lines of a whole PED file as the line reader cuts them, without changing
// the file's bytes: the header, then the entry lines up to the end or to a piece that begins
// with "=". A whole line the memo knows is neither cut nor looked at again. What the check
// learns of every line as the reader meets it, and of the bytes after the end, is gathered
// here and handed to the check, when there is one, at the end: every line is looked at the
// same way whether there is a check or not.
template <typename Filler>
class PedLineWalk {
 public:
  PedLineWalk(std::string_view text, PedReader& reader, Filler& filler)
      : text_(text), reader_(reader), filler_(filler) {}

  // What the check makes of the lines walked.
  const PedLineCheck& Lines() const { return lines_; }

  void Walk() {
    if (text_.empty()) return;
    TextLine line = LineAt(text_, 0);
    bool going = ReadPieces(line, true);  // the header's first piece is never looked at
    size_t next = line.Next;
    const size_t size = text_.size();
    EntryLineMemo::Line* previous = nullptr;  // the memo's place of the line before
    while (going && next < size) {
      // Most lines are the one that followed the line before where it was met last.
      while (previous != nullptr) {
        EntryLineMemo::Line* follower =
            EntryLineMemo::Follower(*previous, text_.data() + next, size - next);
        if (follower == nullptr) break;
        if (follower->single) {
          ++usualLines_;
          PlaceSingle(*follower);
        } else {
          TakeLater(follower->known);
        }
        next += follower->size;
        previous = follower;
      }
      if (next == size) break;
      line = LineAt(text_, next);
      if (line.EndsWithLf && line.Next - line.Start <= EntryLineMemo::kLongest) {
        going = ReadShortLine(line, previous);
      } else {
        going = ReadPieces(line, false);
        previous = nullptr;
      }
      next = line.Next;
    }
    lines_.SeeStretch(PedLineCheck::IsPlain(text_.substr(next)));
    lines_.SeeUsualLines(usualLines_);
  }

 private:
  // A whole line the line reader delivers in one piece, from the memo when it knows it; the
  // memo's place of the line before it, when it has one, learns that this line followed it.
  // False when it ends the reading.
  bool ReadShortLine(const TextLine& line, EntryLineMemo::Line*& previous) {
    const std::string_view bytes(text_.data() + line.Start, line.Next - line.Start);
    EntryLineMemo& memo = *reader_.memo_;
    EntryLineMemo::Line* place = memo.Find(bytes);
    if (place == nullptr) {
      const std::string_view piece = PieceOf(line, 0);
      if (piece[0] == '=') {
        lines_.SeeStretch(PedLineCheck::IsPlain(bytes));
        return false;
      }
      KnownLine known;
      known.entry = ParseEntry(piece, reader_.Names());
      known.look = PedLineCheck::LookAtWholeLine(piece, known.plain);
      known.usual = known.plain && !known.look.Bad;
      place = memo.Keep(bytes, known);
    }
    if (previous != nullptr) {
      TakeLater(place->known);
    } else {
      Take(place->known);
    }
    if (previous != nullptr) previous->next = place;
    previous = place;
    return true;
  }

  void Take(const KnownLine& known) {
    lines_.SeeStretch(known.plain);
    lines_.See(known.look);
    filler_.Place(known.entry);
  }
  // A single line's entry, from the first bytes of its place where no slots are filled.
  void PlaceSingle(const EntryLineMemo::Line& line) {
    if constexpr (Filler::kFillsSlots) {
      filler_.Place(line.known.entry);
    } else {
      filler_.PlaceNumber(line.generation, line.number);
    }
  }
  // A line after an entry line the check was told of: the usual ones are only counted.
  void TakeLater(const KnownLine& known) {
    if (known.usual) {
      ++usualLines_;
    } else {
      lines_.SeeStretch(known.plain);
      lines_.See(known.look);
    }
    filler_.Place(known.entry);
  }

  // Any line, piece by piece; the first piece of the header is skipped. False when a piece
  // ends the reading.
  bool ReadPieces(const TextLine& line, bool header) {
    const std::string_view bytes = text_.substr(line.Start, line.Next - line.Start);
    const bool plain = PedLineCheck::IsPlain(bytes);
    lines_.SeeStretch(plain);
    const bool onePiece = line.Size <= LineReader::kMaxPiece;
    for (size_t at = header ? LineReader::kMaxPiece : 0; at < line.Size;
         at += LineReader::kMaxPiece) {
      const std::string_view piece = PieceOf(line, at);
      if (piece[0] == '=') return false;
      const bool plainLine = plain && onePiece && !header && line.EndsWithLf;
      lines_.See(PedLineCheck::LookAt(piece, plainLine));
      filler_.Place(ParseEntry(piece, reader_.Names()));
    }
    return true;
  }

  // The piece of `line` from `at` on, as the line reader delivers it: a CR LF joined into an
  // LF is copied, as the file's bytes stay as they are.
  std::string_view PieceOf(const TextLine& line, size_t at) {
    const size_t size = std::min(line.Size - at, LineReader::kMaxPiece);
    const std::string_view piece = text_.substr(line.Start + at, size);
    if (!line.JoinsCrLf || at + size != line.Size) return piece;
    joined_.assign(piece.data(), piece.size() - 1);
    joined_ += '\n';
    return joined_;
  }

  std::string_view text_;
  PedReader& reader_;
  Filler& filler_;
  PedLineCheck lines_;
  size_t usualLines_ = 0;  // entry lines after the first, plain and not bad, not told yet
  std::string joined_;
};

namespace {

template <bool kFillsSlots>
void WalkPedText(std::string_view text, PedReader& reader, PedigreeSlots* slots,
                 PedLineCheck* check) {
  // Before the header is read: the reader's numbers of a file without lines name nobody.
  PedigreeFiller<kFillsSlots> filler(slots, reader);
  PedLineWalk walk(text, reader, filler);
  walk.Walk();
  filler.MoveSecondColumn();
  if (check != nullptr) check->Add(walk.Lines());
}

}  // namespace

void ReadPedText(std::string_view text, PedReader& reader, PedigreeSlots* slots,
                 PedLineCheck* check) {
  if (slots != nullptr) {
    WalkPedText<true>(text, reader, slots, check);
  } else {
    WalkPedText<false>(text, reader, slots, check);
  }
}

int CorvaneAnalyze::LoadPedText(std::string_view text, PedReader& reader, PedLineCheck* check) {
  ReadPedText(text, reader, &Slots, check);
  return 1;
}

int CorvaneAnalyze::LoadPedFile(const std::string& path, PedReader& reader) {
  TextFileReader file(path, kMaxPedFileBytes, "a PED file", reader.fileBuffer_);
  return LoadPedText(file.Input(), reader);
}
