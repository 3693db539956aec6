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
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/archive.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/name_hash.h"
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
RegisterFileBytes ReadWholeFile(std::FILE* file, uintmax_t expected, int& readError) {
  RegisterFileBytes bytes;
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
    if (entry != kNone) ar.WriteCountedString(entries_[entry].Name());
  }
  ar.WriteInt32(static_cast<int32_t>(pairs_.size()));
  for (const Pair& pair : pairs_) {
    ar.WriteCountedString(entries_[pair.head].Name());
    ar.WriteCountedString(entries_[pair.member].Name());
  }
}

// The bytes of a stored register, composed in one room of kPieceSize bytes that is handed
// over whenever it is full. A name shorter than 255 bytes, as nearly every name is, is its
// length byte and its text; the archive encodes every other field.
class EqualBlood::StoredPieces {
 public:
  explicit StoredPieces(const std::function<void(std::string_view)>& put) : put_(put) {}

  void Name(std::string_view name) {
    if (name.size() >= kShortest) {
      Encoded([&](Archive& ar) { ar.WriteCountedString(name); });
      return;
    }
    if (kPieceSize - used_ < 1 + name.size()) HandOver();
    room_[used_] = static_cast<char>(name.size());
    if (!name.empty()) std::memcpy(&room_[used_ + 1], name.data(), name.size());  // else no text
    used_ += 1 + name.size();
  }

  // The fields that `write` stores into an archive.
  template <typename Write>
  void Encoded(Write write) {
    Archive ar = Archive::StoringToMemory();
    write(ar);
    std::string_view bytes = ar.StoredBytes();
    if (kPieceSize - used_ < bytes.size()) HandOver();
    if (bytes.size() > kPieceSize) {
      put_(bytes);
      return;
    }
    std::memcpy(&room_[used_], bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  // Bytes that are stored as they are: a large run of them is handed over from where it
  // lies, without a copy.
  void AsTheyAre(std::string_view bytes) {
    if (bytes.size() > kPieceSize - used_) {
      HandOver();
      if (bytes.size() >= kPieceSize / 2) {
        put_(bytes);
        return;
      }
    }
    if (!bytes.empty()) std::memcpy(&room_[used_], bytes.data(), bytes.size());
    used_ += bytes.size();
  }

  void HandOver() {
    if (used_ > 0) put_(std::string_view(room_.get(), used_));
    used_ = 0;
  }

 private:
  static constexpr size_t kShortest = 255;  // the shortest text with a longer length
  static constexpr size_t kPieceSize = 256 * 1024;

  const std::function<void(std::string_view)>& put_;
  std::unique_ptr<char[]> room_ = std::make_unique_for_overwrite<char[]>(kPieceSize);
  size_t used_ = 0;
};

namespace {

// The bytes of the first `count` names of a plain file's field list, each a length byte and
// its text.
size_t BytesOfShortNames(std::string_view names, size_t count) {
  size_t at = 0;
  for (size_t i = 0; i < count; ++i) at += 1 + static_cast<unsigned char>(names[at]);
  return at;
}

}  // namespace

// Stores the register's `count` fields, head places or pairs, handing `storeOne` each place to
// compose; the places a loaded file holds and no change touched are stored from the file's
// bytes, which are what composing them gives. A register of a million names that a run adds
// a few groups to is stored in a few writes.
template <typename StoreOne>
void EqualBlood::StoreFields(StoredPieces& out, const FileFields& file, size_t count,
                             size_t namesPerField, StoreOne storeOne) {
  size_t place = 0;
  if (file.loaded > 0 && file.loaded <= count) {
    std::vector<uint32_t> changed = file.changed;
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    std::string_view rest = file.bytes;
    for (uint32_t next : changed) {
      size_t unchanged = BytesOfShortNames(rest, namesPerField * (next - place));
      out.AsTheyAre(rest.substr(0, unchanged));
      storeOne(next);
      rest.remove_prefix(unchanged);
      rest.remove_prefix(BytesOfShortNames(rest, namesPerField));
      place = next + size_t{1};
    }
    out.AsTheyAre(rest);
    place = file.loaded;
  }
  for (; place < count; ++place) storeOne(place);
}

void EqualBlood::StoreInPieces(const std::function<void(std::string_view)>& put) const {
  StoredPieces out(put);
  out.Encoded([&](Archive& ar) {
    ar.WriteCountedString(kVersion);
    ar.WriteInt32(static_cast<int32_t>(HeadCount()));
  });
  StoreFields(out, fileHeads_, headPlaces_.size(), 1, [&](size_t place) {
    uint32_t entry = headPlaces_[place];
    if (entry != kNone) out.Name(entries_[entry].Name());
  });
  out.Encoded([&](Archive& ar) { ar.WriteInt32(static_cast<int32_t>(pairs_.size())); });
  StoreFields(out, filePairs_, pairs_.size(), 2, [&](size_t place) {
    out.Name(entries_[pairs_[place].head].Name());
    out.Name(entries_[pairs_[place].member].Name());
  });
  out.HandOver();
}

// The entry of a pair's head, found by walking the heads in their order: a stored register
// lists its pairs in the order their groups were made, each group's first pair mostly in the
// order of the heads, so that the next head is mostly the one after the last found. That
// spares the index, whose places lie far apart in memory, a search for every pair.
class EqualBlood::HeadCursor {
 public:
  explicit HeadCursor(EqualBlood& reg) : reg_(reg) {}

  uint32_t EntryOf(std::string_view head) {
    if (last_ != kNone && SameName(reg_.entries_[last_].Name(), head)) return last_;
    const auto& places = reg_.headPlaces_;
    if (next_ < places.size() && places[next_] != kNone &&
        SameName(reg_.entries_[places[next_]].Name(), head)) {
      last_ = places[next_++];
      return last_;
    }
    last_ = reg_.FindOrAddEntry(head);
    const NameEntry& entry = reg_.entries_[last_];
    if (entry.IsHead()) next_ = entry.firstHeadPlace + size_t{1};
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
  auto prefetch = [&](std::string_view name) {
    if (!name.empty()) PrefetchEntry(HashOfName(name));
  };
  std::string scratch;
  ar.ReadCountedView("the version text", scratch);
  int32_t heads = ar.ReadInt32("the head count");
  // A register has about as many pairs as heads, and most members are new names: room for
  // twice the heads spares the index a second growth once the pair count is known.
  size_t expectedHeads = ExpectedEntries(heads, ar.Remaining(), 2);
  ReserveEntries(entries_.size() + std::min<uint64_t>(2 * expectedHeads, ar.Remaining() / 2));
  headPlaces_.reserve(headPlaces_.size() + expectedHeads);
  for (int32_t i = 0; i < heads; ++i) {
    prefetch(ar.PeekCountedView(kPrefetchAhead));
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
    prefetch(ar.PeekCountedView(2 * kPrefetchAhead + 1));  // a later pair's member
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

// Where the fields of a file lie whose every string has a one-byte length and which holds
// no byte after its last field: the form of every register this program stores. Such a file
// is whole, so that its names are read without a check and stay where they are.
struct EqualBlood::PlainLayout {
  size_t headsAt = 0;
  size_t heads = 0;
  size_t pairsAt = 0;
  size_t pairs = 0;
  size_t end = 0;
};

namespace {

// Steps over the fields of a file's bytes as the archive reads them, as long as every string
// is short; any other field stops it, and the file is left to the archive.
class PlainFields {
 public:
  explicit PlainFields(std::string_view bytes) : bytes_(bytes) {}

  size_t At() const { return at_; }
  bool AtEnd() const { return whole_ && at_ == bytes_.size(); }

  // A length byte must lie inside the file, and its text too, which the last one's end
  // shows: a text after one that the file cuts off has no length byte inside it. The archive
  // reads a text of a longer length, or one the file cuts off, its own way.
  void SkipStrings(size_t count) {
    const size_t size = bytes_.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.data());
    size_t at = at_;
    for (size_t i = 0; i < count && whole_; ++i) {
      whole_ = at < size && bytes[at] != kNoShortLength;
      if (whole_) at += 1 + size_t{bytes[at]};
    }
    whole_ = whole_ && at <= size;
    if (whole_) at_ = at;
  }

  // The count of entries a count field gives: none for zero or less.
  size_t Count() {
    if (!whole_ || bytes_.size() - at_ < 4) {
      whole_ = false;
      return 0;
    }
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= uint32_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    at_ += 4;
    int32_t count = static_cast<int32_t>(value);
    return count > 0 ? static_cast<size_t>(count) : 0;
  }

 private:
  static constexpr size_t kNoShortLength = 255;

  std::string_view bytes_;
  size_t at_ = 0;
  bool whole_ = true;
};

// The names of a plain file from a field on: each its length byte and its text.
class PlainNames {
 public:
  explicit PlainNames(const char* at) : at_(at) {}
  std::string_view Next() {
    size_t length = static_cast<unsigned char>(*at_);
    std::string_view name(at_ + 1, length);
    at_ += 1 + length;
    return name;
  }

 private:
  const char* at_;
};

struct HashedName {
  std::string_view name;
  size_t hash = 0;
};

size_t WithRoomToGrow(size_t count) { return count + count / 8; }

// Names are taken this many at a time: hashed, their places in the index asked for, then
// added, by when the memory has answered.
constexpr size_t kPrefetchBatch = 16;

}  // namespace

// Loads a plain file's fields as Load does, name for name in the same order, from views into
// bytes the texts hold.
void EqualBlood::LoadPlain(const char* bytes, const PlainLayout& layout) {
  // The fields keep their places in the register only where it held none before.
  constexpr size_t kCountSize = 4;
  if (headPlaces_.empty()) {
    std::string_view heads(bytes + layout.headsAt, layout.pairsAt - kCountSize - layout.headsAt);
    fileHeads_ = {heads, layout.heads, {}};
  }
  if (pairs_.empty()) {
    filePairs_ = {{bytes + layout.pairsAt, layout.end - layout.pairsAt}, layout.pairs, {}};
  }
  // A stored register's names are its heads and its pairs' members. The run adds the groups
  // it finds to the loaded ones: room for an eighth more spares it a copy of every table for
  // the first of them. Room that is never used is never touched, and costs no memory.
  ReserveEntries(entries_.size() + layout.heads + layout.pairs);
  headPlaces_.reserve(headPlaces_.size() + WithRoomToGrow(layout.heads));
  pairs_.reserve(pairs_.size() + WithRoomToGrow(layout.pairs));
  nextHeadedPair_.reserve(nextHeadedPair_.size() + WithRoomToGrow(layout.pairs));
  HashedName batch[kPrefetchBatch];
  auto hashed = [&](std::string_view name) {
    HashedName h{name, HashOfName(name)};
    PrefetchEntry(h.hash);
    return h;
  };

  PlainNames heads(bytes + layout.headsAt);
  for (size_t done = 0; done < layout.heads; done += kPrefetchBatch) {
    size_t count = std::min(kPrefetchBatch, layout.heads - done);
    for (size_t i = 0; i < count; ++i) batch[i] = hashed(heads.Next());
    for (size_t i = 0; i < count; ++i)
      AppendHead(FindOrAddEntry(batch[i].name, batch[i].hash, Text::Kept));
  }

  PlainNames pairs(bytes + layout.pairsAt);
  std::string_view pairHeads[kPrefetchBatch];
  HeadCursor cursor(*this);
  for (size_t done = 0; done < layout.pairs; done += kPrefetchBatch) {
    size_t count = std::min(kPrefetchBatch, layout.pairs - done);
    for (size_t i = 0; i < count; ++i) {
      pairHeads[i] = pairs.Next();
      batch[i] = hashed(pairs.Next());
    }
    for (size_t i = 0; i < count; ++i) {
      uint32_t headEntry = cursor.EntryOf(pairHeads[i]);
      AppendPair(headEntry, FindOrAddEntry(batch[i].name, batch[i].hash, Text::Kept));
    }
  }
}

// Whether the file's fields are plain, and where they lie.
bool EqualBlood::IsPlain(std::string_view bytes, PlainLayout& layout) {
  PlainFields fields(bytes);
  fields.SkipStrings(1);  // the version text
  layout.heads = fields.Count();
  layout.headsAt = fields.At();
  fields.SkipStrings(layout.heads);
  layout.pairs = fields.Count();
  layout.pairsAt = fields.At();
  fields.SkipStrings(2 * layout.pairs);
  layout.end = fields.At();
  return fields.AtEnd();
}

void EqualBlood::LoadPlainFile(std::unique_ptr<const RegisterFileBytes> file,
                               const PlainLayout& layout) {
  stamp_ = NextStamp();
  RestartJournal();
  const char* kept = file->data();
  texts_.Adopt(std::move(file));
  LoadPlain(kept, layout);
}

void EqualBlood::LoadFileBytes(std::string bytes, const std::string& path) {
  PlainLayout layout;
  if (IsPlain(bytes, layout)) {
    LoadPlainFile(std::make_unique<const RegisterFileBytes>(bytes.begin(), bytes.end()), layout);
    return;
  }
  Archive ar = Archive::LoadingFrom(std::move(bytes), path, kFileKind);
  Serialize(ar);
}

void EqualBlood::LoadFileBytes(RegisterFileBytes bytes, const std::string& path) {
  PlainLayout layout;
  if (IsPlain({bytes.data(), bytes.size()}, layout)) {
    LoadPlainFile(std::make_unique<const RegisterFileBytes>(std::move(bytes)), layout);
    return;
  }
  // Any other file is read by the archive, from a copy of its own.
  Archive ar = Archive::LoadingFrom(std::string(bytes.begin(), bytes.end()), path, kFileKind);
  Serialize(ar);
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
  RegisterFileBytes bytes = ReadWholeFile(file.get(), unknown ? 0 : size, readError);
  if (readError == 0) {
    reg.LoadFileBytes(std::move(bytes), path);
    return true;
  }
  // What lies before the failed read is kept, as far as it is whole; the failure reported is
  // the read's.
  Archive ar = Archive::LoadingFrom(std::string(bytes.begin(), bytes.end()), path, kFileKind);
  try {
    reg.Serialize(ar);
  } catch (const FileError&) {
  }
  throw FileError::FromErrno(readError, path);
}

// The new register is written beside the old one, piece by piece, and renamed over it only
// when all of it is on the disk, so that a full disk or a crash leaves the previous register
// whole.
void StoreEqualBloodFile(EqualBlood& reg, const std::string& path) {
  ReplaceFileWith(path, [&](std::FILE* file) {
    reg.StoreInPieces([&](std::string_view piece) {
      errno = 0;
      if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size())
        throw FileError::FromErrno(errno ? errno : EIO, path);
    });
  });
}
