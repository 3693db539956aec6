// The graph of a pedigree's horses: nodes by name, parents from the first position that
// records them, loops broken on the walk from the horse.
#include "analysis/horse_graph.h"

#include <algorithm>

namespace {

using Graph = FigureWorkspace::Graph;

// A node for `name` with the parents its first position records (kNone: unknown).
int16_t NewNode(Graph& graph, const PooledName& name, int16_t sire = Graph::kNone,
                int16_t dam = Graph::kNone) {
  const auto node = static_cast<int16_t>(graph.Count++);
  graph.Name[node] = name;
  graph.Sire[node] = sire;
  graph.Dam[node] = dam;
  graph.Homonym[node] = 0;
  return node;
}

// The place of the hash table that holds the pool number `id`, or the free place it goes to.
uint32_t HashPlaceOf(const Graph& graph, uint32_t id) {
  uint32_t place = (id * 2654435761u) & (Graph::kHashSize - 1);
  while (graph.HashedId[place] != 0 && graph.HashedId[place] != id) {
    place = (place + 1) & (Graph::kHashSize - 1);
  }
  return place;
}

// The node of a named position, made when the name is new.
int16_t NodeOf(Graph& graph, const PooledName& name) {
  const uint32_t place = HashPlaceOf(graph, name.Id());
  if (graph.HashedId[place] == 0) {
    graph.HashedId[place] = name.Id();
    graph.HashedNode[place] = NewNode(graph, name);
  }
  return graph.HashedNode[place];
}

// Called from the last position back, so that the first position that records a parent is
// the last to set it; any other known parent marks the name a homonym.
void RecordParent(Graph& graph, int16_t node, int16_t parent, std::array<int16_t, kSlotCount>& of) {
  if (parent == Graph::kNone) return;
  if (of[node] != Graph::kNone && of[node] != parent) {
    graph.Homonym[node] = 1;
    graph.AnyHomonym = true;
  }
  of[node] = parent;
}

// The parents of the position at FlatIndex f stand at 2f + 1 and 2f + 2, and have their nodes
// before it.
void RecordParents(Graph& graph, int flat) {
  const int16_t node = graph.NodeOfSlot[flat];
  RecordParent(graph, node, graph.NodeOfSlot[2 * flat + 1], graph.Sire);
  RecordParent(graph, node, graph.NodeOfSlot[2 * flat + 2], graph.Dam);
}

// A number for the parent of a node being numbered, which is numbered before it, and counts
// the child.
int16_t NumberOfParent(Graph& graph, int16_t parent) {
  if (parent == Graph::kNone) return Graph::kNone;
  const int16_t number = graph.Order[parent];
  ++graph.Children[number];
  return number;
}

// The node of the named position at FlatIndex `flat`, whose parents have their nodes: a new
// name takes the parents this position records, a name met before is checked against them.
int16_t NodeWithParentsOf(Graph& graph, const PooledName& name, int flat) {
  const int16_t sire = graph.NodeOfSlot[2 * flat + 1];
  const int16_t dam = graph.NodeOfSlot[2 * flat + 2];
  const uint32_t place = HashPlaceOf(graph, name.Id());
  if (graph.HashedId[place] == 0) {
    graph.HashedId[place] = name.Id();
    return graph.HashedNode[place] = NewNode(graph, name, sire, dam);
  }
  const int16_t node = graph.HashedNode[place];
  RecordParent(graph, node, sire, graph.Sire);
  RecordParent(graph, node, dam, graph.Dam);
  return node;
}

}  // namespace

// One pass from the last position back: the positions lie in one array in FlatIndex order.
// The last generation records no parents; the positions before it find theirs at 2f + 1 and
// 2f + 2, made already. The horse itself has a node even without a name; a nameless horse is
// no other position's.
void BuildHorseGraph(const CorvaneAnalyze& a, Graph& graph) {
  graph.Count = 0;
  graph.HashedId.fill(0);
  graph.AnyHomonym = false;
  const PedigreeSlot* slots = a.Slots[0].data();
  const int lastGeneration = FlatIndex({kLastGeneration, 0});
  int32_t named = 0;
  for (int flat = kSlotCount - 1; flat >= lastGeneration; --flat) {
    const PooledName& name = slots[flat].Name;
    const bool known = !name.empty();
    graph.NodeOfSlot[flat] = known ? NodeOf(graph, name) : Graph::kNone;
    named += known ? 1 : 0;
  }
  for (int flat = lastGeneration - 1; flat >= 1; --flat) {
    const PooledName& name = slots[flat].Name;
    if (name.empty()) {
      graph.NodeOfSlot[flat] = Graph::kNone;
      continue;
    }
    graph.NodeOfSlot[flat] = NodeWithParentsOf(graph, name, flat);
    ++named;
  }
  const PooledName& horse = slots[0].Name;
  graph.Root = horse.empty() ? NewNode(graph, horse) : NodeOf(graph, horse);
  graph.NodeOfSlot[0] = graph.Root;
  RecordParents(graph, 0);
  graph.AnyRepeat = graph.Count < named + 1;
}

// A depth-first walk without recursion: each node on the path remembers which of its parents
// comes next, and a parent that needs no step down (unknown, met before, or dropped) is passed
// over at once. A parent on the path is dropped as unknown; a parent met before keeps its
// number.
void OrderHorseGraph(Graph& graph) {
  enum State : uint8_t { kUnmet = 0, kOnPath = 1, kNumbered = 2 };
  std::array<int16_t, kSlotCount> path;
  std::array<uint8_t, kSlotCount> next;  // per step of the path: 0 the sire, 1 the dam, 2 done
  std::array<uint8_t, kSlotCount> state;
  std::fill_n(state.begin(), graph.Count, kUnmet);
  // The links to horses on the path are dropped from the graph itself.
  std::array<int16_t, kSlotCount>& sire = graph.Sire;
  std::array<int16_t, kSlotCount>& dam = graph.Dam;
  std::fill_n(graph.Order.begin(), graph.Count, Graph::kNone);
  graph.Reached = 0;
  size_t depth = 0;
  auto stepUp = [&](int16_t& parent) {
    if (parent == Graph::kNone) return false;
    if (state[parent] == kUnmet) {
      state[parent] = kOnPath;
      path[depth] = parent;
      next[depth] = 0;
      ++depth;
      return true;
    }
    if (state[parent] == kOnPath) parent = Graph::kNone;
    return false;
  };
  path[0] = graph.Root;
  next[0] = 0;
  state[graph.Root] = kOnPath;
  depth = 1;
  while (depth > 0) {
    const int16_t node = path[depth - 1];
    uint8_t& step = next[depth - 1];
    if (step == 0) {
      step = 1;
      if (stepUp(sire[node])) continue;
    }
    if (step == 1) {
      step = 2;
      if (stepUp(dam[node])) continue;
    }
    state[node] = kNumbered;
    --depth;
    const int16_t number = static_cast<int16_t>(graph.Reached++);
    graph.Order[node] = number;
    graph.Children[number] = 0;
    graph.OrderedSire[number] = NumberOfParent(graph, sire[node]);
    graph.OrderedDam[number] = NumberOfParent(graph, dam[node]);
  }
}
