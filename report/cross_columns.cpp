// The values of the cross list's columns, shared by the static and the script page.
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "analysis/pooled_name.h"
#include "platform/name_hash.h"
#include "report/page_composing.h"
#include "report/page_rules.h"

size_t ListedCrossCount(const CorvaneAnalyze& a) {
  size_t n = 0;
  while (n < a.CrossList.size() && n < CorvaneAnalyze::kMaxCrossEntries &&
         !a.CrossList[n].Name.empty()) {
    ++n;
  }
  return n;
}

namespace {

int CrossNumberAmong(const CorvaneAnalyze& a, size_t listed, std::string_view equalKey) {
  for (size_t i = 0; i < listed; ++i) {
    if (a.CrossList[i].Name == equalKey) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Numbers the names of the listed entries by their pool numbers, through the positions each
// entry lists, whose keys are the entry's name. False when an entry has no position with its
// name: then an earlier entry of that name could be missed, and the numbers are left to the
// search of the list.
bool NumberListedNames(const CorvaneAnalyze& a, size_t listed, PooledNameMap<int32_t>& numberOf) {
  for (size_t i = 0; i < listed; ++i) {
    const CrossEntry& e = a.CrossList[i];
    const std::vector<SlotPos>& positions = e.Positions.empty() ? e.OtherPositions : e.Positions;
    if (positions.empty()) return false;
    const SlotPos p = positions.front();
    if (p.Generation < 0 || p.Generation > kLastGeneration || p.Index < 0 ||
        p.Index >= PositionsIn(p.Generation)) {
      return false;
    }
    const PooledName& key = a.Slots[positions.front()].EqualKey;
    if (key != std::string_view(e.Name)) return false;
    // The first entry of a name gives its number.
    if (numberOf.Find(key) == nullptr) numberOf.Set(key, static_cast<int32_t>(i) + 1);
  }
  return true;
}

}  // namespace

// Marked positions share their keys: each distinct key is looked up in the list once, and
// found again by its pool number. The names of the list are numbered first, mostly without
// comparing texts; a key that is none of them is searched for in the list.
SlotCrossNumbers CrossNumbersOfSlots(const CorvaneAnalyze& a, PooledNameMap<int32_t>& numberOf) {
  numberOf.Clear();
  SlotCrossNumbers numbers{};
  const size_t listed = ListedCrossCount(a);
  if (listed == 0) return numbers;
  if (!NumberListedNames(a, listed, numberOf)) numberOf.Clear();
  // The positions lie in one array in FlatIndex order, from position (0, 0) on.
  const PedigreeSlot* slots = &a.Slots[SlotPos{0, 0}];
  const int32_t* marks = a.Slots.FlatMarks();
  for (size_t i = FlatIndex({1, 0}); i < numbers.size(); ++i) {
    if (marks[i] != MarkCross && marks[i] != MarkRepeat) continue;
    const PedigreeSlot& s = slots[i];
    const int32_t* known = numberOf.Find(s.EqualKey);
    const int32_t n = known != nullptr ? *known : CrossNumberAmong(a, listed, s.EqualKey);
    if (known == nullptr) numberOf.Set(s.EqualKey, n);
    numbers[i] = static_cast<int16_t>(n);
  }
  return numbers;
}

namespace {

// The listed cross entries by name: open addressing in a table of twice the
// most entries there can be, so that a page's few dozen names cost no allocation.
class EntriesByName {
 public:
  explicit EntriesByName(const CorvaneAnalyze& a) : a_(a) { places_.fill(CrossMembers::kNone); }
  // The first entry of `name`, or kNone.
  int Find(std::string_view name) const { return places_[PlaceOf(name)]; }
  // Makes entry `i` the first of its name unless an earlier one is; returns the first.
  int Add(size_t i) {
    int16_t& place = places_[PlaceOf(a_.CrossList[i].Name)];
    if (place == CrossMembers::kNone) place = static_cast<int16_t>(i);
    return place;
  }

 private:
  static constexpr size_t kPlaces = 2 * CorvaneAnalyze::kMaxCrossEntries;
  // The place that holds `name`, or the free place where it would go.
  size_t PlaceOf(std::string_view name) const {
    size_t p = HashOfName(name) & (kPlaces - 1);
    while (places_[p] != CrossMembers::kNone &&
           a_.CrossList[static_cast<size_t>(places_[p])].Name != name) {
      p = (p + 1) & (kPlaces - 1);
    }
    return p;
  }

  const CorvaneAnalyze& a_;
  std::array<int16_t, kPlaces> places_;
};

}  // namespace

// Every EqualEntries place is looked at once: its Head is looked up among the listed names,
// and the member is chained behind the first entry of that name, in list order.
CrossMembers::CrossMembers(const CorvaneAnalyze& a) {
  first_.fill(kNone);
  std::array<int16_t, CorvaneAnalyze::kMaxEqualEntries> last{};
  EntriesByName entryOf(a);
  int entry = kNone;  // of the head of EqualEntries[m]
  size_t listed = ListedCrossCount(a);
  for (size_t i = 0; i < listed; ++i) sameName_[i] = static_cast<int16_t>(entryOf.Add(i));
  for (size_t m = 0; m < a.EqualEntries.size() && m < CorvaneAnalyze::kMaxEqualEntries; ++m) {
    const EqualPair& pair = a.EqualEntries[m];
    if (pair.Head.empty()) break;
    // The members of a group mostly follow one another: their head is looked up once.
    if (m == 0 || pair.Head != a.EqualEntries[m - 1].Head) entry = entryOf.Find(pair.Head);
    if (entry == kNone) continue;
    auto member = static_cast<int16_t>(m);
    next_[member] = kNone;  // only the places of a chain are ever read
    if (first_[entry] == kNone) {
      first_[entry] = member;
    } else {
      next_[last[entry]] = member;
    }
    last[entry] = member;
  }
}

// Every term 100 / 2^g is a multiple of 100 / 2^9, so the sum is exact in those units and the
// rounding to three decimals can be done on integers, ties upwards.
int64_t BloodUnits(const CrossEntry& e) {
  int64_t units = 0;
  for (SlotPos p : e.Positions) units += int64_t{1} << (kLastGeneration - p.Generation);
  return units;
}

char* WriteBloodQuantity(char* to, const CrossEntry& e) {
  return WriteBloodUnits(to, BloodUnits(e));
}

char* WriteBloodUnits(char* to, int64_t units) {
  int64_t thousandths = (units * 100'000 + 256) / 512;
  // "%2.3f" never pads: the text has at least five characters.
  char* const end = to + kLongestBloodQuantity;
  // A quantity of a pedigree is at most 100 %, and the thousandths lie below 1000.
  const int64_t whole = thousandths / 1000;
  to = whole < 1000 ? WriteShortNumber(to, static_cast<int>(whole))
                    : std::to_chars(to, end, whole).ptr;
  *to++ = '.';
  const int fraction = static_cast<int>(thousandths % 1000);
  if (fraction < 100) *to++ = '0';
  if (fraction < 10) *to++ = '0';
  to = WriteShortNumber(to, fraction);
  *to++ = ' ';
  *to++ = '%';
  return to;
}

void AppendBloodQuantity(std::string& out, const CrossEntry& e) {
  char text[kLongestBloodQuantity];
  out.append(text, WriteBloodQuantity(text, e));
}

std::optional<SlotPos> TopOccurrence(const CrossEntry& e, bool includeOthers) {
  std::optional<SlotPos> top;
  auto consider = [&top](const std::vector<SlotPos>& positions) {
    for (SlotPos p : positions) {
      if (!top || p.Generation < top->Generation) top = p;
    }
  };
  consider(e.Positions);
  if (includeOthers) consider(e.OtherPositions);
  return top;
}

InnerCrossSet InnerCrossNumberSet(const SlotCrossNumbers& crossNumbers, const CorvaneAnalyze& a,
                                  std::optional<SlotPos> top) {
  InnerCrossSet found;
  if (!top || top->Generation >= kLastGeneration) return found;
  for (int g = top->Generation + 1; g <= kLastGeneration; ++g) {
    int first = FirstAncestorIndex(*top, g);
    for (int k = first; k < first + AncestorCount(*top, g); ++k) {
      if (a.Slots.Mark(g, k) != MarkCross) continue;
      if (int n = CrossNumberAt(crossNumbers, g, k); n > 0) found.Add(n);
    }
  }
  return found;
}
