// The figures of one pedigree: counts over its positions, and the coefficients of inbreeding
// from the graph of its horses (horse_graph.cpp, inbreeding.cpp).
#include "analysis/pedigree_figures.h"

#include <charconv>
#include <cmath>

#include "analysis/horse_graph.h"

namespace {

using Graph = FigureWorkspace::Graph;

// The last generation of the 1-to-5 counts, and the one whose positions are tested for unknown
// blocks.
constexpr int kFifth = 5;

// The graph has a node for every named position (and for the horse itself, named or not).
void CountKnown(const CorvaneAnalyze& a, const Graph& graph, PedigreeFigures& figures) {
  // Read from the slot, not the graph: the horse has a node even when unnamed, so its node says
  // nothing about a name.
  figures.Known[0] = a.Slots[0][0].Name.empty() ? 0 : 1;
  for (int g = 1; g < kGenerations; ++g) {
    int32_t known = 0;
    for (int flat = FlatIndex({g, 0}); flat < FlatIndex({g + 1, 0}); ++flat) {
      known += graph.NodeOfSlot[flat] == Graph::kNone ? 0 : 1;
    }
    figures.Known[g] = known;
  }
  figures.Known1To5 = 0;
  figures.Known1To9 = 0;
  for (int g = 1; g < kGenerations; ++g) {
    if (g <= kFifth) figures.Known1To5 += figures.Known[g];
    figures.Known1To9 += figures.Known[g];
  }
  figures.NamedPositions1To5 = figures.Known1To5;
}

// `seen` is indexed by node, and positions of one name share a node, so a homonym counts once
// here.
void CountDistinctAncestors(const Graph& graph, PedigreeFigures& figures) {
  std::array<uint8_t, kSlotCount> seen{};
  int32_t distinct = 0;
  for (int flat = FlatIndex({1, 0}); flat < FlatIndex({kFifth + 1, 0}); ++flat) {
    int16_t node = graph.NodeOfSlot[flat];
    if (node == Graph::kNone || seen[node]) continue;
    seen[node] = 1;
    ++distinct;
  }
  figures.DistinctAncestors1To5 = distinct;
}

// Looks only behind q: a named q with nothing recorded behind it still gives true. For q = (5, 18)
// the last range tested is generation 9, indexes 288 to 303.
bool NoNameBehind(const Graph& graph, SlotPos q) {
  for (int g = q.Generation + 1; g < kGenerations; ++g) {
    const int first = FlatIndex({g, FirstAncestorIndex(q, g)});
    for (int flat = first; flat < first + AncestorCount(q, g); ++flat) {
      if (graph.NodeOfSlot[flat] != Graph::kNone) return false;
    }
  }
  return true;
}

void FindUnknownBlocks(const Graph& graph, PedigreeFigures& figures) {
  figures.UnknownBlocks.clear();
  for (int k = 0; k < PositionsIn(kFifth); ++k) {
    if (NoNameBehind(graph, {kFifth, k})) figures.UnknownBlocks.push_back(k);
  }
}

// The first position to give a pair stays its record. A pair with one parent missing is a pair of
// its own, so P/Q and an empty sire with Q are both kept.
void AddHomonymParents(Homonym& homonym, SlotPos p, const PooledName& sire, const PooledName& dam) {
  if (sire.empty() && dam.empty()) return;
  for (const HomonymParents& known : homonym.Parents) {
    if (known.Sire == sire && known.Dam == dam) return;
  }
  homonym.Parents.push_back({p, sire, dam});
}

// Each homonym with the parents its positions give, in one pass over the positions: a homonym
// is listed at its first position, which lies before the last generation, as the positions
// that record its different parents do.
void ListHomonyms(const CorvaneAnalyze& a, const Graph& graph, PedigreeFigures& figures) {
  // Cleared before the early return, or the previous horse's homonyms would remain in a reused
  // `figures`.
  figures.Homonyms.clear();
  if (!graph.AnyHomonym) return;
  std::array<int16_t, kSlotCount> place;
  // Only the entries of nodes in use are set; the rest of `place` stays uninitialised and must not
  // be read.
  std::fill_n(place.begin(), graph.Count, Graph::kNone);
  for (int g = 0; g < kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      int16_t node = graph.NodeOfSlot[FlatIndex({g, k})];
      if (node == Graph::kNone || !graph.Homonym[node]) continue;
      // The entry is made even if this position records no parents, which keeps the list in order
      // of first positions.
      if (place[node] == Graph::kNone) {
        place[node] = static_cast<int16_t>(figures.Homonyms.size());
        figures.Homonyms.push_back({graph.Name[node], {}});
      }
      // The names come from the slots because the graph holds one sire and one dam per node, not
      // the differing pairs.
      AddHomonymParents(figures.Homonyms[place[node]], {g, k}, a.Slots[SireOf({g, k})].Name,
                        a.Slots[DamOf({g, k})].Name);
    }
  }
}

bool HoldsHomonym(const Graph& graph, const CrossEntry& e) {
  for (const std::vector<SlotPos>* positions : {&e.Positions, &e.OtherPositions}) {
    for (SlotPos p : *positions) {
      int16_t node = graph.NodeOfSlot[FlatIndex(p)];
      if (node != Graph::kNone && graph.Homonym[node]) return true;
    }
  }
  return false;
}

void RateCrosses(const CorvaneAnalyze& a, const Graph& graph, PedigreeFigures& figures) {
  figures.CrossIsHomonym.clear();
  figures.CloseCrosses.clear();
  figures.StrongestCross = {-1, 0, false};
  // The first entry without a name ends the list.
  for (size_t i = 0; i < a.CrossList.size() && !a.CrossList[i].Name.empty(); ++i) {
    const CrossEntry& e = a.CrossList[i];
    const bool homonym = graph.AnyHomonym && HoldsHomonym(graph, e);
    // Pushed before the flag test, so that index i here matches CrossList[i] for entries that are
    // no cross too.
    figures.CrossIsHomonym.push_back(homonym ? 1 : 0);
    if ((e.Flags & kFlagCross) == 0) continue;
    const FigureCross cross{static_cast<int32_t>(i), BloodUnitsOf(e), homonym};
    if (IsCloseCross(cross.BloodUnits)) figures.CloseCrosses.push_back(cross);
    // The strict comparison keeps the earlier of equal crosses; the test for Entry < 0 lets the
    // first cross in.
    if (figures.StrongestCross.Entry < 0 || cross.BloodUnits > figures.StrongestCross.BloodUnits) {
      figures.StrongestCross = cross;
    }
  }
}

void ReadInbreeding(Graph& graph, PedigreeFigures& figures) {
  if (!graph.AnyRepeat) {
    // A tree: every coefficient is 0, and the horse's parents are those of its positions.
    figures.Inbreeding = figures.SireInbreeding = figures.DamInbreeding = 0.0;
    figures.HasSire = graph.Sire[graph.Root] != Graph::kNone;
    figures.HasDam = graph.Dam[graph.Root] != Graph::kNone;
    return;
  }
  OrderHorseGraph(graph);
  PrepareInbreeding(graph);
  // From here on horses go by their ordered numbers: `Order` turns a node into one, and a plain
  // node must not index OrderedSire or OrderedDam.
  const int root = graph.Order[graph.Root];
  const int sire = graph.OrderedSire[root];
  const int dam = graph.OrderedDam[root];
  figures.Inbreeding = InbreedingOf(graph, root);
  figures.HasSire = sire != Graph::kNone;
  figures.HasDam = dam != Graph::kNone;
  figures.SireInbreeding = figures.HasSire ? InbreedingOf(graph, sire) : 0.0;
  figures.DamInbreeding = figures.HasDam ? InbreedingOf(graph, dam) : 0.0;
}

void AppendFixed(std::string& out, uint64_t scaled, int decimals) {
  uint64_t unit = decimals == 1 ? 10 : 100;
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, scaled / unit).ptr);
  out += '.';
  uint64_t fraction = scaled % unit;
  // Without the padding, 305 hundredths would read "3.5" instead of "3.05".
  if (decimals == 2 && fraction < 10) out += '0';
  out.append(digits, std::to_chars(digits, digits + sizeof digits, fraction).ptr);
}

}  // namespace

FigureWorkspace::FigureWorkspace() : graph_(std::make_unique<Graph>()) {}
// Defined here, where Graph is a complete type, as unique_ptr needs to delete it; the header only
// declares it.
FigureWorkspace::~FigureWorkspace() = default;

// The graph is built first, since each step reads it. ReadInbreeding comes last: it alone takes
// the graph as non-const, to order and prepare it.
void ComputePedigreeFigures(const CorvaneAnalyze& a, PedigreeFigures& figures,
                            FigureWorkspace& workspace) {
  Graph& graph = workspace.Work();
  BuildHorseGraph(a, graph);
  CountKnown(a, graph, figures);
  CountDistinctAncestors(graph, figures);
  FindUnknownBlocks(graph, figures);
  ListHomonyms(a, graph, figures);
  RateCrosses(a, graph, figures);
  ReadInbreeding(graph, figures);
}

void ComputePedigreeFigures(const CorvaneAnalyze& a, PedigreeFigures& figures) {
  FigureWorkspace workspace;
  ComputePedigreeFigures(a, figures, workspace);
}

int32_t BloodUnitsOf(const CrossEntry& e) {
  int32_t units = 0;
  // A position in generation 1 gives 256 units and one in generation 3 gives 64, so a 1x3 has 320
  // of 512, or 62.5 %.
  for (SlotPos p : e.Positions) units += 1 << (kLastGeneration - p.Generation);
  return units;
}

// The coefficient is m * 2^e exactly; 10000 times it, plus a half, floored, is worked out in
// integers: 10000 = 625 * 16, and m * 625 fits in 64 bits for a 53-bit m.
void AppendInbreedingPercent(std::string& out, double coefficient) {
  uint64_t hundredths = 0;
  if (coefficient > 0) {
    int exponent = 0;
    const double fraction = std::frexp(coefficient, &exponent);
    const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - 4 - exponent;  // coefficient * 16 = mantissa * 2^-shift
    // Shifting a 64-bit value by 64 or more is undefined. `scaled` is below 2^63, so such a
    // coefficient is under half a hundredth and stays 0.
    if (shift < 64) {
      const uint64_t scaled = mantissa * 625;
      // The last bit shifted out is the half that rounds up. For 1/32 the mantissa is 2^52 and the
      // shift 53: 625 * 2^52 gives 312 with that bit set, so 313.
      hundredths =
          shift <= 0 ? scaled << -shift : (scaled >> shift) + ((scaled >> (shift - 1)) & 1);
    }
  }
  AppendFixed(out, hundredths, 2);
}

// Adding `positions` before dividing by twice `positions` rounds half up: 1 of 16 is (2000 + 16) /
// 32 = 63 tenths, "6.3". No positions gives "0.0" rather than a division by zero.
void AppendCompletenessPercent(std::string& out, int32_t known, int32_t positions) {
  const uint64_t tenths =
      positions <= 0 ? 0
                     : (static_cast<uint64_t>(known) * 2000 + static_cast<uint64_t>(positions)) /
                           (2 * static_cast<uint64_t>(positions));
  AppendFixed(out, tenths, 1);
}
