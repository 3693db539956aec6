// EqualData.dat: the register on disk.
//
// Consecutive fields, no header, padding, terminator or checksum; integers are 32-bit
// little-endian two's complement, strings are counted strings (platform/archive.h):
//
// | # | field        | encoding                 | content                                  |
// |---|--------------|--------------------------|------------------------------------------|
// | 1 | version      | counted string           | "0.3" when written; any text when read   |
// | 2 | head count n | 32-bit integer           | entries of HeadNames                     |
// | 3 | heads        | n counted strings        | HeadNames in order                       |
// | 4 | pair count m | 32-bit integer           | entries of MemberPairs                   |
// | 5 | pairs        | m x two counted strings  | each pair's Head, then its Member        |
//
// A count that is zero or negative means no entries. Bytes after the last pair are read as
// damage: the entries before them load, and the file is kept aside before a new register
// replaces it, since a count lowered by damage leaves the rest of the entries behind it.
// The empty register is 03 30 2E 33 00 00 00 00 00 00 00 00; one group with head AB and
// member CD is 03 30 2E 33 | 01 00 00 00 | 02 41 42 | 01 00 00 00 | 02 41 42 | 02 43 44.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/archive.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "register/equal_blood.h"

namespace {

constexpr const char* kVersion = "0.3";
constexpr const char* kFileKind = "the register file";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// How many of `count` entries to make room for: no more than the rest of the input can hold
// at `leastBytes` each (a counted name of one character takes two), so that a damaged count
// allocates little. It is only a hint: a hand-made file of empty names grows as it goes.
size_t ExpectedEntries(int32_t count, uint64_t remaining, uint64_t leastBytes) {
  if (count <= 0 || remaining == Archive::kUnknownSize) return 0;
  return static_cast<size_t>(
      std::min<uint64_t>(static_cast<uint64_t>(count), remaining / leastBytes));
}

}  // namespace

void EqualBlood::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    Store(ar);
  } else {
    stamp_ = NextStamp();
    Load(ar);
  }
}

void EqualBlood::Store(Archive& ar) const {
  ar.WriteCountedString(kVersion);
  ar.WriteInt32(static_cast<int32_t>(headNames_.size() - removedHeads_));
  ForEachHead([&ar](const std::string& head) { ar.WriteCountedString(head); });
  ar.WriteInt32(static_cast<int32_t>(memberPairs_.size()));
  for (const EqualPair& pair : memberPairs_) {
    ar.WriteCountedString(pair.Head);
    ar.WriteCountedString(pair.Member);
  }
}

// Appends what the archive holds. When the input is damaged, what was read before stays and
// the string or pair being read is dropped. The heads are indexed once the pair count is
// known, so that the index is made the right size at once.
void EqualBlood::Load(Archive& ar) {
  ar.ReadCountedString("the version text");
  int32_t heads = ar.ReadInt32("the head count");
  size_t firstHead = headNames_.size();
  headNames_.reserve(firstHead + ExpectedEntries(heads, ar.Remaining(), 2));
  int32_t pairs = 0;
  try {
    for (int32_t i = 0; i < heads; ++i) headNames_.push_back(ar.ReadCountedString("a name"));
    pairs = ar.ReadInt32("the pair count");
  } catch (...) {
    IndexHeadsFrom(firstHead);
    throw;
  }
  size_t expectedPairs = ExpectedEntries(pairs, ar.Remaining(), 4);
  // Most members are names not seen before; the heads of the pairs are known.
  ReserveEntries(entries_.size() + (headNames_.size() - firstHead) + expectedPairs);
  headOwners_.reserve(headNames_.size());
  IndexHeadsFrom(firstHead);
  memberPairs_.reserve(memberPairs_.size() + expectedPairs);
  nextHeadedPair_.reserve(nextHeadedPair_.size() + expectedPairs);
  for (int32_t i = 0; i < pairs; ++i) {
    std::string head = ar.ReadCountedString("a name");
    std::string member = ar.ReadCountedString("a name");
    AppendPair(std::move(head), std::move(member));
  }
  ar.ExpectEnd(pairs > 0 ? "the last pair" : "the pair count");
}

bool LoadEqualBloodFile(EqualBlood& reg, const std::string& path) {
  // A folder where the register comes from is no register; not every system opens it as a file.
  std::error_code ignored;
  if (std::filesystem::is_directory(PathOf(path), ignored)) return false;
  errno = 0;
  FilePtr file(OpenFile(path, "rb"));
  if (!file) {
    int osError = errno ? errno : EIO;
    // A register file that exists and cannot be opened must not be replaced unseen.
    if (osError != ENOENT && osError != ENOTDIR) throw FileError::FromErrno(osError, path);
    return false;
  }
  Archive ar(Archive::Direction::Load, file.get(), path, kFileKind);
  reg.Serialize(ar);
  return true;
}

// The new register is written beside the old one and renamed over it only when all of it is
// on the disk, so that a full disk or a crash leaves the previous register whole.
void StoreEqualBloodFile(EqualBlood& reg, const std::string& path) {
  ReplaceFileWith(path, [&](std::FILE* file) {
    Archive ar(Archive::Direction::Store, file, path, kFileKind);
    reg.Serialize(ar);
    ar.Close();
  });
}
