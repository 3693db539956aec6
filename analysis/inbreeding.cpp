// Wright's coefficients of inbreeding of the horses of one pedigree graph.
//
// The kinship of two horses is f(x, x) = (1 + F(x)) / 2 and, for x no ancestor of y,
// f(x, y) = (f(sire x, y) + f(dam x, y)) / 2, with 0 for an unknown horse; a horse's
// coefficient F is the kinship of its sire s and dam d. Filled for every pair of a pedigree's
// few hundred horses, that table would take some hundred thousand steps a horse. The table of
// twice the kinships factors as L D L', which gives one entry alone:
//   F(x) = f(s, d) = 1/2 * sum over the common ancestors a of s and d (s and d included)
//                    of q_s(a) * q_d(a) * v(a),
// where q_s(a) is the share of s's genes that comes from a (1/2 per generation, summed over
// the lines) and v(a) the part of a's own genes not from its parents' mean: 1/2 - (F(sire) +
// F(dam)) / 4 with both parents known, 3/4 - F(parent) / 4 with one, 1 with none. An ancestor
// whose own ancestry meets no horse twice is not followed further: all of that ancestry is
// reached through it alone, and adds up to v = 1 + F(a) = 1 there. Only the coefficients the
// sums ask for are worked out, and none whose parents share no ancestor with two children
// (two lines of ancestry can only meet in such a horse). Every term is a power of 1/2 times a
// small integer, so the sums are exact in binary, as the table's would be.
#include <algorithm>
#include <bit>

#include "analysis/horse_graph.h"

namespace {

using Graph = FigureWorkspace::Graph;

// Two lines of ancestry that reach one horse meet in a horse with two children (a horse that
// is an ancestor of the other is one itself): each node's such ancestors, the node included.
// `kWords` words a node, or `words` when it is 0; a pedigree has mostly fewer than 256 such
// horses, whose loops over up to four words the compiler lays out in full. A node's words
// start as its sire's, so that none need clearing first.
template <size_t kWords>
void CollectMeetingsIn(Graph& graph, const std::array<uint16_t, kSlotCount>& children,
                       size_t words) {
  if constexpr (kWords != 0) words = kWords;
  uint64_t* const meetings = graph.Meetings.data();
  size_t next = 0;
  for (int x = 0; x < graph.Reached; ++x) {
    uint64_t* mine = meetings + static_cast<size_t>(x) * words;
    const int sire = graph.OrderedSire[x];
    const int dam = graph.OrderedDam[x];
    if (sire == Graph::kNone) {
      for (size_t w = 0; w < words; ++w) mine[w] = 0;
    } else {
      const uint64_t* theirs = meetings + static_cast<size_t>(sire) * words;
      for (size_t w = 0; w < words; ++w) mine[w] = theirs[w];
    }
    if (dam != Graph::kNone) {
      const uint64_t* theirs = meetings + static_cast<size_t>(dam) * words;
      for (size_t w = 0; w < words; ++w) mine[w] |= theirs[w];
    }
    if (children[x] >= 2) {
      mine[next / 64] |= uint64_t{1} << (next % 64);
      ++next;
    }
  }
}

void CollectMeetings(Graph& graph, const std::array<uint16_t, kSlotCount>& children,
                     size_t meetings) {
  const size_t words = meetings / 64 + 1;
  graph.MeetingWords = words;
  // Every word in use is written before it is read: the vector only ever grows.
  const size_t used = words * static_cast<size_t>(graph.Reached);
  if (graph.Meetings.size() < used) graph.Meetings.resize(used);
  switch (words) {
    case 1:
      return CollectMeetingsIn<1>(graph, children, words);
    case 2:
      return CollectMeetingsIn<2>(graph, children, words);
    case 3:
      return CollectMeetingsIn<3>(graph, children, words);
    case 4:
      return CollectMeetingsIn<4>(graph, children, words);
    default:
      return CollectMeetingsIn<0>(graph, children, words);
  }
}

bool Related(const Graph& graph, int a, int b) {
  const uint64_t* x = graph.Meetings.data() + static_cast<size_t>(a) * graph.MeetingWords;
  const uint64_t* y = graph.Meetings.data() + static_cast<size_t>(b) * graph.MeetingWords;
  for (size_t w = 0; w < graph.MeetingWords; ++w) {
    if ((x[w] & y[w]) != 0) return true;
  }
  return false;
}

// Shared[x]: some ancestor of x has two children (counting a horse that is sire and dam of one
// foal twice); only through such an ancestor can two lines of x's ancestry meet.
void MarkSharedAncestry(Graph& graph) {
  const std::array<uint16_t, kSlotCount>& children = graph.Children;
  auto place = [](int parent) { return parent == Graph::kNone ? kSlotCount : parent; };
  // Parents are numbered before their children. reachedTwice: x or one of its ancestors has
  // two children; never for the unknown parent.
  std::array<uint8_t, kSlotCount + 1> reachedTwice{};
  size_t meetings = 0;
  for (int x = 0; x < graph.Reached; ++x) {
    const uint8_t shared =
        reachedTwice[place(graph.OrderedSire[x])] | reachedTwice[place(graph.OrderedDam[x])];
    graph.Shared[x] = shared;
    reachedTwice[x] = shared | (children[x] >= 2 ? 1 : 0);
    meetings += children[x] >= 2 ? 1 : 0;
  }
  CollectMeetings(graph, children, meetings);
}

// Numbers are never negative here: as unsigned, their word and bit are a shift and a mask.
inline void SetPending(uint64_t* pending, int number) {
  const auto n = static_cast<unsigned>(number);
  pending[n / 64] |= uint64_t{1} << (n % 64);
}

inline void PassOn(Graph& graph, int parent, double sireShare, double damShare) {
  if (parent == Graph::kNone) return;
  graph.SireShare[parent] += sireShare;
  graph.DamShare[parent] += damShare;
  SetPending(graph.Pending.data(), parent);
}

// The shares of the sire's and the dam's genes in their ancestors, in one walk from the highest
// number down, so that each share is complete (every child of the ancestor on the way taken)
// before it is passed on to the parents. Ancestries that meet nothing twice are not entered.
// Appends the common ancestors, with the products of their two shares, to Common.
void CollectCommonAncestors(Graph& graph, int sire, int dam) {
  uint64_t* pending = graph.Pending.data();
  std::array<double, kSlotCount>& ofSire = graph.SireShare;
  std::array<double, kSlotCount>& ofDam = graph.DamShare;
  SetPending(pending, sire);
  SetPending(pending, dam);
  ofSire[sire] = 1.0;
  ofDam[dam] += 1.0;
  for (int w = std::max(sire, dam) / 64; w >= 0; --w) {
    while (pending[w] != 0) {
      const int bit = 63 - std::countl_zero(pending[w]);
      pending[w] ^= uint64_t{1} << bit;
      const int a = w * 64 + bit;
      const double s = ofSire[a];
      const double d = ofDam[a];
      ofSire[a] = ofDam[a] = 0;
      // Shares are powers of 1/2 far above the smallest double: a product is 0 only when one
      // of them is.
      if (s * d != 0) graph.Common.push_back({static_cast<int16_t>(a), s * d});
      if (!graph.Shared[a]) continue;
      PassOn(graph, graph.OrderedSire[a], s / 2, d / 2);
      PassOn(graph, graph.OrderedDam[a], s / 2, d / 2);
    }
  }
}

double OwnPart(Graph& graph, int a) {
  if (!graph.Shared[a]) return 1.0;  // the whole ancestry behind a, which meets nothing twice
  const int sire = graph.OrderedSire[a];
  const int dam = graph.OrderedDam[a];
  if (sire != Graph::kNone && dam != Graph::kNone) {
    return 0.5 - 0.25 * (InbreedingOf(graph, sire) + InbreedingOf(graph, dam));
  }
  if (sire != Graph::kNone) return 0.75 - 0.25 * InbreedingOf(graph, sire);
  if (dam != Graph::kNone) return 0.75 - 0.25 * InbreedingOf(graph, dam);
  return 1.0;
}

double KinshipOfParents(Graph& graph, int x) {
  const int sire = graph.OrderedSire[x];
  const int dam = graph.OrderedDam[x];
  if (sire == Graph::kNone || dam == Graph::kNone || !graph.Shared[x]) return 0.0;
  if (!Related(graph, sire, dam)) return 0.0;
  const size_t first = graph.Common.size();
  CollectCommonAncestors(graph, sire, dam);
  const size_t end = graph.Common.size();
  double sum = 0;
  // The own parts ask for coefficients of ancestors, which add runs of their own beyond `end`
  // and take them away again.
  for (size_t i = first; i < end; ++i) {
    const auto [a, product] = graph.Common[i];
    sum += product * OwnPart(graph, a);
  }
  graph.Common.resize(first);
  return sum / 2;
}

}  // namespace

void PrepareInbreeding(Graph& graph) {
  MarkSharedAncestry(graph);
  std::fill_n(graph.Known.begin(), graph.Reached, 0);
  graph.Common.clear();
}

double InbreedingOf(Graph& graph, int number) {
  if (!graph.Known[number]) {
    graph.Inbreeding[number] = KinshipOfParents(graph, number);
    graph.Known[number] = 1;
  }
  return graph.Inbreeding[number];
}
