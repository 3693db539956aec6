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

#include "analysis/pedigree_position.h"

class CorvaneAnalyze;
class EntryLineMemo;
class NamePool;
class PedigreeNames;
class PedigreeStore;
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

 private:
  // The two readings of a file read into the buffer; the walk over the lines takes them apart
  // through the memo, and the filler of the slots notes the numbers.
  friend class CorvaneAnalyze;
  friend PedRefusal LoadCheckedPedFile(CorvaneAnalyze& analysis, const std::string& path,
                                       PedReader& reader);
  friend class PedigreeFiller;
  friend class PedLineWalk;

  NamePool* names_;
  std::unique_ptr<EntryLineMemo> memo_;
  std::string fileBuffer_;
  // The pool numbers (PooledName::Id) of the names of the pedigree read last, position by
  // position in generation order, 0 where it names none.
  std::array<uint32_t, kSlotCount> numbers_{};
};
