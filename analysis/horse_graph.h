// The graph of the horses of one pedigree, on which the coefficients of inbreeding are
// computed: one node per distinct name, with the sire and dam the first position that records
// them gives, and the links that would close a loop dropped.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_figures.h"

struct FigureWorkspace::Graph {
  static constexpr int16_t kNone = -1;
  // A table of the pool numbers of the pedigree's names, twice as large as the positions.
  static constexpr uint32_t kHashSize = 2048;

  // Nodes are numbered in the order of their first positions; the horse itself is node 0.
  int32_t Count = 0;
  std::array<int16_t, kSlotCount> NodeOfSlot;  // by FlatIndex; kNone for a position without name
  std::array<PooledName, kSlotCount> Name;
  std::array<int16_t, kSlotCount> Sire;  // as the positions record them; kNone: unknown
  std::array<int16_t, kSlotCount> Dam;
  std::array<uint8_t, kSlotCount> Homonym;  // two positions give different sires or dams

  std::array<uint32_t, kHashSize> HashedId;  // 0: a free place
  std::array<int16_t, kHashSize> HashedNode;

  // After OrderHorseGraph: the nodes the horse reaches, numbered parents before children.
  int32_t Reached = 0;
  std::array<int16_t, kSlotCount> Order;        // node to its number; kNone: not reached
  std::array<int16_t, kSlotCount> OrderedSire;  // by number, of the graph without loops
  std::array<int16_t, kSlotCount> OrderedDam;

  // After ComputeInbreeding, by number.
  std::array<double, kSlotCount> Inbreeding;
  std::array<double, kSlotCount>
      Sampling;  // the share of a horse's genes not from its parents' mean
  std::array<double, kSlotCount> Contribution;  // zeros between two uses
  size_t Words = 0;                             // of a set of nodes
  std::vector<uint64_t> Ancestors;              // per number, the node and its ancestors
  std::vector<uint64_t> Pending;
};

// Nodes, recorded parents and homonym marks of `a`'s pedigree.
void BuildHorseGraph(const CorvaneAnalyze& a, FigureWorkspace::Graph& graph);
// Follows the graph from the horse, sires before dams, drops every parent link to a horse on
// the path being followed and numbers the reached nodes parents first.
void OrderHorseGraph(FigureWorkspace::Graph& graph);
// The coefficient of inbreeding of every reached node.
void ComputeInbreeding(FigureWorkspace::Graph& graph);
