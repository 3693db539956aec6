// Between a pedigree and the register: the equal-blood pairs a pedigree shows, and the name
// every position is counted under.
#include <array>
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

// The same two parents, or the same two groups, in either role.
bool SameParents(const WorkingTable& table, SlotPos p, SlotPos q) {
  int sireP = table.Id(SireOf(p)), damP = table.Id(DamOf(p));
  int sireQ = table.Id(SireOf(q)), damQ = table.Id(DamOf(q));
  return (sireP == sireQ && damP == damQ) || (sireP == damQ && damP == sireQ);
}

void SetEntry(std::vector<EqualPair>& entries, size_t n, const std::string& head,
              const std::string& member) {
  if (n < entries.size()) {
    entries[n] = {head, member};
  } else {
    entries.push_back({head, member});
  }
}

}  // namespace

// The working table is not updated by the pairs joined during the scan: foals of horses
// joined here are joined by a later extraction over a pedigree that holds them.
int EqualBlood::ExtractEqualBlood(const CorvaneAnalyze& analysis) {
  auto table = std::make_unique<WorkingTable>();
  BuildWorkingTable(*this, analysis, *table);
  std::vector<SlotPos> scanned;
  for (int g = kFirstScannedGeneration; g <= kLastScannedGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      if (TakesPart(*table, {g, k})) scanned.push_back({g, k});
    }
  }
  for (size_t i = 0; i < scanned.size(); ++i) {
    SlotPos p = scanned[i];
    for (size_t j = i + 1; j < scanned.size(); ++j) {
      SlotPos q = scanned[j];
      if (IsAncestorOf(q, p) || table->Id(p) == table->Id(q)) continue;
      if (SameParents(*table, p, q)) AddEqualPair(table->Name(p), table->Name(q));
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
