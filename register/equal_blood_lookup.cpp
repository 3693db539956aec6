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

// Two parents as one key, the same in either role.
constexpr uint64_t ParentsKey(uint64_t sire, uint64_t dam) {
  return sire < dam ? (sire << 32 | dam) : (dam << 32 | sire);
}

constexpr size_t KeyHash(uint64_t key) {
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
}

// The members of a pedigree's groups of parents, in scan order, each linked to the next one
// of its key. Only positions under one key can be joined, so each is compared with the later
// ones of its key alone, and the joins come in the order of the full pairwise scan. The
// chains are made through a small open-addressed table from a key to its group and the last
// member met under it; each horse has its own stamp in the table, so that it needs no
// clearing between horses.
class ParentGroups {
 public:
  static constexpr uint16_t kEnd = UINT16_MAX;

  void Begin() {
    if (++stamp_ == 0) {
      for (Bucket& b : buckets_) b.stamp = 0;
      stamp_ = 1;
    }
    count_ = 0;
    groups_ = 0;
  }

  // The next member, under `key`; its group, numbered from 0 in the order the keys are met.
  uint16_t Append(uint64_t key) {
    auto member = static_cast<uint16_t>(count_++);
    next_[member] = kEnd;
    Bucket& bucket = BucketOf(key);
    if (bucket.stamp == stamp_) {
      next_[bucket.last] = member;
    } else {
      bucket.stamp = stamp_;
      bucket.key = key;
      bucket.group = static_cast<uint16_t>(groups_++);
    }
    bucket.last = member;
    return bucket.group;
  }

  // The next member under the same key, or kEnd.
  uint16_t Next(size_t member) const { return next_[member]; }
  // The keys met since Begin.
  size_t Groups() const { return groups_; }

 private:
  // A pedigree has at most 510 positions that take part, so the table is at most half full.
  static constexpr size_t kMaxMembers = kScannedEnd - kFirstScanned;
  static constexpr size_t kBuckets = 1024;

  struct Bucket {
    uint64_t key = 0;
    uint32_t stamp = 0;
    uint16_t last = kEnd;
    uint16_t group = 0;
  };

  Bucket& BucketOf(uint64_t key) {
    size_t b = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 54);  // 10 bits
    while (buckets_[b].stamp == stamp_ && buckets_[b].key != key) b = (b + 1) % kBuckets;
    return buckets_[b];
  }

  std::array<Bucket, kBuckets> buckets_{};
  uint32_t stamp_ = 0;
  size_t count_ = 0;
  size_t groups_ = 0;
  std::array<uint16_t, kMaxMembers> next_{};
};

// The groups of a horse being prepared, found by the lower index of their parents' names
// into an array and a short list, and the members' chains.
struct PreparedGroups {
  static constexpr uint16_t kEnd = UINT16_MAX;
  static constexpr size_t kMaxMembers = kScannedEnd - kFirstScanned;
  std::array<uint32_t, kSlotCount> lowStamp{};
  std::array<uint16_t, kSlotCount> firstOfLow{};
  std::array<uint16_t, kMaxMembers> nextOfLow{};
  std::array<uint16_t, kMaxMembers> lastMember{};
  std::array<uint16_t, kMaxMembers> next{};
  uint32_t stamp = 0;
};

}  // namespace

// Every position's counting name at the start of an extraction from positions: the head of
// its group when the register knows the horse, else its own name, empty for no horse; and
// the name's pool number (0 for empty), which the scan compares instead of the text.
struct WorkingTable {
  std::array<uint32_t, kSlotCount> ids;
  std::array<PooledName, kSlotCount> names;
};

// Of the horse being prepared: the index of each name met, into its input's names, while its
// stamp is the horse's. A pedigree has at most kSlotCount names, so a table of twice as many
// places, open-addressed by the pool number, holds them; one by pool number would grow with
// the run's names on every worker.
struct FirstMetNames {
  static constexpr size_t kPlaces = 2 * 1024;
  static_assert(kPlaces >= 2 * kSlotCount);
  struct Place {
    uint32_t stamp = 0;
    uint32_t id = 0;
    uint16_t index = 0;
  };
  static size_t PlaceOf(uint32_t id) { return (id * 0x9E3779B1u) >> (32 - 11); }
  std::array<Place, kPlaces> places;
};
static_assert(FirstMetNames::kPlaces == size_t{1} << 11);

struct ExtractionTables {
  FirstMetNames firstMet;
  WorkingTable table;
  ParentGroups groups;
  PreparedGroups prepared;
  std::array<int16_t, kScannedEnd - kFirstScanned> scanned;  // the positions that take part
};

ExtractionInput::ExtractionInput() = default;
ExtractionInput::~ExtractionInput() = default;

const ExtractionInput::KeyedGroup* ExtractionInput::GroupOf(uint64_t key) const {
  const size_t mask = keyTable_.size() - 1;
  for (size_t at = KeyHash(key) & mask; keyTable_[at].key != 0; at = (at + 1) & mask) {
    if (keyTable_[at].key == key) return &keyTable_[at];
  }
  return nullptr;
}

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

// Every name is given its index in the order of first positions; a position that names no
// horse takes no part. The lists are written through their data, each made as long as it
// can be first and cut to what it holds after.
void RegisterLookup::PrepareExtraction(const std::array<uint32_t, kSlotCount>& numbers,
                                       ExtractionInput& input) {
  constexpr uint16_t kNoName = UINT16_MAX;
  constexpr uint16_t kEnd = PreparedGroups::kEnd;
  std::array<FirstMetNames::Place, FirstMetNames::kPlaces>& firstMet = tables_->firstMet.places;
  if (++prepared_ == 0) {
    for (FirstMetNames::Place& met : firstMet) met.stamp = 0;
    prepared_ = 1;
  }
  std::array<uint16_t, kSlotCount> index;
  std::array<uint32_t, kSlotCount> distinct;
  uint16_t nameCount = 0;
  for (int flat = 0; flat < kSlotCount; ++flat) {
    uint32_t id = numbers[flat];
    if (id == 0) {
      index[flat] = kNoName;
      continue;
    }
    size_t at = FirstMetNames::PlaceOf(id);
    while (firstMet[at].stamp == prepared_ && firstMet[at].id != id) {
      at = (at + 1) & (FirstMetNames::kPlaces - 1);
    }
    FirstMetNames::Place& met = firstMet[at];
    if (met.stamp != prepared_) {
      met = {prepared_, id, nameCount};
      distinct[nameCount++] = id;
    }
    index[flat] = met.index;
  }
  input.names_.resize(nameCount);
  names_->NamesOf(distinct.data(), nameCount, input.names_.data());

  PreparedGroups& work = tables_->prepared;
  if (++work.stamp == 0) {
    work.lowStamp.fill(0);
    work.stamp = 1;
  }
  input.members_.resize(PreparedGroups::kMaxMembers);
  input.groups_.resize(PreparedGroups::kMaxMembers);
  ExtractionInput::Member* members = input.members_.data();
  ExtractionInput::Parents* groups = input.groups_.data();
  uint16_t memberCount = 0;
  uint16_t groupCount = 0;
  for (int flat = kFirstScanned; flat < kScannedEnd; ++flat) {
    uint16_t self = index[flat], sire = index[SireFlat(flat)], dam = index[DamFlat(flat)];
    if (self == kNoName || sire == kNoName || dam == kNoName) continue;
    uint16_t low = std::min(sire, dam), high = std::max(sire, dam);
    uint16_t group = work.lowStamp[low] == work.stamp ? work.firstOfLow[low] : kEnd;
    while (group != kEnd && groups[group].dam != high) group = work.nextOfLow[group];
    const uint16_t member = memberCount++;
    work.next[member] = kEnd;
    if (group == kEnd) {
      group = groupCount++;
      groups[group] = {low, high};
      work.nextOfLow[group] = work.lowStamp[low] == work.stamp ? work.firstOfLow[low] : kEnd;
      work.lowStamp[low] = work.stamp;
      work.firstOfLow[low] = group;
    } else {
      work.next[work.lastMember[group]] = member;
    }
    work.lastMember[group] = member;
    members[member] = {static_cast<int16_t>(flat), self, group};
  }
  input.members_.resize(memberCount);
  input.groups_.resize(groupCount);

  // Every group has a key of its own; no name has the pool number 0, so no key is 0.
  const size_t places = std::bit_ceil(2 * static_cast<size_t>(groupCount) + 2);
  input.keyTable_.assign(places, {0, 0});
  ExtractionInput::KeyedGroup* table = input.keyTable_.data();
  for (uint16_t g = 0; g < groupCount; ++g) {
    uint64_t key = ParentsKey(distinct[groups[g].sire], distinct[groups[g].dam]);
    size_t at = KeyHash(key) & (places - 1);
    while (table[at].key != 0) at = (at + 1) & (places - 1);
    table[at] = {key, g};
  }

  input.joins_.clear();
  for (uint16_t i = 0; i < memberCount; ++i) {
    const ExtractionInput::Member p = members[i];
    for (uint16_t j = work.next[i]; j != kEnd; j = work.next[j]) {
      const ExtractionInput::Member q = members[j];
      if (p.self == q.self || LiesBehind(q.flat, p.flat)) continue;
      input.joins_.emplace_back(i, j);
    }
  }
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

// The register does not change while the names are counted: its changes are followed once,
// and each name is looked up among the answers kept.
bool RegisterLookup::CountNames(const EqualBlood& reg, const ExtractionInput& input) {
  if (stamp_ != reg.Stamp()) Follow(reg);
  const size_t count = input.names_.size();
  counted_.resize(count);
  moved_.resize(count);
  bool anyMoved = false;
  for (size_t k = 0; k < count; ++k) {
    PooledName name = input.names_[k];
    const PooledName* known = heads_.Find(name);
    PooledName head = known != nullptr ? *known : Ask(reg, name);
    bool moved = !head.empty() && head != name;
    counted_[k] = moved ? head : name;
    moved_[k] = moved ? 1 : 0;
    anyMoved |= moved;
  }
  return anyMoved;
}

// Groups whose parents both count as themselves keep their keys, which differ; a group with
// a parent counted under another name may meet one of those, or another such group, which
// the table of keys met tells.
bool RegisterLookup::GroupsMeet(const ExtractionInput& input) {
  auto moved = [&](const ExtractionInput::Parents& p) { return moved_[p.sire] || moved_[p.dam]; };
  ParentGroups& movedKeys = tables_->groups;
  movedKeys.Begin();
  for (const ExtractionInput::Parents& parents : input.groups_) {
    if (!moved(parents)) continue;
    uint64_t key = ParentsKey(counted_[parents.sire].Id(), counted_[parents.dam].Id());
    const ExtractionInput::KeyedGroup* same = input.GroupOf(key);
    if (same != nullptr && !moved(input.groups_[same->group])) return true;
    size_t met = movedKeys.Groups();
    movedKeys.Append(key);
    if (movedKeys.Groups() == met) return true;
  }
  return false;
}

void RegisterLookup::JoinByCountingNames(EqualBlood& reg, const ExtractionInput& input) {
  const std::vector<ExtractionInput::Member>& members = input.members_;
  ParentGroups& groups = tables_->groups;
  groups.Begin();
  for (const ExtractionInput::Member& member : members) {
    const ExtractionInput::Parents& parents = input.groups_[member.group];
    groups.Append(ParentsKey(counted_[parents.sire].Id(), counted_[parents.dam].Id()));
  }
  for (size_t i = 0; i < members.size(); ++i) {
    // Most keys have one position: nothing to join.
    if (groups.Next(i) == ParentGroups::kEnd) continue;
    PooledName p = counted_[members[i].self];
    for (uint16_t j = groups.Next(i); j != ParentGroups::kEnd; j = groups.Next(j)) {
      PooledName q = counted_[members[j].self];
      if (p == q || LiesBehind(members[j].flat, members[i].flat)) continue;
      reg.AddEqualPair(p, q);
    }
  }
}

namespace {

// A new entry takes the strings of a spare one, when there is one, and its texts are copied
// into them, with no strings in between.
void SetEntry(std::vector<EqualPair>& entries, size_t n, std::string_view head,
              std::string_view member, std::vector<EqualPair>& spare) {
  if (n >= entries.size()) {
    if (spare.empty()) {
      entries.emplace_back();
    } else {
      entries.push_back(std::move(spare.back()));
      spare.pop_back();
    }
  }
  EqualPair& entry = entries[n];
  entry.Head.assign(head);
  entry.Member.assign(member);
}

}  // namespace

// The counting names are not updated by the pairs joined during the scan: foals of horses
// joined here are joined by a later extraction over a pedigree that holds them. While the
// groups of parents' names are the groups of their counting names, the joins prepared are
// the joins, less those of two names counted as one.
int ExtractEqualBlood(EqualBlood& reg, const ExtractionInput& input, RegisterLookup& lookup) {
  if (lookup.CountNames(reg, input) && lookup.GroupsMeet(input)) {
    lookup.JoinByCountingNames(reg, input);
    return 1;
  }
  const std::vector<ExtractionInput::Member>& members = input.members_;
  for (const auto& [i, j] : input.joins_) {
    PooledName p = lookup.counted_[members[i].self];
    PooledName q = lookup.counted_[members[j].self];
    if (p != q) reg.AddEqualPair(p, q);
  }
  return 1;
}

// In one pass, where the horse is read: the working table of counting names, the positions
// that take part grouped by their parents' counting names, and the joins of each group.
int ExtractEqualBlood(EqualBlood& reg, const PositionNames& positions, RegisterLookup& lookup) {
  const WorkingTable& table = lookup.tables_->table;
  ParentGroups& chains = lookup.tables_->groups;
  std::array<int16_t, kScannedEnd - kFirstScanned>& scanned = lookup.tables_->scanned;
  lookup.BuildWorkingTable(reg, positions);
  chains.Begin();
  size_t count = 0;
  for (int flat = kFirstScanned; flat < kScannedEnd; ++flat) {
    uint32_t sire = table.ids[SireFlat(flat)], dam = table.ids[DamFlat(flat)];
    if (table.ids[flat] == 0 || sire == 0 || dam == 0) continue;
    scanned[count++] = static_cast<int16_t>(flat);
    chains.Append(ParentsKey(sire, dam));
  }
  for (size_t i = 0; i < count; ++i) {
    // Most keys have one position: nothing to join.
    if (chains.Next(i) == ParentGroups::kEnd) continue;
    int p = scanned[i];
    for (uint16_t j = chains.Next(i); j != ParentGroups::kEnd; j = chains.Next(j)) {
      int q = scanned[j];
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
//
// Most positions repeat a name met before: the table of keys by pool number is held in locals,
// so that such a position costs a load and a compare.
int FindEqualBlood(CorvaneAnalyze& analysis, const EqualBlood& reg, RegisterLookup& lookup) {
  // The names whose first occurrence has taken its key, with that key.
  std::vector<RegisterLookup::Keyed>& keyedTable = lookup.keyed_;
  if (++lookup.lookedUp_ == 0) {
    for (RegisterLookup::Keyed& keyed : keyedTable) keyed.stamp = 0;
    lookup.lookedUp_ = 1;
  }
  const uint32_t stamp = lookup.lookedUp_;
  RegisterLookup::Keyed* keyedById = keyedTable.data();
  size_t numbers = keyedTable.size();
  // The entries as pooled names first, so that the list's room is made once.
  std::vector<std::pair<PooledName, PooledName>>& found = lookup.found_;
  found.clear();
  // The slots lie in one array in flat order.
  PedigreeSlot* slots = analysis.Slots[0].data();
  for (int flat = 0; flat < kSlotCount; ++flat) {
    PedigreeSlot& slot = slots[flat];
    if (slot.Name.empty()) continue;
    const uint32_t id = slot.Name.Id();
    if (id >= numbers) {
      keyedTable.resize(std::max<size_t>(2 * numbers, id + 1024));
      keyedById = keyedTable.data();
      numbers = keyedTable.size();
    }
    RegisterLookup::Keyed& keyed = keyedById[id];
    if (keyed.stamp == stamp) {
      slot.EqualKey = keyed.key;
      continue;
    }
    if (!slot.EqualKey.empty()) continue;
    PooledName head = lookup.HeadOf(reg, slot.Name);
    slot.EqualKey = head.empty() ? slot.Name : head;
    keyed = {stamp, slot.EqualKey};
    if (!head.empty() && found.size() < CorvaneAnalyze::kMaxEqualEntries) {
      found.emplace_back(head, slot.Name);
    }
  }
  std::vector<EqualPair>& entries = analysis.EqualEntries;
  if (entries.size() < found.size()) entries.reserve(found.size());
  for (size_t n = 0; n < found.size(); ++n) {
    SetEntry(entries, n, found[n].first, found[n].second, lookup.spareEntries_);
  }
  return 1;
}

// Moved, the strings keep their room; the list keeps its own.
void ClearEqualEntries(CorvaneAnalyze& analysis, RegisterLookup& lookup) {
  std::vector<EqualPair>& entries = analysis.EqualEntries;
  std::vector<EqualPair>& spare = lookup.spareEntries_;
  for (EqualPair& entry : entries) {
    if (spare.size() >= CorvaneAnalyze::kMaxEqualEntries) break;
    spare.push_back(std::move(entry));
  }
  entries.clear();
}
