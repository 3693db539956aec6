// Between a pedigree and the register: the equal-blood pairs a pedigree shows, and the name
// every position is counted under.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "register/equal_blood.h"

namespace {

// The positions whose parents lie inside the pedigree and that are not the horse itself.
constexpr int kFirstScannedGeneration = 1;
constexpr int kLastScannedGeneration = kLastGeneration - 1;

// Every position's counting name at the start of an extraction: the head of its group when
// the register knows the horse, else its own name, empty for no horse. The names are also
// numbered (0 for empty) so that the scan compares numbers instead of strings.
struct WorkingTable {
  std::array<std::string, kSlotCount> names;
  std::array<int, kSlotCount> ids{};

  const std::string& Name(SlotPos p) const { return names[FlatIndex(p)]; }
  int Id(SlotPos p) const { return ids[FlatIndex(p)]; }
};

void BuildWorkingTable(const EqualBlood& reg, const CorvaneAnalyze& analysis, WorkingTable& table) {
  std::unordered_map<std::string_view, int> numbers;
  numbers.reserve(kSlotCount);
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      const std::string& name = analysis.Slots[g][k].Name;
      if (name.empty()) continue;
      int flat = FlatIndex({g, k});
      std::string head = reg.FindHead(name);
      table.names[flat] = head.empty() ? name : std::move(head);
      auto [it, added] =
          numbers.try_emplace(table.names[flat], static_cast<int>(numbers.size()) + 1);
      table.ids[flat] = it->second;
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
// alone, and the joins come in the order of the full pairwise scan.
struct ParentGroups {
  std::unordered_map<uint64_t, std::vector<SlotPos>> byKey;
  std::vector<std::pair<SlotPos, size_t>> scanned;  // a position and its place under its key
};

void GroupByParents(const WorkingTable& table, ParentGroups& groups) {
  groups.byKey.reserve(PositionsIn(kLastScannedGeneration) * 2);
  for (int g = kFirstScannedGeneration; g <= kLastScannedGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      if (!TakesPart(table, {g, k})) continue;
      std::vector<SlotPos>& same = groups.byKey[ParentsKey(table, {g, k})];
      groups.scanned.push_back({{g, k}, same.size()});
      same.push_back({g, k});
    }
  }
}

}  // namespace

// The working table is not updated by the pairs joined during the scan: foals of horses
// joined here are joined by a later extraction over a pedigree that holds them.
int EqualBlood::ExtractEqualBlood(const CorvaneAnalyze& analysis) {
  auto table = std::make_unique<WorkingTable>();
  BuildWorkingTable(*this, analysis, *table);
  ParentGroups groups;
  GroupByParents(*table, groups);
  for (const auto& [p, place] : groups.scanned) {
    const std::vector<SlotPos>& same = groups.byKey.find(ParentsKey(*table, p))->second;
    for (size_t j = place + 1; j < same.size(); ++j) {
      SlotPos q = same[j];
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
  std::unordered_map<std::string_view, const std::string*> keyOf;
  keyOf.reserve(kSlotCount);
  size_t entries = 0;
  for (int g = 0; g < kGenerations; ++g) {
    for (PedigreeSlot& slot : Slots[g]) {
      if (slot.Name.empty()) continue;
      auto known = keyOf.find(slot.Name);
      if (known != keyOf.end()) {
        slot.EqualKey = *known->second;
        continue;
      }
      if (!slot.EqualKey.empty()) continue;
      std::string head = reg.FindHead(slot.Name);
      if (!head.empty() && entries < kMaxEqualEntries)
        SetEntry(EqualEntries, entries++, head, slot.Name);
      slot.EqualKey = head.empty() ? slot.Name : std::move(head);
      keyOf.emplace(slot.Name, &slot.EqualKey);
    }
  }
  return 1;
}
