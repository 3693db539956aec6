// The order in which the index of a run of matings lists them: the best suited first.
#include <algorithm>
#include <numeric>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "report/page_rules.h"

// The result keeps the order of `horses`, so ranks[i] belongs to horses[i]; the indexes that
// MatingOrder returns rest on that.
std::vector<MatingRank> MatingRanks(const std::vector<IndexHorse>& horses) {
  std::vector<MatingRank> ranks;
  ranks.reserve(horses.size());
  for (const IndexHorse& horse : horses) {
    // Handled before Analysis is read. The equal zero counts make failed horses tie, and the
    // stable sort then leaves them in run order.
    if (!horse.Failure.empty()) {
      ranks.push_back({true, 0, 0});
      continue;
    }
    const std::array<int, 32> bad = ComputeBadPos(*horse.Analysis);
    int marked =
        static_cast<int>(std::count_if(bad.begin(), bad.end(), [](int b) { return b != 0; }));
    ranks.push_back(
        {false, marked, static_cast<int>(KindCount(*horse.Analysis, PageKind::Static))});
  }
  return ranks;
}

std::vector<size_t> MatingOrder(const std::vector<MatingRank>& ranks) {
  std::vector<size_t> order(ranks.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&ranks](size_t a, size_t b) {
    const MatingRank& x = ranks[a];
    const MatingRank& y = ranks[b];
    // Failed matings go last. Among the others fewer marked positions win, then more kinds: {2
    // marked, 7 kinds} comes before {2, 5}, and both before {3, 9}.
    if (x.Failed != y.Failed) return y.Failed;
    if (x.WeakAndDefect != y.WeakAndDefect) return x.WeakAndDefect < y.WeakAndDefect;
    return x.Kinds > y.Kinds;
  });
  return order;
}
