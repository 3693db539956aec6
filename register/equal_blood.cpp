// The register's groups: the lookup of a name's head and the joining of two names.
#include "register/equal_blood.h"

#include <atomic>
#include <cstring>

namespace {

// A hash for short names, eight bytes at a time and mixed at the end so that the low bits,
// which choose the bucket, depend on every byte. The general byte hash of the library costs
// more than the rest of a lookup, and every name of every pedigree is looked up.
size_t HashOf(std::string_view name) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = name.size() * kMultiplier;
  const char* bytes = name.data();
  size_t left = name.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  uint64_t tail = 0;
  for (size_t i = 0; i < left; ++i)
    tail |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  hash = (hash ^ tail) * kMultiplier;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  return static_cast<size_t>(hash);
}

// The bits of the hash that the bucket keeps; the low bits already chose the bucket.
uint32_t HashBits(size_t hash) { return static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32); }

constexpr size_t kFewestBuckets = 64;

}  // namespace

uint64_t EqualBlood::NextStamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::string EqualBlood::FindHead(std::string_view name) const {
  uint32_t found = FindEntry(name);
  if (found == kNone) return {};
  const NameEntry& entry = entries_[found];
  if (entry.headEntries > 0) return entry.name;
  if (entry.firstMemberPair != kNone) return memberPairs_[entry.firstMemberPair].Head;
  return {};
}

int EqualBlood::AddEqualPair(std::string_view nameA, std::string_view nameB) {
  std::string headA = FindHead(nameA);
  std::string headB = FindHead(nameB);
  if (!headA.empty() && headA == headB) return 1;
  stamp_ = NextStamp();
  if (headA.empty() && headB.empty()) {
    AppendHead(std::string(nameA));
    AppendPair(std::string(nameA), std::string(nameB));
  } else if (headB.empty()) {
    AppendPair(headA, std::string(nameB));
  } else if (headA.empty()) {
    AppendPair(headB, std::string(nameA));
  } else {
    // The first name's group survives; the other head becomes an ordinary member.
    RemoveFirstHead(headB);
    RenameHead(headB, headA);
    AppendPair(headA, headB);
    if (2 * removedHeads_ > headNames_.size()) CompactHeads();
  }
  return 1;
}

std::vector<std::string> EqualBlood::HeadNames() const {
  std::vector<std::string> heads;
  heads.reserve(headNames_.size() - removedHeads_);
  ForEachHead([&heads](const std::string& head) { heads.push_back(head); });
  return heads;
}

void EqualBlood::AppendHead(std::string name) {
  headNames_.push_back(std::move(name));
  IndexHeadsFrom(headNames_.size() - 1);
}

// Enters the heads from `first` on, which are in headNames_ already, into the index.
void EqualBlood::IndexHeadsFrom(size_t first) {
  for (size_t place = first; place < headNames_.size(); ++place) {
    uint32_t owner = FindOrAddEntry(headNames_[place]);
    NameEntry& entry = entries_[owner];
    if (entry.headEntries++ == 0) entry.firstHeadPlace = static_cast<uint32_t>(place);
    headOwners_.push_back(owner);
  }
}

void EqualBlood::AppendPair(std::string head, std::string member) {
  uint32_t pair = static_cast<uint32_t>(memberPairs_.size());
  uint32_t headEntry = FindOrAddEntry(head);
  uint32_t memberEntry = FindOrAddEntry(member);
  nextHeadedPair_.push_back(kNone);
  NameEntry& byHead = entries_[headEntry];
  if (byHead.lastHeadedPair == kNone) {
    byHead.firstHeadedPair = pair;
  } else {
    nextHeadedPair_[byHead.lastHeadedPair] = pair;
  }
  byHead.lastHeadedPair = pair;
  NameEntry& byMember = entries_[memberEntry];
  if (byMember.firstMemberPair == kNone) byMember.firstMemberPair = pair;
  memberPairs_.push_back({std::move(head), std::move(member)});
}

void EqualBlood::RemoveFirstHead(std::string_view name) {
  uint32_t found = FindEntry(name);
  // Only a hand-made file has a pair without its head.
  if (found == kNone || entries_[found].headEntries == 0) return;
  NameEntry& entry = entries_[found];
  uint32_t place = entry.firstHeadPlace;
  headOwners_[place] = kNone;
  headNames_[place] = std::string();
  ++removedHeads_;
  entry.firstHeadPlace = kNone;
  if (--entry.headEntries == 0) return;
  // A hand-made file may list a head twice; the next of its places becomes the first.
  for (size_t next = place + 1; next < headOwners_.size(); ++next) {
    if (headOwners_[next] == found) {
      entry.firstHeadPlace = static_cast<uint32_t>(next);
      return;
    }
  }
}

// Every pair whose Head is `from` gets the Head `to`, keeping its place.
void EqualBlood::RenameHead(std::string_view from, const std::string& to) {
  uint32_t source = FindEntry(from);
  if (source == kNone || entries_[source].firstHeadedPair == kNone) return;
  for (uint32_t pair = entries_[source].firstHeadedPair; pair != kNone;
       pair = nextHeadedPair_[pair]) {
    memberPairs_[pair].Head = to;
  }
  uint32_t target = FindOrAddEntry(to);
  NameEntry& moved = entries_[source];
  NameEntry& joined = entries_[target];
  if (joined.lastHeadedPair == kNone) {
    joined.firstHeadedPair = moved.firstHeadedPair;
  } else {
    nextHeadedPair_[joined.lastHeadedPair] = moved.firstHeadedPair;
  }
  joined.lastHeadedPair = moved.lastHeadedPair;
  moved.firstHeadedPair = moved.lastHeadedPair = kNone;
}

// Closes the places that removed heads left, keeping the order of the rest.
void EqualBlood::CompactHeads() {
  size_t kept = 0;
  for (size_t place = 0; place < headNames_.size(); ++place) {
    uint32_t owner = headOwners_[place];
    if (owner == kNone) continue;
    NameEntry& entry = entries_[owner];
    if (entry.firstHeadPlace == place) entry.firstHeadPlace = static_cast<uint32_t>(kept);
    if (kept != place) {
      headNames_[kept] = std::move(headNames_[place]);
      headOwners_[kept] = owner;
    }
    ++kept;
  }
  headNames_.resize(kept);
  headOwners_.resize(kept);
  removedHeads_ = 0;
}

// ---- The index of names ----

uint32_t EqualBlood::FindEntry(std::string_view name) const {
  if (buckets_.empty()) return kNone;
  return buckets_[BucketOf(name, HashOf(name))].entry;
}

uint32_t EqualBlood::FindOrAddEntry(std::string_view name) {
  ReserveEntries(entries_.size() + 1);
  size_t hash = HashOf(name);
  Bucket& bucket = buckets_[BucketOf(name, hash)];
  if (bucket.entry != kNone) return bucket.entry;
  bucket = {static_cast<uint32_t>(entries_.size()), HashBits(hash)};
  entries_.push_back({std::string(name)});
  return bucket.entry;
}

// The bucket that holds `name`, or the empty one where it belongs.
size_t EqualBlood::BucketOf(std::string_view name, size_t hash) const {
  size_t mask = buckets_.size() - 1;
  uint32_t bits = HashBits(hash);
  for (size_t b = hash & mask;; b = (b + 1) & mask) {
    const Bucket& bucket = buckets_[b];
    if (bucket.entry == kNone) return b;
    if (bucket.hashBits == bits && entries_[bucket.entry].name == name) return b;
  }
}

// Makes room for `names` entries in all, so that at least half of the buckets stay empty.
void EqualBlood::ReserveEntries(size_t names) {
  if (2 * names <= buckets_.size()) return;
  size_t count = kFewestBuckets;
  while (count < 2 * names) count *= 2;
  entries_.reserve(names);
  Rehash(count);
}

void EqualBlood::Rehash(size_t bucketCount) {
  buckets_.assign(bucketCount, Bucket{});
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t hash = HashOf(entries_[i].name);
    buckets_[BucketOf(entries_[i].name, hash)] = {static_cast<uint32_t>(i), HashBits(hash)};
  }
}
