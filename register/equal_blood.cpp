// The register's groups: the lookup of a name's head and the joining of two names.
#include "register/equal_blood.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>

#include "platform/name_hash.h"

namespace {

// The bits of the hash that the bucket keeps; the low bits already chose the bucket.
uint32_t HashBits(size_t hash) { return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32); }

constexpr size_t kFewestBuckets = 64;
constexpr uint64_t kMostBuckets = uint64_t{1} << 32;

// A loaded file's fields are stored from its bytes until they have had more changes than
// this and an eighth of their number.
constexpr size_t kFewestForgotten = 1024;

// A journal is kept up to this many changed names even for a small register.
constexpr size_t kShortestFullJournal = 4096;

}  // namespace

uint64_t EqualBlood::NextStamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

EqualBlood::EqualBlood(const EqualBlood& other)
    : stamp_(other.stamp_),
      headPlaces_(other.headPlaces_),
      removedHeads_(other.removedHeads_),
      pairs_(other.pairs_),
      nextHeadedPair_(other.nextHeadedPair_),
      entries_(other.entries_),
      buckets_(other.buckets_),
      entryMask_(other.entryMask_),
      journalStart_(other.journalStart_),
      changeMarks_(other.changeMarks_),
      changedEntries_(other.changedEntries_) {
  for (NameEntry& entry : entries_) entry.text = texts_.Keep(entry.Name()).data();
}

EqualBlood& EqualBlood::operator=(const EqualBlood& other) {
  if (this != &other) *this = EqualBlood(other);
  return *this;
}

std::vector<std::string> EqualBlood::HeadNames() const {
  std::vector<std::string> heads;
  heads.reserve(HeadCount());
  for (uint32_t entry : headPlaces_) {
    if (entry != kNone) heads.emplace_back(entries_[entry].Name());
  }
  return heads;
}

std::vector<EqualPair> EqualBlood::MemberPairs() const {
  std::vector<EqualPair> pairs;
  pairs.reserve(pairs_.size());
  for (const Pair& pair : pairs_) {
    pairs.push_back(
        {std::string(entries_[pair.head].Name()), std::string(entries_[pair.member].Name())});
  }
  return pairs;
}

std::string EqualBlood::FindHead(std::string_view name) const {
  return std::string(FindHeadView(name));
}

std::string_view EqualBlood::FindHeadView(std::string_view name) const {
  uint32_t head = HeadEntryOf(FindEntry(name));
  return head == kNone ? std::string_view() : entries_[head].Name();
}

uint32_t EqualBlood::HeadEntryOf(uint32_t found) const {
  if (found == kNone) return kNone;
  const NameEntry& entry = entries_[found];
  uint32_t head = kNone;
  if (entry.IsHead()) {
    head = found;
  } else if (entry.firstMemberPair != kNone) {
    head = pairs_[entry.firstMemberPair].head;
  }
  // A hand-made file may hold an empty name; as a head it counts as none.
  return head != kNone && entries_[head].Name().empty() ? kNone : head;
}

int EqualBlood::AddEqualPair(std::string_view nameA, std::string_view nameB) {
  uint32_t headA = HeadEntryOf(FindEntry(nameA));
  uint32_t headB = HeadEntryOf(FindEntry(nameB));
  if (headA != kNone && headA == headB) return 1;
  BeginChange();
  if (headA == kNone && headB == kNone) {
    uint32_t a = FindOrAddEntry(nameA);
    AppendHead(a);
    uint32_t b = FindOrAddEntry(nameB);
    AppendPair(a, b);
    Touched(a);
    Touched(b);
  } else if (headB == kNone) {
    uint32_t b = FindOrAddEntry(nameB);
    AppendPair(headA, b);
    Touched(b);
  } else if (headA == kNone) {
    uint32_t a = FindOrAddEntry(nameA);
    AppendPair(headB, a);
    Touched(a);
  } else {
    // The first name's group survives; the other head becomes an ordinary member.
    Touched(headB);
    RemoveFirstHead(headB);
    RenameHead(headB, headA);
    AppendPair(headA, headB);
  }
  EndChange();
  return 1;
}

void EqualBlood::AppendHead(uint32_t entry) {
  NameEntry& name = entries_[entry];
  if (name.IsHead()) {
    name.morePlaces = 1;
  } else {
    name.firstHeadPlace = static_cast<uint32_t>(headPlaces_.size()) & kNoPlace;
  }
  headPlaces_.push_back(entry);
}

void EqualBlood::AppendPair(uint32_t head, uint32_t member) {
  uint32_t pair = static_cast<uint32_t>(pairs_.size());
  NameEntry& byHead = entries_[head];
  nextHeadedPair_.push_back(byHead.firstHeadedPair);
  byHead.firstHeadedPair = pair;
  NameEntry& byMember = entries_[member];
  if (byMember.firstMemberPair == kNone) byMember.firstMemberPair = pair;
  pairs_.push_back({head, member});
}

void EqualBlood::RemoveFirstHead(uint32_t found) {
  // Only a hand-made file has a pair without its head.
  if (found == kNone || !entries_[found].IsHead()) return;
  NameEntry& entry = entries_[found];
  uint32_t place = entry.firstHeadPlace;
  headPlaces_[place] = kNone;
  fileHeads_.ChangedAt(place);
  ++removedHeads_;
  entry.firstHeadPlace = kNoPlace;
  if (!entry.morePlaces) return;
  // A hand-made file may list a head twice: the next of its places becomes the first, and may
  // have more behind it.
  entry.morePlaces = 0;
  for (size_t next = place + 1; next < headPlaces_.size(); ++next) {
    if (headPlaces_[next] == found) {
      entry.firstHeadPlace = static_cast<uint32_t>(next) & kNoPlace;
      entry.morePlaces = 1;
      return;
    }
  }
}

// Every pair whose Head is `from` gets the Head `to`, keeping its place; its member's answer
// may change with it.
void EqualBlood::RenameHead(uint32_t source, uint32_t target) {
  if (source == kNone || entries_[source].firstHeadedPair == kNone) return;
  uint32_t last = kNone;
  for (uint32_t pair = entries_[source].firstHeadedPair; pair != kNone;
       pair = nextHeadedPair_[pair]) {
    pairs_[pair].head = target;
    filePairs_.ChangedAt(pair);
    Touched(pairs_[pair].member);
    last = pair;
  }
  NameEntry& moved = entries_[source];
  NameEntry& joined = entries_[target];
  nextHeadedPair_[last] = joined.firstHeadedPair;
  joined.firstHeadedPair = moved.firstHeadedPair;
  moved.firstHeadedPair = kNone;
}

void EqualBlood::FileFields::ChangedAt(size_t place) {
  if (place >= loaded) return;
  changed.push_back(static_cast<uint32_t>(place));
  if (changed.size() > kFewestForgotten + loaded / 8) *this = FileFields();
}

// ---- The journal of changes ----

void EqualBlood::BeginChange() { stamp_ = NextStamp(); }

void EqualBlood::EndChange() {
  if (changedEntries_.size() > std::max(kShortestFullJournal, entries_.size())) {
    RestartJournal();
  } else {
    changeMarks_.push_back({stamp_, changedEntries_.size()});
  }
}

void EqualBlood::RestartJournal() {
  journalStart_ = stamp_;
  changeMarks_.clear();
  changedEntries_.clear();
}

// Where the changes since `stamp` begin in the list of changed entries.
bool EqualBlood::JournalPlaceOf(uint64_t stamp, size_t& place) const {
  if (stamp == journalStart_) {
    place = 0;
    return true;
  }
  auto mark =
      std::lower_bound(changeMarks_.begin(), changeMarks_.end(), stamp,
                       [](const ChangeMark& m, uint64_t wanted) { return m.stamp < wanted; });
  if (mark == changeMarks_.end() || mark->stamp != stamp) return false;
  place = mark->namesEnd;
  return true;
}

std::string_view EqualBlood::NameTexts::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > kBlockSize - used_) {
    size_t size = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    used_ = 0;
    if (size > kBlockSize) {
      // A name longer than a block gets one of its own; the last block stays full.
      std::memcpy(blocks_.back().get(), text.data(), text.size());
      used_ = kBlockSize;
      return {blocks_.back().get(), text.size()};
    }
  }
  char* at = blocks_.back().get() + used_;
  std::memcpy(at, text.data(), text.size());
  used_ += text.size();
  return {at, text.size()};
}

void EqualBlood::NameTexts::Adopt(std::unique_ptr<const RegisterFileBytes> file) {
  files_.push_back(std::move(file));
}

// ---- The index of names ----

uint32_t EqualBlood::FindEntry(std::string_view name) const {
  if (buckets_.empty()) return kNone;
  const Bucket& bucket = buckets_[BucketOf(name, HashOfName(name))];
  return bucket.Empty() ? kNone : bucket.Entry(entryMask_);
}

uint32_t EqualBlood::FindOrAddEntry(std::string_view name) {
  return FindOrAddEntry(name, HashOfName(name));
}

uint32_t EqualBlood::FindOrAddEntry(std::string_view name, size_t hash, Text text) {
  if (2 * (entries_.size() + 1) >= buckets_.size()) ReserveEntries(entries_.size() + 1);
  Bucket& bucket = buckets_[BucketOf(name, hash)];
  if (!bucket.Empty()) return bucket.Entry(entryMask_);
  auto entry = static_cast<uint32_t>(entries_.size());
  bucket = Bucket(entry, HashBits(hash), entryMask_);
  entries_.emplace_back(text == Text::Kept ? name : texts_.Keep(name));
  return entry;
}

void EqualBlood::PrefetchEntry(size_t hash) const {
  __builtin_prefetch(&buckets_[hash & (buckets_.size() - 1)]);
}

// The bucket that holds `name`, or the empty one where it belongs.
size_t EqualBlood::BucketOf(std::string_view name, size_t hash) const {
  size_t mask = buckets_.size() - 1;
  uint32_t bits = HashBits(hash);
  for (size_t b = hash & mask;; b = (b + 1) & mask) {
    const Bucket& bucket = buckets_[b];
    if (bucket.Empty()) return b;
    if (bucket.HashBitsAre(bits, entryMask_) &&
        SameName(entries_[bucket.Entry(entryMask_)].Name(), name))
      return b;
  }
}

// Makes room for `names` entries in all, so that more than half of the buckets stay empty, and
// for as many as the buckets take before they grow again: the entries are not copied before.
void EqualBlood::ReserveEntries(size_t names) {
  if (2 * names < buckets_.size()) return;
  size_t count = kFewestBuckets;
  while (count <= 2 * names) count *= 2;
  // A bucket's entry number plus one takes as many bits as the index's size less one.
  if (count > kMostBuckets) throw std::bad_alloc();
  entries_.reserve(count / 2);
  Rehash(count);
}

void EqualBlood::Rehash(size_t bucketCount) {
  buckets_.assign(bucketCount, Bucket());
  entryMask_ = static_cast<uint32_t>(bucketCount / 2 - 1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t hash = HashOfName(entries_[i].Name());
    buckets_[BucketOf(entries_[i].Name(), hash)] =
        Bucket(static_cast<uint32_t>(i), HashBits(hash), entryMask_);
  }
}
