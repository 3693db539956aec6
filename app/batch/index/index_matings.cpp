// The order in which the index of a run of matings lists them: the best suited first.
#include <algorithm>
#include <numeric>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "report/page_rules.h"

// An unknown block is a 欠点 for want of ancestors, not for want of a cross: a mating is not
// put back for the gaps in its parents' files.
MatingRank MatingRankOf(const IndexHorse& horse) {
  if (!horse.Failure.empty() || horse.Row == nullptr) return {.Failed = true};
  const CompactIndexRow& r = *horse.Row;
  return {false,
          (r.Caution & kCautionClose) != 0,
          r.Weak + r.Defect - r.Unknown,
          static_cast<int>(r.Crosses.size()),
          r.Unknown,
          r.Inbreeding};
}

namespace {

// 0 for the matings without a close cross, 1 for those with one, 2 for the failed.
int GroupOf(const MatingRank& rank) {
  if (rank.Failed) return 2;
  return rank.Close ? 1 : 0;
}

// Whether x comes before y; a stable sort keeps run order among the equal.
bool RanksBefore(const MatingRank& x, const MatingRank& y) {
  if (GroupOf(x) != GroupOf(y)) return GroupOf(x) < GroupOf(y);
  if (x.Failed) return false;
  if (x.Marked != y.Marked) return x.Marked < y.Marked;
  if (x.Kinds != y.Kinds) return x.Kinds > y.Kinds;
  if (x.Unknown != y.Unknown) return x.Unknown < y.Unknown;
  return x.Inbreeding < y.Inbreeding;
}

}  // namespace

std::vector<size_t> MatingOrder(const std::vector<MatingRank>& ranks) {
  std::vector<size_t> order(ranks.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&ranks](size_t a, size_t b) { return RanksBefore(ranks[a], ranks[b]); });
  return order;
}
