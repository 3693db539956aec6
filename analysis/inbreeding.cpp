// Wright's coefficients of inbreeding of the horses of one pedigree graph.
//
// The kinship of two horses is f(x, x) = (1 + f(sire x, dam x)) / 2 and, for x no ancestor of
// y, f(x, y) = (f(sire x, y) + f(dam x, y)) / 2, with 0 for an unknown horse; a horse's
// coefficient is the kinship of its parents. Its table, filled for every pair of a pedigree's
// few hundred horses, would take a hundred thousand steps a horse. Only its diagonal is needed,
// and the table factors as L D L' (Henderson; Meuwissen and Luo): 1 + F(x) is the sum over x
// and its ancestors a of q(a)^2 d(a), where q(a) is the share of x's genes that comes from a
// (1/2 per generation, summed over the lines) and d(a) the variance of what a does not take
// from its parents' mean: 1/2 - (F(sire) + F(dam)) / 4 with both parents known, 3/4 - F(p) / 4
// with one, 1 with none. Every term is a power of 1/2 times a small integer, so the sums are
// exact in binary as the table's would be.
#include <bit>

#include "analysis/horse_graph.h"

namespace {

using Graph = FigureWorkspace::Graph;

uint64_t* AncestorsOf(Graph& graph, int node) {
  return graph.Ancestors.data() + node * graph.Words;
}

// Each node with its ancestors, parents being numbered before their children.
void CollectAncestors(Graph& graph) {
  graph.Words = (static_cast<size_t>(graph.Reached) + 63) / 64;
  graph.Ancestors.assign(graph.Words * graph.Reached, 0);
  graph.Pending.assign(graph.Words, 0);
  for (int x = 0; x < graph.Reached; ++x) {
    uint64_t* mine = AncestorsOf(graph, x);
    mine[x / 64] |= uint64_t{1} << (x % 64);
    for (int parent : {graph.OrderedSire[x], graph.OrderedDam[x]}) {
      if (parent == Graph::kNone) continue;
      const uint64_t* theirs = AncestorsOf(graph, parent);
      for (size_t w = 0; w <= static_cast<size_t>(parent) / 64; ++w) mine[w] |= theirs[w];
    }
  }
}

// Parents without a common ancestor are unrelated: their child is not inbred.
bool ParentsRelated(Graph& graph, int x) {
  int sire = graph.OrderedSire[x];
  int dam = graph.OrderedDam[x];
  if (sire == Graph::kNone || dam == Graph::kNone) return false;
  const uint64_t* a = AncestorsOf(graph, sire);
  const uint64_t* b = AncestorsOf(graph, dam);
  const size_t words = static_cast<size_t>(std::min(sire, dam)) / 64 + 1;
  for (size_t w = 0; w < words; ++w) {
    if ((a[w] & b[w]) != 0) return true;
  }
  return false;
}

double SamplingVariance(const Graph& graph, int x) {
  int sire = graph.OrderedSire[x];
  int dam = graph.OrderedDam[x];
  if (sire != Graph::kNone && dam != Graph::kNone) {
    return 0.5 - 0.25 * (graph.Inbreeding[sire] + graph.Inbreeding[dam]);
  }
  if (sire != Graph::kNone) return 0.75 - 0.25 * graph.Inbreeding[sire];
  if (dam != Graph::kNone) return 0.75 - 0.25 * graph.Inbreeding[dam];
  return 1.0;
}

// 1 + F(x): x's ancestors are taken from the highest number down, so that each one's share is
// complete (all its children among them taken) before it is passed on to its parents.
double SelfKinshipTwice(Graph& graph, int x) {
  uint64_t* pending = graph.Pending.data();
  pending[x / 64] |= uint64_t{1} << (x % 64);
  graph.Contribution[x] = 1.0;
  double sum = 0;
  for (size_t w = static_cast<size_t>(x) / 64 + 1; w-- > 0;) {
    while (pending[w] != 0) {
      const int bit = 63 - std::countl_zero(pending[w]);
      pending[w] &= ~(uint64_t{1} << bit);
      const int a = static_cast<int>(w) * 64 + bit;
      const double q = graph.Contribution[a];
      graph.Contribution[a] = 0;
      sum += q * q * graph.Sampling[a];
      for (int parent : {graph.OrderedSire[a], graph.OrderedDam[a]}) {
        if (parent == Graph::kNone) continue;
        graph.Contribution[parent] += q / 2;
        pending[parent / 64] |= uint64_t{1} << (parent % 64);
      }
    }
  }
  return sum;
}

}  // namespace

void ComputeInbreeding(Graph& graph) {
  CollectAncestors(graph);
  std::fill_n(graph.Contribution.begin(), graph.Reached, 0.0);
  for (int x = 0; x < graph.Reached; ++x) {
    graph.Sampling[x] = SamplingVariance(graph, x);
    graph.Inbreeding[x] = ParentsRelated(graph, x) ? SelfKinshipTwice(graph, x) - 1.0 : 0.0;
  }
}
