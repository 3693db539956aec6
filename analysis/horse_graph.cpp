// The graph of a pedigree's horses: nodes by name, parents from the first position that
// records them, loops broken on the walk from the horse.
#include "analysis/horse_graph.h"

#include <algorithm>

namespace {

using Graph = FigureWorkspace::Graph;

// The node of a named position, made when the name is new.
int16_t NodeOf(Graph& graph, const PooledName& name) {
  const uint32_t id = name.Id();
  uint32_t place = (id * 2654435761u) & (Graph::kHashSize - 1);
  while (graph.HashedId[place] != 0 && graph.HashedId[place] != id) {
    place = (place + 1) & (Graph::kHashSize - 1);
  }
  if (graph.HashedId[place] == 0) {
    graph.HashedId[place] = id;
    graph.HashedNode[place] = static_cast<int16_t>(graph.Count);
    graph.Name[graph.Count] = name;
    graph.Sire[graph.Count] = Graph::kNone;
    graph.Dam[graph.Count] = Graph::kNone;
    graph.Homonym[graph.Count] = 0;
    ++graph.Count;
  }
  return graph.HashedNode[place];
}

// The horse itself is node 0 even without a name; a nameless horse is no other position's.
void AddNodes(const CorvaneAnalyze& a, Graph& graph) {
  graph.Count = 0;
  graph.HashedId.fill(0);
  const PooledName& horse = a.Slots[0][0].Name;
  if (horse.empty()) {
    graph.Name[0] = horse;
    graph.Sire[0] = graph.Dam[0] = Graph::kNone;
    graph.Homonym[0] = 0;
    graph.Count = 1;
    graph.NodeOfSlot[0] = 0;
  }
  // The positions lie in one array in FlatIndex order.
  const PedigreeSlot* slots = a.Slots[0].data();
  int32_t named = graph.Count;
  for (int flat = horse.empty() ? 1 : 0; flat < kSlotCount; ++flat) {
    const PooledName& name = slots[flat].Name;
    if (name.empty()) {
      graph.NodeOfSlot[flat] = Graph::kNone;
    } else {
      graph.NodeOfSlot[flat] = NodeOf(graph, name);
      ++named;
    }
  }
  graph.AnyRepeat = graph.Count < named;
}

// The first known parent stays; a different known one later marks the name a homonym.
void RecordParent(Graph& graph, int16_t node, int16_t parent, std::array<int16_t, kSlotCount>& of) {
  if (parent == Graph::kNone) return;
  if (of[node] == Graph::kNone) {
    of[node] = parent;
  } else if (of[node] != parent) {
    graph.Homonym[node] = 1;
    graph.AnyHomonym = true;
  }
}

// The parents of the position at FlatIndex f stand at 2f + 1 and 2f + 2.
void RecordParents(Graph& graph) {
  graph.AnyHomonym = false;
  for (int flat = 0; flat < FlatIndex({kLastGeneration, 0}); ++flat) {
    const int16_t node = graph.NodeOfSlot[flat];
    if (node == Graph::kNone) continue;
    RecordParent(graph, node, graph.NodeOfSlot[2 * flat + 1], graph.Sire);
    RecordParent(graph, node, graph.NodeOfSlot[2 * flat + 2], graph.Dam);
  }
}

}  // namespace

void BuildHorseGraph(const CorvaneAnalyze& a, Graph& graph) {
  AddNodes(a, graph);
  RecordParents(graph);
}

// A depth-first walk without recursion: each node on the path remembers which of its parents
// comes next. A parent on the path is dropped as unknown; a parent met before keeps its number.
void OrderHorseGraph(Graph& graph) {
  struct Step {
    int16_t Node;
    int8_t Next;  // 0 the sire, 1 the dam, 2 done
  };
  std::array<Step, kSlotCount> path;
  std::array<uint8_t, kSlotCount> onPath{};
  // The links to horses on the path are dropped from the graph itself.
  std::array<int16_t, kSlotCount>& sire = graph.Sire;
  std::array<int16_t, kSlotCount>& dam = graph.Dam;
  std::fill_n(graph.Order.begin(), graph.Count, Graph::kNone);
  graph.Reached = 0;
  std::array<uint8_t, kSlotCount> met{};
  size_t depth = 0;
  path[depth++] = {0, 0};
  onPath[0] = met[0] = 1;
  while (depth > 0) {
    Step& step = path[depth - 1];
    if (step.Next < 2) {
      int16_t& parent = step.Next++ == 0 ? sire[step.Node] : dam[step.Node];
      if (parent == Graph::kNone) continue;
      if (onPath[parent]) {
        parent = Graph::kNone;
      } else if (!met[parent]) {
        met[parent] = onPath[parent] = 1;
        path[depth++] = {parent, 0};
      }
      continue;
    }
    const int16_t node = step.Node;
    onPath[node] = 0;
    --depth;
    const int16_t number = static_cast<int16_t>(graph.Reached++);
    graph.Order[node] = number;
    graph.OrderedSire[number] = sire[node] == Graph::kNone ? Graph::kNone : graph.Order[sire[node]];
    graph.OrderedDam[number] = dam[node] == Graph::kNone ? Graph::kNone : graph.Order[dam[node]];
  }
}
