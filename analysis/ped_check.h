// Tells a pedigree export from a file that only bears the name of one: an empty file, one
// that is not text, or one that names no horse and no ancestor gets no report.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/ped_reader.h"

enum class PedRefusal {
  None,             // a pedigree, if only of the horse itself
  EmptyFile,        // not a byte
  NulBytes,         // a NUL byte anywhere: no text file
  NotText,          // fewer than half of the bytes after the header belong to Shift-JIS characters
  NoHorse,          // the horse and every ancestor empty or placeholders
  NoEntryLine,      // the second line is no entry line that names a horse
  BadLines,         // more than a tenth of the entry lines hold control bytes or bad Shift-JIS
  NotShiftJisText,  // UTF-8 text with a character that code page 932 does not have
};

// The bytes of a PED file as the reader takes them. Editors save pedigrees as UTF-8 (with or
// without a byte-order mark) and old ones end lines with CR alone: a file that is valid UTF-8
// and holds a character beyond ASCII is converted to code page 932, a byte-order mark is
// dropped, and CR-only line ends become LF. Gives false when nothing needed changing (the
// file is read as it is); `text` then stays as it was. `unconvertible` says that a character
// has no code page 932 code.
bool PedTextOf(std::string_view bytes, std::string& text, bool& unconvertible);

// What the check makes of one entry line piece as the reader cuts it. It follows from the
// piece's bytes alone, so that the reader keeps it with a line it remembers.
struct PedPieceLook {
  bool Bad = false;          // a control byte other than TAB, or a byte sequence not Shift-JIS
  bool NamesAHorse = false;  // something after the indentation, as the reader counts it
};

// Whether the lines of a PED file look like a pedigree export: its second line is an entry
// line that names a horse as the reader reads it, and no more than a tenth of its entry lines
// hold a control byte other than TAB or a byte sequence that is not Shift-JIS. It is told of
// the file as the reader goes through it, so that the file takes no pass of its own: of every
// stretch of whole lines whether its bytes are plain, and of every entry piece its look.
class PedLineCheck {
 public:
  // Most files hold plain bytes alone: printable ASCII, TAB, LF, CR before LF and whole
  // Shift-JIS characters. `bytes` start a line.
  static bool IsPlain(std::string_view bytes);
  // The look at `piece`, its line end (LF) included. `plainLine` says that the piece is a whole
  // line whose bytes IsPlain found plain: no such line is bad, and it needs no closer look.
  static PedPieceLook LookAt(std::string_view piece, bool plainLine);
  // The look at a whole line in one piece, its LF included, and whether the line's bytes as the
  // file has them are plain: the same as IsPlain of them, without a scan of its own.
  static PedPieceLook LookAtWholeLine(std::string_view piece, bool& plain);

  // One stretch of the file; every byte of the file is in one of them.
  void SeeStretch(bool plain) { plain_ &= plain; }
  // The next entry piece.
  void See(const PedPieceLook& look) {
    if (entryLines_ == 0) secondLineNames_ = look.NamesAHorse;
    ++entryLines_;
    badLines_ += look.Bad ? 1 : 0;
  }
  // `count` more entry pieces after the first, each a whole line, plain and not bad.
  void SeeUsualLines(size_t count) { entryLines_ += count; }
  // What `later` was told, told after what this check was told.
  void Add(const PedLineCheck& later) {
    if (entryLines_ == 0) secondLineNames_ = later.secondLineNames_;
    entryLines_ += later.entryLines_;
    badLines_ += later.badLines_;
    plain_ &= later.plain_;
  }
  // Every stretch was plain.
  bool FilePlain() const { return plain_; }
  PedRefusal Verdict() const;

 private:
  size_t entryLines_ = 0;
  size_t badLines_ = 0;
  bool secondLineNames_ = false;
  bool plain_ = true;
};

// Counts the bytes of a PED file as they are read, in pieces of any size.
class PedTextCount {
 public:
  void Add(std::string_view bytes);
  // The bytes of a whole file in one piece. The count stops once half of the bytes after the
  // header are known to be text, as no later byte can change the verdict then.
  void AddWholeFile(std::string_view bytes);
  // The bytes of a whole file that PedLineCheck found plain: every byte belongs to a character
  // and none is NUL, which needs no count.
  void AddPlainWholeFile(std::string_view bytes);
  // From the counts and the pedigree read from the same bytes.
  PedRefusal Verdict(const CorvaneAnalyze& analysis) const;
  // From the counts and whether the pedigree read from the same bytes names any horse.
  PedRefusal Verdict(bool namesAHorse) const;

 private:
  size_t total_ = 0;
  bool headerEnded_ = false;
  size_t afterHeader_ = 0;  // bytes after the header line's LF
  size_t textBytes_ = 0;    // of those, bytes of characters that code page 932 has
  bool wholeFile_ = false;  // the count may stop once textBytes_ is half of afterHeader_
  bool leadHeld_ = false;   // the last piece ended in the lead byte of a two-byte character
  bool nul_ = false;
};

// Reads a PED file into `analysis` as LoadPedFile does, the whole file counted on the way.
// Raises FileError when the file cannot be opened or read.
PedRefusal LoadCheckedPedFile(CorvaneAnalyze& analysis, const std::string& path, PedReader& reader);
// The same from the bytes of a whole file.
PedRefusal LoadCheckedPedBytes(CorvaneAnalyze& analysis, std::string_view bytes, PedReader& reader);

// Reads and checks a PED file as LoadCheckedPedFile does, for what the reader hands on of it
// (PedReader::NamesRead): no slots are filled unless `slots` are given.
PedRefusal ReadCheckedPedFile(const std::string& path, PedReader& reader,
                              PedigreeSlots* slots = nullptr);
// The same from the bytes of a whole file.
PedRefusal ReadCheckedPedBytes(std::string_view bytes, PedReader& reader,
                               PedigreeSlots* slots = nullptr);
