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

SlotPos PositionAt(int flat) {
  int g = std::bit_width(static_cast<unsigned>(flat) + 1) - 1;
  return {g, flat + 1 - PositionsIn(g)};
}

constexpr int16_t kNoPosition = -1;

// Where a key of the pedigree occurs: its first position in flat order and how many of its
// occurrences lie on the dam's side. Kept per thread by the key's pool number; an entry
// belongs to the current pedigree only when its stamp is the current one.
struct KeyPlace {
  uint32_t stamp = 0;
  int16_t first = kNoPosition;
  int16_t damCount = 0;
};

// The positions of each key of one pedigree, linked in flat order (generation, then index).
class KeyChains {
 public:
  // Forgets the previous pedigree.
  void Start() {
    if (++stamp_ != 0) return;
    // After 2^32 pedigrees the stamps wrap around; old stamps must not look current.
    std::fill(places_.begin(), places_.end(), KeyPlace{});
    stamp_ = 1;
  }

  // Called for the positions in reverse flat order, so that each is put before the ones after it.
  void Link(const PooledName& key, int flat, bool onDamSide) {
    uint32_t id = key.Id();
    if (id >= places_.size()) places_.resize(std::max<size_t>(PooledName::IdLimit(), 2 * id));
    KeyPlace& place = places_[id];
    if (place.stamp != stamp_) place = {stamp_, kNoPosition, 0};
    next_[flat] = place.first;
    place.first = static_cast<int16_t>(flat);
    place.damCount = static_cast<int16_t>(place.damCount + onDamSide);
  }

  // For a key linked for the current pedigree.
  const KeyPlace& PlaceOf(const PooledName& key) const { return places_[key.Id()]; }
  int16_t Next(int16_t flat) const { return next_[flat]; }

 private:
  std::vector<KeyPlace> places_;
  uint32_t stamp_ = 0;
  std::array<int16_t, kSlotCount> next_;
};

// What the order of the list looks at: whether an entry is a cross, and its Positions per
// generation, the sire's side count in the high half and the dam's in the low, so that a
// generation's counts compare in one step.
struct OrderKey {
  bool cross = false;
  std::array<uint64_t, kGenerations> counts{};
};

OrderKey OrderKeyOf(bool cross, std::span<const SlotPos> positions) {
  OrderKey key;
  key.cross = cross;
  for (SlotPos p : positions) {
    if (p.Generation >= 1 && p.Generation < kGenerations) {
      key.counts[p.Generation] += OnSireSide(p) ? uint64_t{1} << 32 : 1;
    }
  }
  return key;
}

// An entry as the walk finds it: its positions lie in the walk's position store until the
// list is built, in its sorted order, at the end.
struct FoundEntry {
  PooledName key;
  uint32_t positionsBegin = 0;
  uint32_t positionsCount = 0;
  uint32_t othersBegin = 0;
  uint32_t othersCount = 0;
  int32_t flags = 0;
};

// The walk's working storage, kept for the thread's life so that horse after horse reuses it.
struct CrossScratch {
  KeyChains chains;
  std::vector<SlotPos> occurrences;
  std::vector<SlotPos> sireOccurrences;
  std::vector<SlotPos> band;
  std::vector<SlotPos> leftovers;
  std::vector<FoundEntry> found;
  std::vector<SlotPos> stored;  // the positions of the found entries
  std::vector<OrderKey> keys;
  std::vector<uint16_t> order;
};

class CrossFinder {
 public:
  CrossFinder(PedigreeSlots& slots, CrossScratch& scratch) : slots_(slots), s_(scratch) {
    s_.found.clear();
    s_.stored.clear();
  }

  void Run() {
    Prepare();
    for (int j = 1; j < kGenerations; ++j) {
      for (int e = 0; e < PositionsIn(j - 1); ++e) TakeCandidate({j, e});
    }
  }

 private:
  // Clears the marks and links the keys in one pass over the pedigree.
  void Prepare() {
    s_.chains.Start();
    for (int g = kGenerations - 1; g >= 0; --g) {
      std::span<PedigreeSlot> generation = slots_[g];
      int damSideStart = g == 0 ? PositionsIn(0) : PositionsIn(g - 1);
      for (int k = PositionsIn(g) - 1; k >= 0; --k) {
        PedigreeSlot& slot = generation[k];
        if (g > 0) slot.Mark = MarkNone;
        if (!slot.EqualKey.empty()) {
          s_.chains.Link(slot.EqualKey, FlatIndex({g, k}), k >= damSideStart);
        }
      }
    }
  }

  void TakeCandidate(SlotPos x) {
    const PedigreeSlot& slot = slots_[x];
    // A name without a key would make every empty position the same horse as it.
    if (slot.Name.empty() || slot.EqualKey.empty()) return;
    if (slot.Mark == MarkCross || slot.Mark == MarkRepeat) return;
    // Most horses occur once; without an occurrence on the dam's side nothing can qualify.
    const KeyPlace& place = s_.chains.PlaceOf(slot.EqualKey);
    if (place.damCount == 0) return;
    if (!CollectOccurrences(x, place.first)) return;
    std::optional<size_t> first = WalkBands(slot.EqualKey);
    AddLeftovers(slot.EqualKey, first);
  }

  // Collects the occurrences, the dam's side ones first; true when one of the dam's side
  // ones qualifies the candidate.
  bool CollectOccurrences(SlotPos x, int16_t first) {
    s_.occurrences.clear();
    s_.sireOccurrences.clear();
    occupied_ = 0;
    bool qualified = false;
    for (int16_t flat = first; flat != kNoPosition; flat = s_.chains.Next(flat)) {
      SlotPos o = PositionAt(flat);
      if (o.Generation == 0) continue;
      occupied_ |= 1u << o.Generation;
      if (OnSireSide(o)) {
        s_.sireOccurrences.push_back(o);
      } else {
        s_.occurrences.push_back(o);
        qualified = qualified || Qualifies(x, o);
      }
    }
    if (!qualified) return false;
    s_.occurrences.insert(s_.occurrences.end(), s_.sireOccurrences.begin(),
                          s_.sireOccurrences.end());
    return true;
  }

  // An occurrence pair that lies behind crosses only counts when it reaches them through
  // different children; otherwise it is there only because a crossed descendant is.
  bool Qualifies(SlotPos x, SlotPos o) const {
    int32_t mx = slots_[x].Mark;
    int32_t mo = slots_[o].Mark;
    if (mx == MarkNone || mo == MarkNone) return true;
    return mx == MarkBehindCross && mo == MarkBehindCross &&
           slots_[ChildOf(x)].EqualKey != slots_[ChildOf(o)].EqualKey;
  }

  bool Occupied(int g) const { return (occupied_ >> g & 1u) != 0; }

  // Returns the index of the first entry the bands made, if any.
  std::optional<size_t> WalkBands(const PooledName& key) {
    s_.leftovers.clear();
    std::optional<size_t> first;
    int u = 1;
    while (u < kGenerations) {
      if (!Occupied(u)) {
        ++u;
        continue;
      }
      int end = BandEnd(u);
      CollectBand(u, end);
      if (IsCross(s_.band)) {
        std::optional<size_t> added = AddEntry(key, kFlagCross);
        if (added) Store(s_.band, s_.found[*added].positionsBegin, s_.found[*added].positionsCount);
        if (!first) first = added;
        MarkBand(MarkCross);
      } else {
        s_.leftovers.insert(s_.leftovers.end(), s_.band.begin(), s_.band.end());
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
    s_.band.clear();
    for (SlotPos p : s_.occurrences) {
      if (p.Generation >= start && p.Generation <= end) s_.band.push_back(p);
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
    for (SlotPos p : s_.band) slots_[p].Mark = mark;
    for (SlotPos p : s_.band) MarkParentsBehind(p);
  }

  void MarkParentsBehind(SlotPos p) {
    if (p.Generation + 1 >= kGenerations) return;
    MarkBehind(SireOf(p));
    MarkBehind(DamOf(p));
  }

  // Every ancestor of a marked position is marked, and a band's own positions have theirs
  // marked right after them; so where a position is marked already, its ancestors are or are
  // about to be, and the walk stops there instead of running through them again.
  void MarkBehind(SlotPos p) {
    int32_t& mark = slots_[p].Mark;
    if (mark != MarkNone) return;
    mark = MarkBehindCross;
    MarkParentsBehind(p);
  }

  void AddLeftovers(const PooledName& key, std::optional<size_t> first) {
    if (s_.leftovers.empty()) return;
    if (!first) first = AddEntry(key, 0);
    if (!first) return;
    FoundEntry& entry = s_.found[*first];
    entry.flags |= kFlagShifted;
    Store(s_.leftovers, entry.othersBegin, entry.othersCount);
  }

  void Store(const std::vector<SlotPos>& positions, uint32_t& begin, uint32_t& count) {
    begin = static_cast<uint32_t>(s_.stored.size());
    count = static_cast<uint32_t>(positions.size());
    s_.stored.insert(s_.stored.end(), positions.begin(), positions.end());
  }

  // A full list takes no more entries. The marks of a dropped entry stay as the walk set them:
  // they describe the pedigree, later candidates depend on them, and the report draws a
  // marked position that has no entry, only without a number.
  std::optional<size_t> AddEntry(const PooledName& key, int32_t flags) {
    if (s_.found.size() >= CorvaneAnalyze::kMaxCrossEntries) return std::nullopt;
    s_.found.push_back({key, 0, 0, 0, 0, flags});
    return s_.found.size() - 1;
  }

  PedigreeSlots& slots_;
  CrossScratch& s_;
  uint32_t occupied_ = 0;  // bit g: the candidate occurs in generation g
};

uint64_t SireCount(uint64_t c) { return c >> 32; }
uint64_t DamCount(uint64_t c) { return c & 0xFFFFFFFFu; }
int SidesPresent(uint64_t c) { return (SireCount(c) > 0) + (DamCount(c) > 0); }
int64_t Total(uint64_t c) { return static_cast<int64_t>(SireCount(c) + DamCount(c)); }

// From generation g on, the first generation whose totals differ decides.
int CompareTotalsFrom(int g, const OrderKey& a, const OrderKey& b) {
  for (int h = g; h < kGenerations; ++h) {
    int64_t ta = Total(a.counts[h]);
    int64_t tb = Total(b.counts[h]);
    if (ta != tb) return tb > ta ? 1 : -1;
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

OrderKey OrderKeyOf(const CrossEntry& e) {
  return OrderKeyOf((e.Flags & kFlagCross) != 0, e.Positions);
}

// An insertion sort of the indexes of `keys`: defined for any comparator, the same order
// everywhere, and entries that compare equal keep the order they were found in.
void SortOrder(const std::vector<OrderKey>& keys, std::vector<uint16_t>& order) {
  order.resize(keys.size());
  std::iota(order.begin(), order.end(), uint16_t{0});
  for (size_t i = 1; i < order.size(); ++i) {
    uint16_t taken = order[i];
    size_t j = i;
    for (; j > 0 && CompareOrderKeys(keys[order[j - 1]], keys[taken]) > 0; --j) {
      order[j] = order[j - 1];
    }
    order[j] = taken;
  }
}

// The list is built once, in its sorted order, each entry's vectors allocated at their size.
void BuildCrossList(const CrossScratch& s, std::vector<CrossEntry>& list) {
  list.reserve(s.found.size());
  for (uint16_t i : s.order) {
    const FoundEntry& f = s.found[i];
    const SlotPos* stored = s.stored.data();
    CrossEntry& entry = list.emplace_back();
    entry.Name.assign(f.key.View());
    entry.Positions.assign(stored + f.positionsBegin, stored + f.positionsBegin + f.positionsCount);
    entry.OtherPositions.assign(stored + f.othersBegin, stored + f.othersBegin + f.othersCount);
    entry.Flags = f.flags;
  }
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
  std::vector<uint16_t> order;
  SortOrder(keys, order);
  std::vector<CrossEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

int CorvaneAnalyze::AnalyzeCrosses() {
  static thread_local CrossScratch scratch;
  CrossList.clear();
  CrossFinder(Slots, scratch).Run();
  scratch.keys.clear();
  for (const FoundEntry& f : scratch.found) {
    scratch.keys.push_back(OrderKeyOf(
        (f.flags & kFlagCross) != 0, {scratch.stored.data() + f.positionsBegin, f.positionsCount}));
  }
  SortOrder(scratch.keys, scratch.order);
  BuildCrossList(scratch, CrossList);
  return 1;
}
