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

constexpr size_t kLeastRead = 64 * 1024;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
constexpr int kPrefetchAhead = 4;  // names: as many as are handled while memory answers

// How many of `count` entries to make room for: no more than the rest of the input can hold
// at `leastBytes` each (a counted name of one character takes two), so that a damaged count
// allocates little. It is only a hint: a hand-made file of empty names grows as it goes.
size_t ExpectedEntries(int32_t count, uint64_t remaining, uint64_t leastBytes) {
  if (count <= 0 || remaining == Archive::kUnknownSize) return 0;
  return static_cast<size_t>(
      std::min<uint64_t>(static_cast<uint64_t>(count), remaining / leastBytes));
}

// The whole file in one read where its size is known, else in large reads until its end. A
// read that fails keeps the bytes before it.
std::string ReadWholeFile(std::FILE* file, uintmax_t expected, int& readError) {
  std::string bytes;
  bytes.resize(std::max<size_t>(static_cast<size_t>(expected) + 1, kLeastRead));
  size_t got = 0;
  readError = 0;
  while (true) {
    if (got == bytes.size()) bytes.resize(2 * bytes.size());
    errno = 0;
    size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, file);
    got += n;
    if (n == 0 || std::feof(file) || std::ferror(file)) break;
  }
  if (std::ferror(file)) readError = errno ? errno : EIO;
  bytes.resize(got);
  return bytes;
}

}  // namespace

void EqualBlood::Serialize(Archive& ar) {
  if (ar.IsStoring()) {
    Store(ar);
  } else {
    stamp_ = NextStamp();
    RestartJournal();
    Load(ar);
  }
}

void EqualBlood::Store(Archive& ar) const {
  ar.WriteCountedString(kVersion);
  ar.WriteInt32(static_cast<int32_t>(HeadCount()));
  for (uint32_t entry : headPlaces_) {
    if (entry != kNone) ar.WriteCountedString(entries_[entry].name);
  }
  ar.WriteInt32(static_cast<int32_t>(pairs_.size()));
  for (const Pair& pair : pairs_) {
    ar.WriteCountedString(entries_[pair.head].name);
    ar.WriteCountedString(entries_[pair.member].name);
  }
}

// The entry of a pair's head, found by walking the heads in their order: a stored register
// lists its pairs in the order their groups were made, each group's first pair mostly in the
// order of the heads, so that the next head is mostly the one after the last found. That
// spares the index, whose places lie far apart in memory, a search for every pair.
class EqualBlood::HeadCursor {
 public:
  explicit HeadCursor(EqualBlood& reg) : reg_(reg) {}

  uint32_t EntryOf(std::string_view head) {
    if (last_ != kNone && reg_.entries_[last_].name == head) return last_;
    const std::vector<uint32_t>& places = reg_.headPlaces_;
    if (next_ < places.size() && places[next_] != kNone &&
        reg_.entries_[places[next_]].name == head) {
      last_ = places[next_++];
      return last_;
    }
    last_ = reg_.FindOrAddEntry(head);
    uint32_t place = reg_.entries_[last_].firstHeadPlace;
    if (place != kNone) next_ = place + size_t{1};
    return last_;
  }

 private:
  EqualBlood& reg_;
  size_t next_ = 0;
  uint32_t last_ = kNone;
};

// Appends what the archive holds. When the input is damaged, what was read before stays and
// the string or pair being read is dropped. Each name goes straight from the input into the
// register's texts: no string of its own is made for it.
void EqualBlood::Load(Archive& ar) {
  std::string scratch;
  ar.ReadCountedView("the version text", scratch);
  int32_t heads = ar.ReadInt32("the head count");
  // A register has about as many pairs as heads, and most members are new names: room for
  // twice the heads spares the index a second growth once the pair count is known.
  size_t expectedHeads = ExpectedEntries(heads, ar.Remaining(), 2);
  ReserveEntries(entries_.size() + std::min<uint64_t>(2 * expectedHeads, ar.Remaining() / 2));
  headPlaces_.reserve(headPlaces_.size() + expectedHeads);
  for (int32_t i = 0; i < heads; ++i) {
    PrefetchEntry(ar.PeekCountedView(kPrefetchAhead));
    AppendHead(FindOrAddEntry(ar.ReadCountedView("a name", scratch)));
  }
  int32_t pairs = ar.ReadInt32("the pair count");
  size_t expectedPairs = ExpectedEntries(pairs, ar.Remaining(), 4);
  // Most members are names not seen before; the heads of the pairs are known.
  ReserveEntries(entries_.size() + expectedPairs);
  pairs_.reserve(pairs_.size() + expectedPairs);
  nextHeadedPair_.reserve(nextHeadedPair_.size() + expectedPairs);
  std::string headScratch;
  HeadCursor cursor(*this);
  for (int32_t i = 0; i < pairs; ++i) {
    PrefetchEntry(ar.PeekCountedView(2 * kPrefetchAhead + 1));  // a later pair's member
    std::string_view head = ar.ReadCountedView("a name", headScratch);
    // The member's read may refill the buffer that the head's view points into; the room of
    // the copy is kept from pair to pair.
    if (head.data() != headScratch.data()) headScratch.assign(head);
    std::string_view member = ar.ReadCountedView("a name", scratch);
    uint32_t headEntry = cursor.EntryOf(headScratch);
    AppendPair(headEntry, FindOrAddEntry(member));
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
  std::error_code unknown;
  uintmax_t size = std::filesystem::file_size(PathOf(path), unknown);
  int readError = 0;
  Archive ar = Archive::LoadingFrom(ReadWholeFile(file.get(), unknown ? 0 : size, readError), path,
                                    kFileKind);
  if (readError == 0) {
    reg.Serialize(ar);
    return true;
  }
  // What lies before the failed read is kept, as far as it is whole; the failure reported is
  // the read's.
  try {
    reg.Serialize(ar);
  } catch (const FileError&) {
  }
  throw FileError::FromErrno(readError, path);
}

// The new register is composed in memory, written beside the old one in one piece and renamed
// over it only when all of it is on the disk, so that a full disk or a crash leaves the
// previous register whole.
void StoreEqualBloodFile(EqualBlood& reg, const std::string& path) {
  Archive ar = Archive::StoringToMemory();
  reg.Serialize(ar);
  ReplaceFile(path, ar.StoredBytes());
}
