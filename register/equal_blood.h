// The register of equal-blood horses (同血馬): groups of names that count as one blood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"

class Archive;
class RegisterLookup;

class EqualBlood {
 public:
  // One entry per group: the name that stands for the whole group, in order of creation.
  std::vector<std::string> HeadNames() const;
  // One entry per further member of a group, in order of appending.
  const std::vector<EqualPair>& MemberPairs() const { return memberPairs_; }

  // The head of the group that holds `name`, or the empty string: the first head equal to
  // the name, else the Head of the first pair whose Member equals it.
  std::string FindHead(std::string_view name) const;

  // Puts two different, non-empty names into one group; merges two groups under the head of
  // the first name's group.
  int AddEqualPair(std::string_view nameA, std::string_view nameB);

  // Loading appends what the archive holds; storing writes the whole register.
  void Serialize(Archive& ar);

  // Adds the equal-blood pairs found in a loaded pedigree (equal_blood_lookup.cpp).
  int ExtractEqualBlood(const CorvaneAnalyze& analysis, RegisterLookup& lookup);

  // Changes whenever an answer of FindHead may change; two registers share a stamp only while
  // one is an unchanged copy of the other. A caller may keep FindHead's answers for as long as
  // the stamp stays the same.
  uint64_t Stamp() const { return stamp_; }

 private:
  static uint64_t NextStamp();

  uint64_t stamp_ = NextStamp();

  static constexpr uint32_t kNone = UINT32_MAX;

  // What the register knows of one name, so that FindHead needs no search. It gives the
  // answer of the linear first-match rule even when a hand-made file holds duplicates.
  struct NameEntry {
    std::string name;
    uint32_t headEntries = 0;  // how often the name stands in HeadNames
    // The first of them, as a place in headNames_; compacting the list moves it.
    uint32_t firstHeadPlace = kNone;
    uint32_t firstMemberPair = kNone;  // the first pair whose Member is the name
    // The pairs whose Head is the name, each linked to the next one by nextHeadedPair_.
    uint32_t firstHeadedPair = kNone;
    uint32_t lastHeadedPair = kNone;
  };
  // A place of the open-addressed index: an entry and high bits of its name's hash, so that
  // looking up a name the register does not know seldom touches an entry.
  struct Bucket {
    uint32_t entry = kNone;
    uint32_t hashBits = 0;
  };

  void AppendHead(std::string name);
  void IndexHeadsFrom(size_t first);
  void AppendPair(std::string head, std::string member);
  void RemoveFirstHead(std::string_view name);
  void RenameHead(std::string_view from, const std::string& to);
  void CompactHeads();
  // The heads in order, without the places that removed heads left.
  template <typename Visit>
  void ForEachHead(Visit visit) const {
    for (size_t place = 0; place < headNames_.size(); ++place) {
      if (headOwners_[place] != kNone) visit(headNames_[place]);
    }
  }
  void Load(Archive& ar);
  void Store(Archive& ar) const;

  // The index of names: entries_ holds one entry per name ever seen, buckets_ finds them.
  uint32_t FindEntry(std::string_view name) const;
  uint32_t FindOrAddEntry(std::string_view name);
  size_t BucketOf(std::string_view name, size_t hash) const;
  void ReserveEntries(size_t names);
  void Rehash(size_t bucketCount);

  // Removing a head leaves its place in headNames_ empty (owner kNone): moving up to 100,000
  // names behind it on every merge costs more than the whole lookup of a pedigree. The places
  // are closed up once they are half of the list, so that each merge pays a share of it.
  std::vector<std::string> headNames_;
  std::vector<uint32_t> headOwners_;  // the entry of each place in headNames_
  size_t removedHeads_ = 0;
  std::vector<EqualPair> memberPairs_;
  std::vector<uint32_t> nextHeadedPair_;  // by pair: the next pair with the same Head
  std::vector<NameEntry> entries_;
  std::vector<Bucket> buckets_;  // a power of two in size, at most half of them used
};

// EqualData.dat on disk. Loading returns false, changing nothing, when there is no register
// file: the path or a folder of it does not exist, or it names a folder. Every failure raises
// FileError: a file that exists and cannot be opened or read; a damaged file (cause Damaged or
// EndOfFile, with the offset), which keeps what was read before the damage. Storing writes a
// new file beside the old one and renames it over the old one only when all of it is written;
// a failure raises FileError and leaves the old file as it was.
bool LoadEqualBloodFile(EqualBlood& reg, const std::string& path);
void StoreEqualBloodFile(EqualBlood& reg, const std::string& path);
