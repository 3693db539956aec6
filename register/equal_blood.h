// The register of equal-blood horses (同血馬): groups of names that count as one blood.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/corvane_analyze.h"

class Archive;

class EqualBlood {
 public:
  // One entry per group: the name that stands for the whole group, in order of creation.
  const std::vector<std::string>& HeadNames() const { return headNames_; }
  // One entry per further member of a group, in order of appending.
  const std::vector<EqualPair>& MemberPairs() const { return memberPairs_; }

  // The head of the group that holds `name`, or the empty string: the first head equal to
  // the name, else the Head of the first pair whose Member equals it.
  std::string FindHead(std::string_view name) const;

  // Puts two different, non-empty names into one group; merges two groups under the head of
  // the first name's group.
  int AddEqualPair(const std::string& nameA, const std::string& nameB);

  // Loading appends what the archive holds; storing writes the whole register.
  void Serialize(Archive& ar);

  // Adds the equal-blood pairs found in a loaded pedigree.
  int ExtractEqualBlood(const CorvaneAnalyze& analysis);

 private:
  // What the register knows of one name, so that FindHead needs no search. It gives the
  // answer of the linear first-match rule even when a hand-made file holds duplicates.
  struct NameIndex {
    static constexpr size_t kNoPair = static_cast<size_t>(-1);
    size_t headEntries = 0;            // how often the name stands in HeadNames
    size_t firstMemberPair = kNoPair;  // the first pair whose Member is the name
    std::vector<size_t> headedPairs;   // every pair whose Head is the name
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  void AppendHead(std::string name);
  void AppendPair(std::string head, std::string member);
  void RemoveFirstHead(const std::string& name);
  void RenameHead(const std::string& from, const std::string& to);
  void Load(Archive& ar);
  void Store(Archive& ar) const;

  std::vector<std::string> headNames_;
  std::vector<EqualPair> memberPairs_;
  std::unordered_map<std::string, NameIndex, NameHash, std::equal_to<>> index_;
};

// EqualData.dat on disk. Loading returns false, changing nothing, when the file cannot be
// opened; a damaged file raises FileError (cause Damaged or EndOfFile, with the offset) and
// keeps what was read before the damage. Storing writes a new file beside the old one and
// renames it over the old one only when all of it is written; a failure raises FileError
// and leaves the old file as it was.
bool LoadEqualBloodFile(EqualBlood& reg, const std::string& path);
void StoreEqualBloodFile(EqualBlood& reg, const std::string& path);
