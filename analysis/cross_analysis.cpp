// AnalyzeCrosses: finds the crosses of a pedigree, marks every position and sorts the list.
//
// Candidates are the sire's side positions, generation by generation. A candidate's horse is
// looked up on the dam's side first; only when one of those occurrences is free of earlier
// crosses (or lies behind one through a different child) is the horse taken up. Its
// occurrences then fall into bands of generations at most two apart; a band with a sire's side
// and a dam's side occurrence whose children are different horses is a cross, every other band
// is a repeat. Marks set for one candidate decide the later ones, so the walk order matters.
#include "analysis/cross_analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Ids of the counting names of one pedigree, numbered 1, 2, ... in position order; the empty
// name (no horse) has its own. The walk goes straight to the positions that hold a given id.
constexpr int32_t kNoHorse = 0;

SlotPos PositionAt(int flat) {
  int g = std::bit_width(static_cast<unsigned>(flat) + 1) - 1;
  return {g, flat + 1 - PositionsIn(g)};
}

class SlotIds {
 public:
  explicit SlotIds(const PedigreeSlots& slots) {
    std::array<const PooledName*, kSlotCount> keys;
    for (int g = 0; g < kGenerations; ++g) {
      for (int k = 0; k < PositionsIn(g); ++k) keys[FlatIndex({g, k})] = &slots[g][k].EqualKey;
    }
    Number(keys);
  }

  int32_t operator[](SlotPos p) const { return ids_[FlatIndex(p)]; }

  // The positions that hold `id`, by generation and then by index.
  std::span<const int16_t> PositionsOf(int32_t id) const {
    return {order_.data() + starts_[id], order_.data() + starts_[id + 1]};
  }

 private:
  // A counting sort by id puts each id's positions together in pedigree order, the empty ones
  // first.
  void Number(const std::array<const PooledName*, kSlotCount>& keys) {
    static thread_local PooledNameNumbers idOf;
    idOf.Clear();
    std::array<int16_t, kSlotCount + 1> counts{};
    int32_t lastId = kNoHorse;
    for (int i = 0; i < kSlotCount; ++i) {
      const PooledName& key = *keys[i];
      if (key.empty()) {
        ids_[i] = kNoHorse;
      } else {
        int32_t id = idOf.Find(key);
        if (id == PooledNameNumbers::kAbsent) {
          id = ++lastId;
          idOf.Set(key, id);
        }
        ids_[i] = id;
      }
      ++counts[ids_[i]];
    }
    starts_[0] = 0;
    for (int32_t id = 0; id <= lastId; ++id) {
      starts_[id + 1] = static_cast<int16_t>(starts_[id] + counts[id]);
    }
    std::fill(starts_.begin() + lastId + 2, starts_.end(), static_cast<int16_t>(kSlotCount));
    std::array<int16_t, kSlotCount + 1> next;
    std::copy(starts_.begin(), starts_.begin() + lastId + 1, next.begin());
    for (int i = 0; i < kSlotCount; ++i) order_[next[ids_[i]]++] = static_cast<int16_t>(i);
  }

  std::array<int32_t, kSlotCount> ids_{};
  std::array<int16_t, kSlotCount> order_;
  std::array<int16_t, kSlotCount + 2> starts_{};  // where each id's positions begin in order_
};

constexpr int kSire = 0;
constexpr int kDam = 1;

int SideOf(SlotPos p) { return OnSireSide(p) ? kSire : kDam; }

class CrossFinder {
 public:
  CrossFinder(PedigreeSlots& slots, std::vector<CrossEntry>& list)
      : slots_(slots), list_(list), keys_(slots) {}

  void Run() {
    ClearMarks();
    for (int j = 1; j < kGenerations; ++j) {
      for (int e = 0; e < PositionsIn(j - 1); ++e) TakeCandidate({j, e});
    }
  }

 private:
  void ClearMarks() {
    for (int g = 1; g < kGenerations; ++g) {
      for (PedigreeSlot& slot : slots_[g]) slot.Mark = MarkNone;
    }
  }

  void TakeCandidate(SlotPos x) {
    const PedigreeSlot& slot = slots_[x];
    // A name without a key would make every empty position the same horse as it.
    if (slot.Name.empty() || keys_[x] == kNoHorse) return;
    if (slot.Mark == MarkCross || slot.Mark == MarkRepeat) return;
    occurrences_.clear();
    leftovers_.clear();
    counts_ = {};
    if (!SearchDamSide(x)) return;
    SearchSireSide(x);
    std::optional<size_t> first = WalkBands(slot.EqualKey);
    AddLeftovers(slot.EqualKey, first);
  }

  // Collects the dam's side occurrences; true when one of them qualifies the candidate.
  bool SearchDamSide(SlotPos x) {
    bool qualified = false;
    for (int16_t flat : keys_.PositionsOf(keys_[x])) {
      SlotPos o = PositionAt(flat);
      if (o.Generation == 0 || OnSireSide(o)) continue;
      Add(o);
      qualified = qualified || Qualifies(x, o);
    }
    return qualified;
  }

  // An occurrence pair that lies behind crosses only counts when it reaches them through
  // different children; otherwise it is there only because a crossed descendant is.
  bool Qualifies(SlotPos x, SlotPos o) const {
    int32_t mx = slots_[x].Mark;
    int32_t mo = slots_[o].Mark;
    if (mx == MarkNone || mo == MarkNone) return true;
    return mx == MarkBehindCross && mo == MarkBehindCross && keys_[ChildOf(x)] != keys_[ChildOf(o)];
  }

  void SearchSireSide(SlotPos x) {
    for (int16_t flat : keys_.PositionsOf(keys_[x])) {
      SlotPos p = PositionAt(flat);
      if (p.Generation > 0 && OnSireSide(p)) Add(p);
    }
  }

  void Add(SlotPos p) {
    occurrences_.push_back(p);
    ++counts_[p.Generation][SideOf(p)];
  }

  bool Occupied(int g) const { return counts_[g][kSire] + counts_[g][kDam] > 0; }

  // Returns the index of the first entry the bands made, if any.
  std::optional<size_t> WalkBands(std::string_view key) {
    std::optional<size_t> first;
    int u = 1;
    while (u < kGenerations) {
      if (!Occupied(u)) {
        ++u;
        continue;
      }
      int end = BandEnd(u);
      CollectBand(u, end);
      if (IsCross(band_)) {
        std::optional<size_t> added = AddEntry({std::string(key), band_, {}, kFlagCross});
        if (!first) first = added;
        MarkBand(MarkCross);
      } else {
        leftovers_.insert(leftovers_.end(), band_.begin(), band_.end());
        MarkBand(MarkRepeat);
      }
      u = end + 1;
    }
    return first;
  }

  // Looks ahead from the band's start: two empty generations in a row end it.
  int BandEnd(int start) const {
    int end = start;
    for (int l = start + 1; l < kGenerations && l <= end + 2; ++l) {
      if (Occupied(l)) end = l;
    }
    return end;
  }

  void CollectBand(int start, int end) {
    band_.clear();
    for (SlotPos p : occurrences_) {
      if (p.Generation >= start && p.Generation <= end) band_.push_back(p);
    }
  }

  // Here the children are compared by name: equal-blood brothers count as different children.
  bool IsCross(const std::vector<SlotPos>& band) const {
    for (SlotPos p : band) {
      if (!OnSireSide(p)) continue;
      for (SlotPos q : band) {
        if (OnSireSide(q) || std::abs(p.Generation - q.Generation) > 2) continue;
        if (slots_[ChildOf(p)].Name != slots_[ChildOf(q)].Name) return true;
      }
    }
    return false;
  }

  void MarkBand(Mark mark) {
    for (SlotPos p : band_) slots_[p].Mark = mark;
    for (SlotPos p : band_) MarkAncestors(p);
  }

  void MarkAncestors(SlotPos p) {
    for (int d = p.Generation + 1; d < kGenerations; ++d) {
      int begin = FirstAncestorIndex(p, d);
      for (int k = begin; k < begin + AncestorCount(p, d); ++k) {
        int32_t& mark = slots_[d][k].Mark;
        if (mark == MarkNone) mark = MarkBehindCross;
      }
    }
  }

  void AddLeftovers(std::string_view key, std::optional<size_t> first) {
    if (leftovers_.empty()) return;
    if (first) {
      CrossEntry& entry = list_[*first];
      entry.Flags |= kFlagShifted;
      entry.OtherPositions = leftovers_;
    } else {
      AddEntry({std::string(key), {}, leftovers_, kFlagShifted});
    }
  }

  // A full list takes no more entries. The marks of a dropped entry stay as the walk set them:
  // they describe the pedigree, later candidates depend on them, and the report draws a
  // marked position that has no entry, only without a number.
  std::optional<size_t> AddEntry(CrossEntry entry) {
    if (list_.size() >= CorvaneAnalyze::kMaxCrossEntries) return std::nullopt;
    list_.push_back(std::move(entry));
    return list_.size() - 1;
  }

  PedigreeSlots& slots_;
  std::vector<CrossEntry>& list_;
  const SlotIds keys_;
  // The candidate's occurrences: the dam's side ones first, each side by generation and index.
  std::vector<SlotPos> occurrences_;
  std::array<std::array<int32_t, 2>, kGenerations> counts_{};
  std::vector<SlotPos> band_;
  std::vector<SlotPos> leftovers_;
};

// What the order of the list looks at: whether an entry is a cross, and its Positions per
// generation and side.
struct OrderKey {
  bool cross = false;
  std::array<std::array<int32_t, 2>, kGenerations> counts{};
};

OrderKey OrderKeyOf(const CrossEntry& e) {
  OrderKey key;
  key.cross = (e.Flags & kFlagCross) != 0;
  for (SlotPos p : e.Positions) {
    if (p.Generation >= 1 && p.Generation < kGenerations) ++key.counts[p.Generation][SideOf(p)];
  }
  return key;
}

int SidesPresent(const std::array<int32_t, 2>& c) { return (c[kSire] > 0) + (c[kDam] > 0); }
int32_t Total(const std::array<int32_t, 2>& c) { return c[kSire] + c[kDam]; }

// From generation g on, the first generation whose totals differ decides.
int CompareTotalsFrom(int g, const OrderKey& a, const OrderKey& b) {
  for (int h = g; h < kGenerations; ++h) {
    int32_t ta = Total(a.counts[h]);
    int32_t tb = Total(b.counts[h]);
    if (ta != tb) return tb - ta;
  }
  return 0;
}

int CompareOrderKeys(const OrderKey& a, const OrderKey& b) {
  if (a.cross != b.cross) return a.cross ? -1 : 1;
  for (int g = 1; g < kGenerations; ++g) {
    if (a.counts[g] == b.counts[g]) continue;
    int presence = SidesPresent(b.counts[g]) - SidesPresent(a.counts[g]);
    if (presence != 0) return presence;
    int totals = CompareTotalsFrom(g, a, b);
    if (totals != 0) return totals;
  }
  return 0;
}

}  // namespace

int CompareCrossEntries(const CrossEntry& a, const CrossEntry& b) {
  return CompareOrderKeys(OrderKeyOf(a), OrderKeyOf(b));
}

// The keys are counted once per entry, not once per comparison; the entries move only at the
// end, in the order found for them.
void SortCrossEntries(std::vector<CrossEntry>& entries) {
  std::vector<OrderKey> keys;
  keys.reserve(entries.size());
  for (const CrossEntry& e : entries) keys.push_back(OrderKeyOf(e));
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  for (size_t i = 1; i < order.size(); ++i) {
    size_t taken = order[i];
    size_t j = i;
    for (; j > 0 && CompareOrderKeys(keys[order[j - 1]], keys[taken]) > 0; --j) {
      order[j] = order[j - 1];
    }
    order[j] = taken;
  }
  std::vector<CrossEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

int CorvaneAnalyze::AnalyzeCrosses() {
  CrossList.clear();
  CrossFinder(Slots, CrossList).Run();
  SortCrossEntries(CrossList);
  return 1;
}
