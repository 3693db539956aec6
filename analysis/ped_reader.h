// Reads pedigree export files (*.PED) into the pedigree slots.
//
// The file is Shift-JIS text. The first line is a header. Every further line, up to the end or
// to a line whose first character is "=", is one entry line (ped_line.h). Each generation has
// its own counter: an entry goes to the next index of its generation, second entries to the
// next index of generation 9. Placeholders are not stored, but they take their place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/pedigree_position.h"

class CorvaneAnalyze;
class EntryLineMemo;
class NamePool;
class PedigreeNames;
class PedigreeSlots;
class PedigreeStore;
class PedLineCheck;
enum class PedRefusal;

// One per worker: it enters the names into the run's pool and remembers the lines it took
// apart last (the pedigrees of a run share most of their ancestors, and with them whole
// lines), with what the PED check made of each and the line that followed it, so that a line
// met again is neither taken apart nor checked again. Its files are read into one buffer,
// kept from file to file, whose bytes the reading leaves as they are.
class PedReader {
 public:
  explicit PedReader(NamePool& names);
  ~PedReader();
  PedReader(const PedReader&) = delete;
  PedReader& operator=(const PedReader&) = delete;

  NamePool& Names() { return *names_; }
  // The names of the pedigree read last: what a batch keeps of a horse, known here from their
  // pool numbers without looking each name up again, kept in `store`.
  std::unique_ptr<PedigreeNames> NamesRead(PedigreeStore& store) const;
  // The pedigree read last names a horse at some position.
  bool NamedAny() const;

 private:
  // The two readings of a file read into the buffer; the walk over the lines takes them apart
  // through the memo, and the filler of the slots notes the numbers.
  friend class CorvaneAnalyze;
  friend PedRefusal ReadCheckedPedFile(const std::string& path, PedReader& reader,
                                       PedigreeSlots* slots);
  friend void ReadPedText(std::string_view text, PedReader& reader, PedigreeSlots* slots,
                          PedLineCheck* check);
  template <bool>
  friend class PedigreeFiller;
  template <typename>
  friend class PedLineWalk;

  NamePool* names_;
  std::unique_ptr<EntryLineMemo> memo_;
  std::string fileBuffer_;
  // The pool numbers (PooledName::Id) of the names of the pedigree read last, position by
  // position in generation order, 0 where it names none.
  std::array<uint32_t, kSlotCount> numbers_{};
};

// The bytes of a whole PED file into the reader's numbers of the pedigree read last, and into
// `slots` too when they are given (LoadPedText); with `check`, the check is told of every line
// on the way.
void ReadPedText(std::string_view text, PedReader& reader, PedigreeSlots* slots,
                 PedLineCheck* check);
