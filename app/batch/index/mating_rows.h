// The rows of a run of matings from their coming to the writing of the index, which ranks them
// by their crosses: each row goes to a scratch file beside the index as it comes, and only its
// rank and where it lies stay in memory, so that the run's memory does not grow with its
// matings. The file is the run's own (platform/replace_file.h, ScratchFile): it has no name
// where the system allows, and it is never left behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/run_index.h"
#include "platform/replace_file.h"

// A foal's row in the form the kept rows take it, made where the foal is analysed, into
// `record`, whose bytes it replaces.
void EncodeMatingRow(const CompactIndexRow& row, std::string& record);

class KeptMatingRows {
 public:
  // The scratch file goes into `folder` (a folder text: "" or ending with a separator). A
  // failure to make it is kept and raised by Check.
  explicit KeptMatingRows(const std::string& folder);

  // A path that gave no file: shown with its failure, ranked as failed.
  void AddPath(std::string_view name, std::string_view failure);
  // The next mating in run order, its names and failure as the index shows them: `row` is
  // EncodeMatingRow of its foal's row, empty for a file that failed before its analysis, and
  // `rank` the mating's MatingRankOf.
  void Add(const RunIndexRow& mating, std::string_view row, const MatingRank& rank);

  // Of every mating, in run order.
  const std::vector<MatingRank>& Ranks() const { return ranks_; }
  // Raises FileError with `path` where a row could not be kept.
  void Check(const std::string& path) const;
  // Mating `i` as it was added, its row null for a path; what it shows lasts until the next
  // Read. Raises FileError with `path` where it cannot be read back.
  const IndexHorse& Read(size_t i, const std::string& path);

 private:
  // Where a mating's record lies in the file.
  struct Place {
    uint64_t Offset = 0;
    uint64_t Size = 0;
  };

  void Keep(uint8_t kind, const RunIndexRow& mating, std::string_view row, const MatingRank& rank);
  bool Decode();

  ScratchFile file_;
  std::vector<MatingRank> ranks_;
  std::vector<Place> places_;
  std::string record_;  // the record at hand, being written or read back
  CompactIndexRow row_;
  IndexHorse horse_;
};
