// The graph of the horses of one pedigree, on which the coefficients of inbreeding are
// computed: one node per distinct name, with the sire and dam the first position that records
// them gives, and the links that would close a loop dropped.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_figures.h"

struct FigureWorkspace::Graph {
  static constexpr int16_t kNone = -1;
  // A table of the pool numbers of the pedigree's names, twice as large as the positions.
  static constexpr uint32_t kHashSize = 2048;

  // Nodes are numbered as the pass from the last position back makes them, the horse itself
  // last: node Root.
  int32_t Count = 0;
  int16_t Root = 0;
  std::array<int16_t, kSlotCount> NodeOfSlot;  // by FlatIndex; kNone for a position without name
  std::array<PooledName, kSlotCount> Name;
  std::array<int16_t, kSlotCount> Sire;  // as the positions record them; kNone: unknown
  std::array<int16_t, kSlotCount> Dam;
  std::array<uint8_t, kSlotCount> Homonym;  // two positions give different sires or dams
  bool AnyHomonym = false;
  // Some name stands at two positions. Without, the pedigree is a tree: no loops, and no two
  // lines of ancestry that meet.
  bool AnyRepeat = false;

  std::array<uint32_t, kHashSize> HashedId;  // 0: a free place
  std::array<int16_t, kHashSize> HashedNode;

  // After OrderHorseGraph: the nodes the horse reaches, numbered parents before children.
  int32_t Reached = 0;
  std::array<int16_t, kSlotCount> Order;        // node to its number; kNone: not reached
  std::array<int16_t, kSlotCount> OrderedSire;  // by number, of the graph without loops
  std::array<int16_t, kSlotCount> OrderedDam;
  // By number, the reached nodes whose sire or dam it is (twice for both of one foal).
  std::array<uint16_t, kSlotCount> Children;

  // The coefficients of inbreeding, worked out when asked for, by number.
  std::array<uint8_t, kSlotCount> Shared;  // an ancestor of the node has two children
  std::array<uint8_t, kSlotCount> Known;   // Inbreeding holds the node's coefficient
  std::array<double, kSlotCount> Inbreeding;
  // Shares in the sire's and the dam's genes, and the nodes still to be taken: zeros from
  // the start and after every walk, which clears what it used.
  std::array<double, kSlotCount> SireShare{};
  std::array<double, kSlotCount> DamShare{};
  std::array<uint64_t, kSlotCount / 64 + 1> Pending{};
  // Per number, the ancestors (the node included) that have two children, as bits of
  // MeetingWords words: two horses are related exactly when they share one.
  size_t MeetingWords = 0;
  std::vector<uint64_t> Meetings;
  // What the coefficients being worked out still have to add up: the common ancestors
  // and the products of their shares, one run per coefficient, like a stack.
  std::vector<std::pair<int16_t, double>> Common;
};

// Nodes, recorded parents and homonym marks of `a`'s pedigree.
void BuildHorseGraph(const CorvaneAnalyze& a, FigureWorkspace::Graph& graph);
// Follows the graph from the horse, sires before dams, drops every parent link to a horse on
// the path being followed and numbers the reached nodes parents first.
void OrderHorseGraph(FigureWorkspace::Graph& graph);
// Makes ready for InbreedingOf, after OrderHorseGraph.
void PrepareInbreeding(FigureWorkspace::Graph& graph);
// The coefficient of inbreeding of the node numbered `number`.
double InbreedingOf(FigureWorkspace::Graph& graph, int number);
