// AnalyzeCrosses: finds the crosses of a pedigree, marks every position and sorts the list.
//
// Candidates are the sire's side positions, generation by generation. A candidate's horse is
// looked up on the dam's side first; only when one of those occurrences is free of earlier
// crosses (or lies behind one through a different child) is the horse taken up. Its
// occurrences then fall into bands of generations at most two apart; a band with a sire's side
// and a dam's side occurrence whose children are different horses is a cross, every other band
// is a repeat. Marks set for one candidate decide the later ones, so the walk order matters.
//
// The analysis runs for every horse of a batch, so the walk works on flat position numbers
// (FlatIndex) and keeps its working storage in the worker's CrossWorkspace.
#include "analysis/cross_analysis.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kSire = 0;
constexpr int kDam = 1;

// In flat numbers the sire of f is 2f + 1, its dam 2f + 2 and its child (f - 1) / 2.
constexpr int SireFlat(int flat) { return 2 * flat + 1; }
constexpr int ChildFlat(int flat) { return (flat - 1) >> 1; }

SlotPos PositionAt(int flat) {
  int g = std::bit_width(static_cast<unsigned>(flat) + 1) - 1;
  return {g, flat + 1 - PositionsIn(g)};
}

constexpr int16_t kNoPosition = -1;
constexpr uint32_t kNoChild = UINT32_MAX;  // no pool number

// Where a key of the pedigree first occurs on each side. Kept by the key's pool number; an entry
// belongs to the current pedigree only when its stamp is the current one.
struct KeyPlace {
  uint32_t stamp = 0;
  std::array<int16_t, 2> first = {kNoPosition, kNoPosition};  // by kSire, kDam
  // Once a candidate of the key was refused, every dam's side occurrence lies behind crosses
  // through a child of this key, and stays so until the key is taken up: a later candidate
  // is refused when it is behind crosses through that child too.
  uint32_t refusedChild = kNoChild;
};

// The positions of each key of one pedigree, linked per side in flat order (generation, then
// index).
class KeyChains {
 public:
  // Forgets the previous pedigree.
  void Start() {
    if (++stamp_ != 0) return;
    // After 2^32 pedigrees the stamps wrap around; old stamps must not look current.
    std::fill(places_.begin(), places_.end(), KeyPlace{});
    stamp_ = 1;
  }

  // Called for the positions in reverse flat order, so that each goes before the later ones.
  KeyPlace& Link(const PooledName& key, int flat, int side) {
    uint32_t id = key.Id();
    if (id >= placeCount_) Grow(id);
    KeyPlace& place = places_[id];
    if (place.stamp != stamp_) place = {stamp_, {kNoPosition, kNoPosition}, kNoChild};
    next_[flat] = place.first[side];
    place.first[side] = static_cast<int16_t>(flat);
    return place;
  }

  // For a key linked for the current pedigree.
  KeyPlace& PlaceOf(const PooledName& key) { return places_[key.Id()]; }
  int16_t Next(int16_t flat) const { return next_[flat]; }

 private:
  void Grow(uint32_t id) {
    places_.resize(std::max<size_t>(2 * places_.size(), id + size_t{1024}));
    placeCount_ = places_.size();
  }

  std::vector<KeyPlace> places_;
  // places_.size(), kept at hand: a place is 12 bytes, so the vector's size costs a division.
  size_t placeCount_ = 0;
  uint32_t stamp_ = 0;
  std::array<int16_t, kSlotCount> next_;
};

// Room for every position of a pedigree, so that filling it needs no checks.
class PositionBuffer {
 public:
  void clear() { size_ = 0; }
  void push_back(SlotPos p) { items_[size_++] = p; }
  bool empty() const { return size_ == 0; }
  const SlotPos* begin() const { return items_.data(); }
  const SlotPos* end() const { return items_.data() + size_; }

 private:
  std::array<SlotPos, kSlotCount> items_;
  size_t size_ = 0;
};

// What the order of the list looks at: whether an entry is a cross, and its Positions per
// generation, the sire's side count in the high half and the dam's in the low, so that a
// generation's counts compare in one step. The generations before `first` are empty.
struct OrderKey {
  bool cross = false;
  int first = kGenerations;
  std::array<uint64_t, kGenerations> counts{};
};

template <typename Positions>
OrderKey OrderKeyOf(bool cross, const Positions& positions) {
  OrderKey key;
  key.cross = cross;
  for (SlotPos p : positions) {
    if (p.Generation >= 1 && p.Generation < kGenerations) {
      key.counts[p.Generation] += OnSireSide(p) ? uint64_t{1} << 32 : 1;
      key.first = std::min(key.first, p.Generation);
    }
  }
  return key;
}

// An entry as the walk finds it: its positions wait in the walk's store until the list is
// built, in its sorted order, at the end.
struct FoundEntry {
  PooledName key;
  uint32_t positionsBegin = 0;
  uint32_t positionsCount = 0;
  uint32_t othersBegin = 0;
  uint32_t othersCount = 0;
  int32_t flags = 0;
};

}  // namespace

struct CrossScratch {
  KeyChains chains;
  PositionBuffer occurrences;  // the candidate's: the dam's side first, each side in flat order
  PositionBuffer band;
  // The sire's side positions that can become candidates, last first.
  std::array<int16_t, kSlotCount / 2> candidates;
  size_t candidateCount = 0;
  PositionBuffer leftovers;
  std::vector<FoundEntry> found;
  std::vector<SlotPos> stored;  // the positions of the found entries
  std::vector<OrderKey> keys;
  std::vector<uint32_t> order;
  // Entries a shorter list gave up, with the room of their texts and vectors, for the next
  // longer list of any horse: a pedigree's list grows and shrinks from horse to horse.
  std::vector<CrossEntry> spareEntries;
};

CrossWorkspace::CrossWorkspace() : scratch_(std::make_unique<CrossScratch>()) {}

CrossWorkspace::~CrossWorkspace() = default;

namespace {

class CrossFinder {
 public:
  // The slots lie in one array in flat order, the horse itself first.
  CrossFinder(PedigreeSlots& slots, CrossScratch& scratch)
      : slots_(slots), flat_(slots[0].data()), marks_(slots.FlatMarks()), s_(scratch) {
    assert(&slots[kLastGeneration].back() == flat_ + kSlotCount - 1);
    s_.found.clear();
    s_.stored.clear();
  }

  // The candidates in flat order: generation by generation, each from its first position.
  void Run() {
    Prepare();
    for (size_t i = s_.candidateCount; i > 0; --i) TakeCandidate(s_.candidates[i - 1]);
  }

 private:
  // Clears the marks and links the keys, over the pedigree without the horse itself, which is
  // no occurrence. The dam's side is linked first, so that linking the sire's side can tell
  // the positions whose key occurs on the dam's side: without, nothing can qualify.
  void Prepare() {
    std::fill(marks_ + 1, marks_ + kSlotCount, MarkNone);
    s_.chains.Start();
    for (int g = kGenerations - 1; g >= 1; --g) {
      const int damSide = PositionsIn(g) - 1 + PositionsIn(g - 1);
      LinkDamHalf(damSide, damSide + PositionsIn(g - 1));
    }
    s_.candidateCount = 0;
    for (int g = kGenerations - 1; g >= 1; --g) {
      const int sireSide = PositionsIn(g) - 1;  // where the generation starts
      LinkSireHalf(sireSide, sireSide + PositionsIn(g - 1));
    }
  }

  // Backwards, as Link wants them.
  void LinkDamHalf(int begin, int end) {
    for (int flat = end - 1; flat >= begin; --flat) {
      const PedigreeSlot& slot = flat_[flat];
      if (!slot.EqualKey.empty()) s_.chains.Link(slot.EqualKey, flat, kDam);
    }
  }

  // A name without a key would make every empty position the same horse as it.
  void LinkSireHalf(int begin, int end) {
    for (int flat = end - 1; flat >= begin; --flat) {
      const PedigreeSlot& slot = flat_[flat];
      if (slot.EqualKey.empty()) continue;
      const KeyPlace& place = s_.chains.Link(slot.EqualKey, flat, kSire);
      if (place.first[kDam] == kNoPosition || slot.Name.empty()) continue;
      s_.candidates[s_.candidateCount++] = static_cast<int16_t>(flat);
    }
  }

  // For a named sire's side position whose key occurs on the dam's side.
  void TakeCandidate(int x) {
    const PedigreeSlot& slot = flat_[x];
    if (marks_[x] == MarkCross || marks_[x] == MarkRepeat) return;
    KeyPlace& place = s_.chains.PlaceOf(slot.EqualKey);
    if (!Qualifies(x, place)) return;
    CollectOccurrences(place);
    std::optional<size_t> first = WalkBands(slot.EqualKey);
    AddLeftovers(slot.EqualKey, first);
  }

  // A free candidate qualifies with any dam's side occurrence. One behind crosses needs a free
  // occurrence, or one behind crosses too that reaches them through a different child;
  // otherwise the pair is there only because a crossed descendant is.
  bool Qualifies(int x, KeyPlace& place) const {
    if (marks_[x] == MarkNone) return true;
    const PooledName& child = flat_[ChildFlat(x)].EqualKey;
    if (place.refusedChild != kNoChild) return child.Id() != place.refusedChild;
    for (int16_t o = place.first[kDam]; o != kNoPosition; o = s_.chains.Next(o)) {
      int32_t mark = marks_[o];
      if (mark == MarkNone) return true;
      if (mark == MarkBehindCross && flat_[ChildFlat(o)].EqualKey != child) return true;
    }
    place.refusedChild = child.Id();
    return false;
  }

  void CollectOccurrences(const KeyPlace& place) {
    s_.occurrences.clear();
    occupied_ = 0;
    for (int side : {kDam, kSire}) {
      for (int16_t flat = place.first[side]; flat != kNoPosition; flat = s_.chains.Next(flat)) {
        SlotPos p = PositionAt(flat);
        s_.occurrences.push_back(p);
        occupied_ |= 1u << p.Generation;
      }
    }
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
      const PositionBuffer& band = BandOf(u, end);
      if (IsCross(band)) {
        std::optional<size_t> added = AddEntry(key, kFlagCross);
        if (added) Store(band, s_.found[*added].positionsBegin, s_.found[*added].positionsCount);
        if (!first) first = added;
        MarkBand(band, MarkCross);
      } else {
        for (SlotPos p : band) s_.leftovers.push_back(p);
        MarkBand(band, MarkRepeat);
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

  // Mostly one band holds every occurrence; then the occurrences are the band.
  const PositionBuffer& BandOf(int start, int end) {
    bool whole = (occupied_ & ((1u << start) - 1)) == 0 && (occupied_ >> (end + 1)) == 0;
    if (whole) return s_.occurrences;
    s_.band.clear();
    for (SlotPos p : s_.occurrences) {
      if (p.Generation >= start && p.Generation <= end) s_.band.push_back(p);
    }
    return s_.band;
  }

  // Here the children are compared by name: equal-blood brothers count as different children.
  bool IsCross(const PositionBuffer& band) const {
    for (SlotPos p : band) {
      if (!OnSireSide(p)) continue;
      for (SlotPos q : band) {
        if (OnSireSide(q) || std::abs(p.Generation - q.Generation) > 2) continue;
        if (slots_[ChildOf(p)].Name != slots_[ChildOf(q)].Name) return true;
      }
    }
    return false;
  }

  void MarkBand(const PositionBuffer& band, Mark mark) {
    for (SlotPos p : band) slots_.Mark(p) = mark;
    for (SlotPos p : band) MarkParentsBehind(FlatIndex(p));
  }

  void MarkParentsBehind(int flat) {
    int sire = SireFlat(flat);
    if (sire >= kSlotCount) return;
    MarkBehind(sire);
    MarkBehind(sire + 1);
  }

  // Every ancestor of a marked position is marked, and a band's own positions have theirs
  // marked right after them; so where a position is marked already, its ancestors are or are
  // about to be, and the walk stops there instead of running through them again.
  void MarkBehind(int flat) {
    int32_t& mark = marks_[flat];
    if (mark != MarkNone) return;
    mark = MarkBehindCross;
    MarkParentsBehind(flat);
  }

  void AddLeftovers(const PooledName& key, std::optional<size_t> first) {
    if (s_.leftovers.empty()) return;
    if (!first) first = AddEntry(key, 0);
    if (!first) return;
    FoundEntry& entry = s_.found[*first];
    entry.flags |= kFlagShifted;
    Store(s_.leftovers, entry.othersBegin, entry.othersCount);
  }

  void Store(const PositionBuffer& positions, uint32_t& begin, uint32_t& count) {
    begin = static_cast<uint32_t>(s_.stored.size());
    s_.stored.insert(s_.stored.end(), positions.begin(), positions.end());
    count = static_cast<uint32_t>(s_.stored.size()) - begin;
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
  PedigreeSlot* flat_;
  int32_t* marks_;  // by FlatIndex, as flat_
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

// Keys of one kind that start in one generation: the first generation whose counts differ
// decides, by the sides present, then by the totals from there on.
int CompareCountsFrom(int first, const OrderKey& a, const OrderKey& b) {
  for (int g = first; g < kGenerations; ++g) {
    if (a.counts[g] == b.counts[g]) continue;
    int presence = SidesPresent(b.counts[g]) - SidesPresent(a.counts[g]);
    if (presence != 0) return presence;
    int totals = CompareTotalsFrom(g, a, b);
    if (totals != 0) return totals;
  }
  return 0;
}

// Most pairs differ in kind or in their first generation, and are decided here without a call.
// In the earlier first generation one key has positions and the other none, which the sides
// present decide: the key that starts earlier comes first.
inline int CompareOrderKeys(const OrderKey& a, const OrderKey& b) {
  if (a.cross != b.cross) return a.cross ? -1 : 1;
  if (a.first != b.first) return a.first < b.first ? -1 : 1;
  return CompareCountsFrom(a.first, a, b);
}

OrderKey OrderKeyOf(const CrossEntry& e) {
  return OrderKeyOf((e.Flags & kFlagCross) != 0, e.Positions);
}

// An insertion sort of the indexes of `keys`: defined for any comparator, the same order
// everywhere, and entries that compare equal keep the order they were found in.
void SortOrder(const std::vector<OrderKey>& keys, std::vector<uint32_t>& order) {
  order.resize(keys.size());
  std::iota(order.begin(), order.end(), uint32_t{0});
  for (size_t i = 1; i < order.size(); ++i) {
    uint32_t taken = order[i];
    size_t j = i;
    for (; j > 0 && CompareOrderKeys(keys[order[j - 1]], keys[taken]) > 0; --j) {
      order[j] = order[j - 1];
    }
    order[j] = taken;
  }
}

// The list gets `size` entries; those it gives up or takes keep their room in `spare`.
void FitCrossList(std::vector<CrossEntry>& list, size_t size, std::vector<CrossEntry>& spare) {
  list.reserve(size);
  while (list.size() > size) {
    spare.push_back(std::move(list.back()));
    list.pop_back();
  }
  while (list.size() < size && !spare.empty()) {
    list.push_back(std::move(spare.back()));
    spare.pop_back();
  }
  list.resize(size);
}

// The list is written once, in its sorted order, over the entries it holds: a horse analysed
// again keeps the room of its earlier entries' texts and vectors.
void BuildCrossList(CrossScratch& s, std::vector<CrossEntry>& list) {
  FitCrossList(list, s.found.size(), s.spareEntries);
  const SlotPos* stored = s.stored.data();
  size_t place = 0;
  for (uint32_t i : s.order) {
    const FoundEntry& f = s.found[i];
    CrossEntry& entry = list[place++];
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
  std::vector<uint32_t> order;
  SortOrder(keys, order);
  std::vector<CrossEntry> sorted;
  sorted.reserve(entries.size());
  for (size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

int CorvaneAnalyze::AnalyzeCrosses(CrossWorkspace& workspace) {
  CrossScratch& scratch = workspace.Scratch();
  CrossFinder(Slots, scratch).Run();
  scratch.keys.clear();
  for (const FoundEntry& f : scratch.found) {
    std::span<const SlotPos> positions(scratch.stored.data() + f.positionsBegin, f.positionsCount);
    scratch.keys.push_back(OrderKeyOf((f.flags & kFlagCross) != 0, positions));
  }
  SortOrder(scratch.keys, scratch.order);
  BuildCrossList(scratch, CrossList);
  return 1;
}
