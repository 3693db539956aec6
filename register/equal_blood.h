// The register of equal-blood horses (同血馬): groups of names that count as one blood.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "platform/large_blocks.h"

class Archive;
class RegisterLookup;

// The bytes of a whole register file, in memory that may come in large pages: a register of
// a million names is a file of 20 MB.
using RegisterFileBytes = std::vector<char, LargeBlockAllocator<char>>;

class EqualBlood {
 public:
  EqualBlood() = default;
  // A copy has texts of its own and the same stamp.
  EqualBlood(const EqualBlood& other);
  EqualBlood& operator=(const EqualBlood& other);
  EqualBlood(EqualBlood&&) = default;
  EqualBlood& operator=(EqualBlood&&) = default;

  // One entry per group: the name that stands for the whole group, in order of creation.
  std::vector<std::string> HeadNames() const;
  // One entry per further member of a group, in order of appending.
  std::vector<EqualPair> MemberPairs() const;
  size_t HeadCount() const { return headPlaces_.size() - removedHeads_; }
  size_t PairCount() const { return pairs_.size(); }

  // The head of the group that holds `name`, or the empty string: the first head equal to
  // the name, else the Head of the first pair whose Member equals it.
  std::string FindHead(std::string_view name) const;
  // The same as a view of the register's own text, valid while the register lives and is
  // not assigned to.
  std::string_view FindHeadView(std::string_view name) const;

  // Puts two different, non-empty names into one group; merges two groups under the head of
  // the first name's group.
  int AddEqualPair(std::string_view nameA, std::string_view nameB);

  // Loading appends what the archive holds; storing writes the whole register.
  void Serialize(Archive& ar);
  // Appends what the bytes of a whole register file hold, as Serialize loads them from an
  // archive over the same bytes; `path` names the file in errors. The bytes of a file whose
  // every text is shorter than 255 bytes, as every stored register's are, become the texts of
  // its names, so that a name read costs no copy (bytes in a std::string are copied once into
  // a block of their own).
  void LoadFileBytes(std::string bytes, const std::string& path);
  void LoadFileBytes(RegisterFileBytes bytes, const std::string& path);
  // The bytes that Serialize stores, handed to `put` in pieces of a few hundred KiB, so that
  // a large register is written without a copy of the whole file in memory.
  void StoreInPieces(const std::function<void(std::string_view)>& put) const;

  // Adds the equal-blood pairs found in a loaded pedigree: ExtractEqualBlood over the names
  // of its slots (equal_blood_lookup.h).
  int ExtractEqualBlood(const CorvaneAnalyze& analysis, RegisterLookup& lookup);

  // Changes whenever an answer of FindHead may change; two registers share a stamp only while
  // one is an unchanged copy of the other. A caller may keep FindHead's answers for as long as
  // the stamp stays the same.
  uint64_t Stamp() const { return stamp_; }

  // Hands `changed` every name whose FindHead answer may differ from the one it had while
  // the register had the stamp `since`, each at least once, and returns true; returns false,
  // handing over nothing, when the register cannot tell, as for a stamp of another register
  // or one from before a load: then any answer may differ. A caller that keeps answers may
  // keep every one it is not handed.
  template <typename Changed>
  bool ForEachChangeSince(uint64_t since, Changed changed) const;

 private:
  static uint64_t NextStamp();

  uint64_t stamp_ = NextStamp();

  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr uint32_t kNoPlace = 0x7FFFFFFF;  // no place among the heads

  // What the register knows of one name, so that FindHead needs no search. It gives the
  // answer of the linear first-match rule even when a hand-made file holds duplicates. It
  // takes 24 bytes, its text a pointer and a 32-bit length: a register of a million names
  // holds a million entries.
  struct NameEntry {
    explicit NameEntry(std::string_view kept)
        : text(kept.data()), size(static_cast<uint32_t>(kept.size())) {}
    std::string_view Name() const { return {text, size}; }
    bool IsHead() const { return firstHeadPlace != kNoPlace; }

    const char* text;  // in texts_
    uint32_t size;
    // The first place of the name among the heads, kNoPlace for none; a hand-made file may
    // list a head more than once, and morePlaces says that places may follow the first.
    uint32_t firstHeadPlace : 31 = kNoPlace;
    uint32_t morePlaces : 1 = 0;
    uint32_t firstMemberPair = kNone;  // the first pair whose Member is the name
    // The pairs whose Head is the name, the last one added first, each linked to the one
    // added before it by nextHeadedPair_.
    uint32_t firstHeadedPair = kNone;
  };
  // A place of the open-addressed index in 4 bytes: 0 when empty, else its entry plus one in
  // the low bits that entryMask_ selects and, above them, high bits of its name's hash, so that
  // looking up a name the register does not know seldom touches an entry. An index of 2^k
  // places holds fewer than 2^(k-1) entries, whose numbers plus one take k-1 bits.
  class Bucket {
   public:
    Bucket() = default;
    Bucket(uint32_t entry, uint32_t hashBits, uint32_t entryMask)
        : bits_((hashBits & ~entryMask) | (entry + 1)) {}
    bool Empty() const { return bits_ == 0; }
    uint32_t Entry(uint32_t entryMask) const { return (bits_ & entryMask) - 1; }
    bool HashBitsAre(uint32_t hashBits, uint32_t entryMask) const {
      return ((bits_ ^ hashBits) & ~entryMask) == 0;
    }

   private:
    uint32_t bits_ = 0;
  };
  // A pair as the entries of its two names.
  struct Pair {
    uint32_t head;
    uint32_t member;
  };

  // The texts of the names, copied into large blocks that never move, so that a name costs
  // no allocation of its own and its entry can refer to it; the names of a loaded file stay
  // in the file's bytes, which the texts hold as they are.
  class NameTexts {
   public:
    NameTexts() = default;
    NameTexts(NameTexts&&) = default;
    NameTexts& operator=(NameTexts&&) = default;
    std::string_view Keep(std::string_view text);
    // Holds the bytes of a file from now on, which never move: views into them are kept
    // texts.
    void Adopt(std::unique_ptr<const RegisterFileBytes> file);

   private:
    static constexpr size_t kBlockSize = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t used_ = kBlockSize;  // of the last block
    std::vector<std::unique_ptr<const RegisterFileBytes>> files_;
  };
  struct PlainLayout;
  static bool IsPlain(std::string_view bytes, PlainLayout& layout);
  void LoadPlainFile(std::unique_ptr<const RegisterFileBytes> file, const PlainLayout& layout);

  // The fields of a loaded plain file, which the register stores from the file's bytes
  // where no change touched them instead of composing them name by name. The register's
  // first `loaded` head places (or pairs) are the file's; a merge of groups empties a head's
  // place, or changes a pair's head. A register that changed in very many places forgets the
  // file: composing the whole costs less then than the list of changes.
  struct FileFields {
    std::string_view bytes;  // the fields of all `loaded` ones
    size_t loaded = 0;
    std::vector<uint32_t> changed;  // places, in no order, repeats allowed
    void ChangedAt(size_t place);
  };
  class StoredPieces;
  template <typename StoreOne>
  static void StoreFields(StoredPieces& out, const FileFields& file, size_t count,
                          size_t namesPerField, StoreOne storeOne);

  class HeadCursor;

  // Most names are 8 to 16 bytes long: their first and last eight bytes compare them without
  // a call, which loading a large register makes for every pair.
  static bool SameName(std::string_view a, std::string_view b) {
    size_t size = a.size();
    if (size != b.size()) return false;
    if (size < 8 || size > 16) return a == b;
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + size - 8, 8);
    std::memcpy(&b1, b.data() + size - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }

  // The entry of the head of `entry`'s group, kNone for none or for a head without a name.
  uint32_t HeadEntryOf(uint32_t entry) const;
  void AppendHead(uint32_t entry);
  void AppendPair(uint32_t head, uint32_t member);
  void RemoveFirstHead(uint32_t entry);
  void RenameHead(uint32_t from, uint32_t to);
  void BeginChange();
  void Touched(uint32_t entry) { changedEntries_.push_back(entry); }
  void EndChange();
  void RestartJournal();
  bool JournalPlaceOf(uint64_t stamp, size_t& place) const;
  void Load(Archive& ar);
  void LoadPlain(const char* bytes, const PlainLayout& layout);
  void Store(Archive& ar) const;

  // The index of names: entries_ holds one entry per name ever seen, buckets_ finds them.
  uint32_t FindEntry(std::string_view name) const;
  uint32_t FindOrAddEntry(std::string_view name);
  // Text::Kept: the name lies in the texts already, as a name read from a file's bytes does.
  enum class Text { Copied, Kept };
  uint32_t FindOrAddEntry(std::string_view name, size_t hash, Text text = Text::Copied);
  // Asks the processor to fetch the place of the index where a name of this hash would be
  // found: loading a large register is a search in memory that no cache holds, name after name.
  void PrefetchEntry(size_t hash) const;
  size_t BucketOf(std::string_view name, size_t hash) const;
  void ReserveEntries(size_t names);
  void Rehash(size_t bucketCount);

  // A register of a million names holds tables of many megabytes.
  template <typename T>
  using Table = std::vector<T, LargeBlockAllocator<T>>;
  // Removing a head leaves its place empty (kNone), so that no name behind it moves: moving
  // up to 100,000 of them on every merge costs more than the whole lookup of a pedigree. The
  // lists and the file skip the empty places.
  Table<uint32_t> headPlaces_;  // the entry of each head, in order
  size_t removedHeads_ = 0;
  Table<Pair> pairs_;
  Table<uint32_t> nextHeadedPair_;  // by pair: the next pair with the same Head
  Table<NameEntry> entries_;
  Table<Bucket> buckets_;   // a power of two in size, fewer than half of them used
  uint32_t entryMask_ = 0;  // the bits of a bucket that hold its entry
  NameTexts texts_;
  FileFields fileHeads_;  // the fields are the heads' names
  FileFields filePairs_;  // the fields are pairs: a head's name and a member's

  // The journal of the changes made since the register had the stamp journalStart_: each
  // change lists the entries whose answers it may have changed, and its mark holds the stamp
  // it gave and where its list ends. Stamps only grow, so the marks are in the order of their
  // stamps. A load starts a new journal, and so does a journal that has come to list more
  // names than the register holds: a caller that far behind does as well to ask every name
  // again.
  struct ChangeMark {
    uint64_t stamp;
    size_t namesEnd;
  };
  uint64_t journalStart_ = stamp_;
  std::vector<ChangeMark> changeMarks_;
  std::vector<uint32_t> changedEntries_;
};

template <typename Changed>
bool EqualBlood::ForEachChangeSince(uint64_t since, Changed changed) const {
  size_t place = 0;
  if (!JournalPlaceOf(since, place)) return false;
  for (size_t i = place; i < changedEntries_.size(); ++i)
    changed(entries_[changedEntries_[i]].Name());
  return true;
}

// EqualData.dat on disk. Loading returns false, changing nothing, when there is no register
// file: the path or a folder of it does not exist, or it names a folder. Every failure raises
// FileError: a file that exists and cannot be opened or read; a damaged file (cause Damaged or
// EndOfFile, with the offset), which keeps what was read before the damage. Storing writes a
// new file beside the old one and renames it over the old one only when all of it is written;
// a failure raises FileError and leaves the old file as it was.
bool LoadEqualBloodFile(EqualBlood& reg, const std::string& path);
void StoreEqualBloodFile(EqualBlood& reg, const std::string& path);
