// Between a pedigree and the register (equal_blood_lookup.h).
#include "register/equal_blood_lookup.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "register/equal_blood.h"

namespace {

// The positions whose parents lie inside the pedigree and that are not the horse itself.
constexpr int kFirstScannedGeneration = 1;
constexpr int kLastScannedGeneration = kLastGeneration - 1;

// Every position's counting name at the start of an extraction: the head of its group when
// the register knows the horse, else its own name, empty for no horse. The scan compares the
// names' pool numbers (0 for empty) instead of their texts.
struct WorkingTable {
  std::array<PooledName, kSlotCount> names;

  uint32_t Id(SlotPos p) const { return names[FlatIndex(p)].Id(); }
  const PooledName& Name(SlotPos p) const { return names[FlatIndex(p)]; }
};

void BuildWorkingTable(const EqualBlood& reg, const CorvaneAnalyze& analysis,
                       RegisterLookup& lookup, WorkingTable& table) {
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      const PooledName& name = analysis.Slots[g][k].Name;
      PooledName counted = name;
      if (!name.empty()) {
        PooledName head = lookup.HeadOf(reg, name);
        if (!head.empty()) counted = head;
      }
      table.names[FlatIndex({g, k})] = counted;
    }
  }
}

// Positions with the same two parents, or the same two groups, in either role, share a key;
// 0 for a position that does not take part, because it or a parent is unknown.
uint64_t ParentsKey(const WorkingTable& table, SlotPos p) {
  uint64_t sire = table.Id(SireOf(p));
  uint64_t dam = table.Id(DamOf(p));
  if (table.Id(p) == 0 || sire == 0 || dam == 0) return 0;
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
    for (int g = kFirstScannedGeneration; g <= kLastScannedGeneration; ++g) {
      for (int k = 0; k < PositionsIn(g); ++k) {
        if (uint64_t key = ParentsKey(table, {g, k}); key != 0) Append({g, k}, key);
      }
    }
  }

  size_t Count() const { return count_; }
  SlotPos Position(size_t member) const { return positions_[member]; }
  // The next member under the same key, or kEnd.
  uint16_t Next(size_t member) const { return next_[member]; }

 private:
  // A pedigree has at most 510 positions that take part, so the table is at most half full.
  static constexpr size_t kMaxMembers = (1 << (kLastScannedGeneration + 1)) - 2;
  static constexpr size_t kBuckets = 1024;

  struct Bucket {
    uint64_t key = 0;
    uint32_t stamp = 0;
    uint16_t last = kEnd;
  };

  void Append(SlotPos p, uint64_t key) {
    auto member = static_cast<uint16_t>(count_++);
    positions_[member] = p;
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
  std::array<SlotPos, kMaxMembers> positions_{};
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

void RegisterLookup::Restart(NamePool& names) {
  names_ = &names;
  stamp_ = 0;
  heads_.Clear();
  keyed_.Clear();
  found_.clear();
}

// Every answer is forgotten when the register has changed since it was given.
PooledName RegisterLookup::HeadOf(const EqualBlood& reg, const PooledName& name) {
  if (stamp_ != reg.Stamp()) {
    stamp_ = reg.Stamp();
    heads_.Clear();
  } else if (const PooledName* known = heads_.Find(name)) {
    return *known;
  }
  return Ask(reg, name);
}

// Kept out of line, so that the answers already known cost no call.
[[gnu::noinline]] PooledName RegisterLookup::Ask(const EqualBlood& reg, const PooledName& name) {
  PooledName head = names_->Intern(reg.FindHead(name));
  heads_.Set(name, head);
  return head;
}

namespace {

void SetEntry(std::vector<EqualPair>& entries, size_t n, std::string_view head,
              std::string_view member) {
  if (n < entries.size()) {
    entries[n].Head.assign(head);
    entries[n].Member.assign(member);
  } else {
    entries.push_back({std::string(head), std::string(member)});
  }
}

}  // namespace

// The working table is not updated by the pairs joined during the scan: foals of horses
// joined here are joined by a later extraction over a pedigree that holds them.
int EqualBlood::ExtractEqualBlood(const CorvaneAnalyze& analysis, RegisterLookup& lookup) {
  WorkingTable& table = lookup.Tables().table;
  ParentGroups& groups = lookup.Tables().groups;
  BuildWorkingTable(*this, analysis, lookup, table);
  groups.Group(table);
  for (size_t i = 0; i < groups.Count(); ++i) {
    // Most keys have one position: nothing to join.
    if (groups.Next(i) == ParentGroups::kEnd) continue;
    SlotPos p = groups.Position(i);
    for (uint16_t j = groups.Next(i); j != ParentGroups::kEnd; j = groups.Next(j)) {
      SlotPos q = groups.Position(j);
      if (IsAncestorOf(q, p) || table.Id(p) == table.Id(q)) continue;
      AddEqualPair(table.Name(p), table.Name(q));
    }
  }
  return 1;
}

// A name met again takes the key of its first occurrence; a slot keyed before the call keeps
// its key unless an earlier unkeyed slot of the same name gives it one. Entries are written
// from entry 0 on; those beyond the 256 places of EqualEntries are dropped, and their
// positions are keyed all the same. The register does not change during the call, so the
// key of a name's first occurrence is the one the lookup gives for it again.
int FindEqualBlood(CorvaneAnalyze& analysis, const EqualBlood& reg, RegisterLookup& lookup) {
  // The names whose first occurrence has taken its key.
  PooledNameMap<bool>& keyed = lookup.Keyed();
  // The entries as pooled names first, so that the list's room is made once.
  std::vector<std::pair<PooledName, PooledName>>& found = lookup.Found();
  keyed.Clear();
  found.clear();
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      PedigreeSlot& slot = analysis.Slots[g][k];
      if (slot.Name.empty()) continue;
      bool met = keyed.Find(slot.Name) != nullptr;
      if (!met && !slot.EqualKey.empty()) continue;
      PooledName head = lookup.HeadOf(reg, slot.Name);
      slot.EqualKey = head.empty() ? slot.Name : head;
      if (met) continue;
      keyed.Set(slot.Name, true);
      if (!head.empty() && found.size() < CorvaneAnalyze::kMaxEqualEntries) {
        found.emplace_back(head, slot.Name);
      }
    }
  }
  std::vector<EqualPair>& entries = analysis.EqualEntries;
  if (entries.size() < found.size()) entries.reserve(found.size());
  for (size_t n = 0; n < found.size(); ++n) SetEntry(entries, n, found[n].first, found[n].second);
  return 1;
}
