// Between a pedigree and the register: the equal-blood pairs a pedigree shows, and the name
// every position is counted under.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "register/equal_blood.h"

namespace {

// The positions whose parents lie inside the pedigree and that are not the horse itself.
constexpr int kFirstScannedGeneration = 1;
constexpr int kLastScannedGeneration = kLastGeneration - 1;

// Every position's counting name at the start of an extraction: the head of its group when
// the register knows the horse, else its own name, empty for no horse. The names are numbered
// (0 for empty) so that the scan compares numbers instead of strings, and each is kept once,
// under its number.
struct WorkingTable {
  std::vector<PooledName> names;  // by number
  std::array<int, kSlotCount> ids{};

  std::string Name(SlotPos p) const { return std::string(names[Id(p)].View()); }
  int Id(SlotPos p) const { return ids[FlatIndex(p)]; }
};

// The register's answers, kept while the register stays as it is: the horses of a run share
// most of their ancestors, and between two changes of the register each name is asked once.
class HeadMemo {
 public:
  PooledName HeadOf(const EqualBlood& reg, const PooledName& name) {
    if (stamp_ != reg.Stamp()) {
      stamp_ = reg.Stamp();
      places_.Clear();
      heads_.clear();
    }
    int32_t place = places_.Find(name);
    if (place == PooledNameNumbers::kAbsent) {
      place = static_cast<int32_t>(heads_.size());
      heads_.emplace_back(reg.FindHead(name));
      places_.Set(name, place);
    }
    return heads_[place];
  }

 private:
  uint64_t stamp_ = 0;  // no register's stamp
  PooledNameNumbers places_;
  std::vector<PooledName> heads_;  // by place
};

thread_local HeadMemo headMemo;

// The number of a counting name: the head `head`, or the slot's own `name` when it has none.
int CountingNumber(const PooledName& head, const PooledName& name, WorkingTable& table,
                   PooledNameNumbers& numberOf) {
  const PooledName& counted = head.empty() ? name : head;
  if (int32_t found = numberOf.Find(counted); found != PooledNameNumbers::kAbsent) return found;
  int number = static_cast<int>(table.names.size());
  table.names.push_back(counted);
  numberOf.Set(counted, number);
  return number;
}

// A pedigree repeats its ancestors, so the register is asked once per distinct name, not once
// per position.
void BuildWorkingTable(const EqualBlood& reg, const CorvaneAnalyze& analysis, WorkingTable& table) {
  static thread_local PooledNameNumbers numberOfSlotName;
  static thread_local PooledNameNumbers numberOf;
  numberOfSlotName.Clear();
  numberOf.Clear();
  table.names.reserve(kSlotCount + 1);
  table.names.emplace_back();
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      const PooledName& name = analysis.Slots[g][k].Name;
      if (name.empty()) continue;
      int32_t known = numberOfSlotName.Find(name);
      if (known == PooledNameNumbers::kAbsent) {
        known = CountingNumber(headMemo.HeadOf(reg, name), name, table, numberOf);
        numberOfSlotName.Set(name, known);
      }
      table.ids[FlatIndex({g, k})] = known;
    }
  }
}

bool TakesPart(const WorkingTable& table, SlotPos p) {
  return p.Generation >= kFirstScannedGeneration && p.Generation <= kLastScannedGeneration &&
         table.Id(p) != 0 && table.Id(SireOf(p)) != 0 && table.Id(DamOf(p)) != 0;
}

// Positions with the same two parents, or the same two groups, in either role, share a key.
uint64_t ParentsKey(const WorkingTable& table, SlotPos p) {
  uint64_t sire = static_cast<uint32_t>(table.Id(SireOf(p)));
  uint64_t dam = static_cast<uint32_t>(table.Id(DamOf(p)));
  return sire < dam ? (sire << 32 | dam) : (dam << 32 | sire);
}

void SetEntry(std::vector<EqualPair>& entries, size_t n, const std::string& head,
              const std::string& member) {
  if (n < entries.size()) {
    entries[n] = {head, member};
  } else {
    entries.push_back({head, member});
  }
}

// The positions that take part, in scan order, grouped by the key of their parents. Only
// positions under one key can be joined, so each is compared with the later ones of its key
// alone, and the joins come in the order of the full pairwise scan. The groups are runs of one
// sorted array rather than a map of lists: a pedigree has a few hundred such positions, and
// sorting them costs less than allocating a list for each key.
struct ParentGroups {
  struct Member {
    uint64_t key;
    size_t scanIndex;
    SlotPos position;
  };
  std::vector<Member> byKey;    // by key, then in scan order
  std::vector<size_t> placeOf;  // for each position in scan order, its place in byKey
};

void GroupByParents(const WorkingTable& table, ParentGroups& groups) {
  groups.byKey.reserve(kSlotCount);
  for (int g = kFirstScannedGeneration; g <= kLastScannedGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      if (!TakesPart(table, {g, k})) continue;
      groups.byKey.push_back({ParentsKey(table, {g, k}), groups.byKey.size(), {g, k}});
    }
  }
  std::sort(groups.byKey.begin(), groups.byKey.end(), [](const auto& a, const auto& b) {
    return a.key != b.key ? a.key < b.key : a.scanIndex < b.scanIndex;
  });
  groups.placeOf.resize(groups.byKey.size());
  for (size_t i = 0; i < groups.byKey.size(); ++i) groups.placeOf[groups.byKey[i].scanIndex] = i;
}

}  // namespace

// The working table is not updated by the pairs joined during the scan: foals of horses
// joined here are joined by a later extraction over a pedigree that holds them.
int EqualBlood::ExtractEqualBlood(const CorvaneAnalyze& analysis) {
  auto table = std::make_unique<WorkingTable>();
  BuildWorkingTable(*this, analysis, *table);
  ParentGroups groups;
  GroupByParents(*table, groups);
  const auto& byKey = groups.byKey;
  for (size_t place : groups.placeOf) {
    SlotPos p = byKey[place].position;
    for (size_t j = place + 1; j < byKey.size() && byKey[j].key == byKey[place].key; ++j) {
      SlotPos q = byKey[j].position;
      if (IsAncestorOf(q, p) || table->Id(p) == table->Id(q)) continue;
      AddEqualPair(table->Name(p), table->Name(q));
    }
  }
  return 1;
}

// A name met again takes the key of its first occurrence; a slot keyed before the call keeps
// its key unless an earlier unkeyed slot of the same name gives it one. Entries are written
// from entry 0 on; those beyond the 256 places of EqualEntries are dropped, and their
// positions are keyed all the same.
int CorvaneAnalyze::FindEqualBlood(const EqualBlood& reg) {
  // By name: the position, g * 1024 + k, of the first slot that took a key under it.
  static thread_local PooledNameNumbers keyedAt;
  keyedAt.Clear();
  size_t entries = 0;
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      PedigreeSlot& slot = Slots[g][k];
      if (slot.Name.empty()) continue;
      int32_t known = keyedAt.Find(slot.Name);
      if (known != PooledNameNumbers::kAbsent) {
        slot.EqualKey = Slots[{known / 1024, known % 1024}].EqualKey;
        continue;
      }
      if (!slot.EqualKey.empty()) continue;
      PooledName head = headMemo.HeadOf(reg, slot.Name);
      if (!head.empty() && entries < kMaxEqualEntries)
        SetEntry(EqualEntries, entries++, std::string(head.View()), std::string(slot.Name.View()));
      slot.EqualKey = head.empty() ? slot.Name : head;
      keyedAt.Set(slot.Name, g * 1024 + k);
    }
  }
  return 1;
}
