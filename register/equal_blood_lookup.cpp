// Between a pedigree and the register (equal_blood_lookup.h).
#include "register/equal_blood_lookup.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "register/equal_blood.h"

namespace {

// The positions as flat numbers (FlatIndex): the sire of f is 2f + 1, its dam 2f + 2. Those
// scanned are the ones whose parents lie inside the pedigree and that are not the horse
// itself, generations 1 to 8, in the order of generation and index.
constexpr int kFirstScanned = 1;
constexpr int kScannedEnd = PositionsIn(kLastGeneration) - 1;

constexpr int SireFlat(int flat) { return 2 * flat + 1; }
constexpr int DamFlat(int flat) { return 2 * flat + 2; }

// Whether `ancestor` lies behind `p`: shifted back to p's generation, it is p.
constexpr bool LiesBehind(int ancestor, int p) {
  auto a = static_cast<unsigned>(ancestor + 1);
  auto q = static_cast<unsigned>(p + 1);
  int generations = std::bit_width(a) - std::bit_width(q);
  return generations > 0 && (a >> generations) == q;
}

// Every position's counting name at the start of an extraction: the head of its group when
// the register knows the horse, else its own name, empty for no horse; and the name's pool
// number (0 for empty), which the scan compares instead of the text.
struct WorkingTable {
  std::array<uint32_t, kSlotCount> ids;
  std::array<PooledName, kSlotCount> names;
};

// Positions with the same two parents, or the same two groups, in either role, share a key;
// 0 for a position that does not take part, because it or a parent is unknown.
uint64_t ParentsKey(const WorkingTable& table, int flat) {
  uint64_t sire = table.ids[SireFlat(flat)];
  uint64_t dam = table.ids[DamFlat(flat)];
  if (table.ids[flat] == 0 || sire == 0 || dam == 0) return 0;
  return sire < dam ? (sire << 32 | dam) : (dam << 32 | sire);
}

// The positions that take part, in scan order, each linked to the next one of its key. Only
// positions under one key can be joined, so each is compared with the later ones of its key
// alone, and the joins come in the order of the full pairwise scan. The chains are made
// through a small open-addressed table from a key to the last position met under it; each
// horse has its own stamp in the table, so that it needs no clearing between horses.
class ParentGroups {
 public:
  static constexpr uint16_t kEnd = UINT16_MAX;

  void Group(const WorkingTable& table) {
    if (++stamp_ == 0) {
      for (Bucket& b : buckets_) b.stamp = 0;
      stamp_ = 1;
    }
    count_ = 0;
    for (int flat = kFirstScanned; flat < kScannedEnd; ++flat) {
      if (uint64_t key = ParentsKey(table, flat); key != 0) Append(flat, key);
    }
  }

  size_t Count() const { return count_; }
  // The flat number of a member.
  int Position(size_t member) const { return positions_[member]; }
  // The next member under the same key, or kEnd.
  uint16_t Next(size_t member) const { return next_[member]; }

 private:
  // A pedigree has at most 510 positions that take part, so the table is at most half full.
  static constexpr size_t kMaxMembers = kScannedEnd - kFirstScanned;
  static constexpr size_t kBuckets = 1024;

  struct Bucket {
    uint64_t key = 0;
    uint32_t stamp = 0;
    uint16_t last = kEnd;
  };

  void Append(int flat, uint64_t key) {
    auto member = static_cast<uint16_t>(count_++);
    positions_[member] = static_cast<int16_t>(flat);
    next_[member] = kEnd;
    Bucket& bucket = BucketOf(key);
    if (bucket.stamp == stamp_) {
      next_[bucket.last] = member;
    } else {
      bucket.stamp = stamp_;
      bucket.key = key;
    }
    bucket.last = member;
  }

  Bucket& BucketOf(uint64_t key) {
    size_t b = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 54);  // 10 bits
    while (buckets_[b].stamp == stamp_ && buckets_[b].key != key) b = (b + 1) % kBuckets;
    return buckets_[b];
  }

  std::array<Bucket, kBuckets> buckets_{};
  uint32_t stamp_ = 0;
  size_t count_ = 0;
  std::array<int16_t, kMaxMembers> positions_{};
  std::array<uint16_t, kMaxMembers> next_{};
};

}  // namespace

struct ExtractionTables {
  WorkingTable table;
  ParentGroups groups;
};

RegisterLookup::RegisterLookup(NamePool& names)
    : names_(&names), tables_(std::make_unique<ExtractionTables>()) {}

RegisterLookup::~RegisterLookup() = default;

PooledName RegisterLookup::HeadOf(const EqualBlood& reg, PooledName name) {
  if (stamp_ != reg.Stamp()) Follow(reg);
  if (const PooledName* known = heads_.Find(name)) return *known;
  return Ask(reg, name);
}

// A name not in the pool has no answer kept. A register that cannot tell what changed may
// have changed any answer.
[[gnu::noinline]] void RegisterLookup::Follow(const EqualBlood& reg) {
  bool told = reg.ForEachChangeSince(stamp_, [&](std::string_view changed) {
    PooledName name = names_->Find(changed);
    if (!name.empty() && heads_.Find(name) != nullptr) Ask(reg, name);
  });
  if (!told) heads_.Clear();
  stamp_ = reg.Stamp();
}

// Kept out of line, so that the answers already known cost no call.
[[gnu::noinline]] PooledName RegisterLookup::Ask(const EqualBlood& reg, PooledName name) {
  PooledName head = names_->Intern(reg.FindHeadView(name));
  heads_.Set(name, head);
  return head;
}

// The register does not change while the table is built: its changes are followed once, and
// each name is looked up among the answers kept.
void RegisterLookup::BuildWorkingTable(const EqualBlood& reg, const PositionNames& positions) {
  if (stamp_ != reg.Stamp()) Follow(reg);
  WorkingTable& table = tables_->table;
  for (int flat = 0; flat < kSlotCount; ++flat) {
    PooledName counted = positions[flat];
    if (!counted.empty()) {
      const PooledName* known = heads_.Find(counted);
      PooledName head = known != nullptr ? *known : Ask(reg, counted);
      if (!head.empty()) counted = head;
    }
    table.ids[flat] = counted.Id();
    table.names[flat] = counted;
  }
}

namespace {

// A new entry is made in its place and its texts copied there, with no strings in between.
void SetEntry(std::vector<EqualPair>& entries, size_t n, std::string_view head,
              std::string_view member) {
  EqualPair& entry = n < entries.size() ? entries[n] : entries.emplace_back();
  entry.Head.assign(head);
  entry.Member.assign(member);
}

}  // namespace

// The working table is not updated by the pairs joined during the scan: foals of horses
// joined here are joined by a later extraction over a pedigree that holds them.
int ExtractEqualBlood(EqualBlood& reg, const PositionNames& positions, RegisterLookup& lookup) {
  WorkingTable& table = lookup.tables_->table;
  ParentGroups& groups = lookup.tables_->groups;
  lookup.BuildWorkingTable(reg, positions);
  groups.Group(table);
  for (size_t i = 0; i < groups.Count(); ++i) {
    // Most keys have one position: nothing to join.
    if (groups.Next(i) == ParentGroups::kEnd) continue;
    int p = groups.Position(i);
    for (uint16_t j = groups.Next(i); j != ParentGroups::kEnd; j = groups.Next(j)) {
      int q = groups.Position(j);
      if (table.ids[p] == table.ids[q] || LiesBehind(q, p)) continue;
      reg.AddEqualPair(table.names[p], table.names[q]);
    }
  }
  return 1;
}

// The slots lie in one array in flat order.
int EqualBlood::ExtractEqualBlood(const CorvaneAnalyze& analysis, RegisterLookup& lookup) {
  PositionNames positions;
  const PedigreeSlot* slots = analysis.Slots[0].data();
  for (int flat = 0; flat < kSlotCount; ++flat) positions[flat] = slots[flat].Name;
  return ::ExtractEqualBlood(*this, positions, lookup);
}

// A name met again takes the key of its first occurrence; a slot keyed before the call keeps
// its key unless an earlier unkeyed slot of the same name gives it one. Entries are written
// from entry 0 on; those beyond the 256 places of EqualEntries are dropped, and their
// positions are keyed all the same.
int FindEqualBlood(CorvaneAnalyze& analysis, const EqualBlood& reg, RegisterLookup& lookup) {
  // The names whose first occurrence has taken its key, with that key.
  PooledNameMap<PooledName>& keyed = lookup.keyed_;
  // The entries as pooled names first, so that the list's room is made once.
  std::vector<std::pair<PooledName, PooledName>>& found = lookup.found_;
  keyed.Clear();
  found.clear();
  // The slots lie in one array in flat order.
  PedigreeSlot* slots = analysis.Slots[0].data();
  for (int flat = 0; flat < kSlotCount; ++flat) {
    PedigreeSlot& slot = slots[flat];
    if (slot.Name.empty()) continue;
    if (const PooledName* key = keyed.Find(slot.Name)) {
      slot.EqualKey = *key;
      continue;
    }
    if (!slot.EqualKey.empty()) continue;
    PooledName head = lookup.HeadOf(reg, slot.Name);
    slot.EqualKey = head.empty() ? slot.Name : head;
    keyed.Set(slot.Name, slot.EqualKey);
    if (!head.empty() && found.size() < CorvaneAnalyze::kMaxEqualEntries) {
      found.emplace_back(head, slot.Name);
    }
  }
  std::vector<EqualPair>& entries = analysis.EqualEntries;
  if (entries.size() < found.size()) entries.reserve(found.size());
  for (size_t n = 0; n < found.size(); ++n) SetEntry(entries, n, found[n].first, found[n].second);
  return 1;
}
