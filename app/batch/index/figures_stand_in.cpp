/*
 * Works out a pedigree's summary figures. The inbreeding comes from the cross list alone; the rest
 * scan the slots by generation, where an empty name is an unknown ancestor. Each call overwrites
 * every figure.
 */
#include "app/batch/index/figures_stand_in.h"

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The sum over pairs of occurrences, right where no ancestor of a cross is inbred.
double PairSum(const CorvaneAnalyze& a) {
  double f = 0;
  for (const CrossEntry& e : a.CrossList) {
    if (e.Name.empty()) break;
    for (SlotPos p : e.Positions) {
      for (SlotPos q : e.Positions) {
        // Taking p from the sire's side and q from the dam's counts each pair once; generations 3
        // and 4 add 1/2^6 = 0.015625.
        if (OnSireSide(p) && OnDamSide(q)) f += 1.0 / double(1 << (p.Generation + q.Generation - 1));
      }
    }
  }
  return f;
}

// The fifth-generation horse's own name is not looked at: a named one without known ancestors
// counts too.
bool NothingBehind(const CorvaneAnalyze& a, int k) {
  for (int g = 6; g <= kLastGeneration; ++g) {
    SlotPos q{5, k};
    for (int j = 0; j < AncestorCount(q, g); ++j) {
      if (!a.Slots[g][FirstAncestorIndex(q, g) + j].Name.empty()) return false;
    }
  }
  return true;
}

}  // namespace

void ComputeStandInFigures(const CorvaneAnalyze& a, StandInFigures& figures) {
  figures.Inbreeding = PairSum(a);
  figures.KnownPositions = 0;
  for (int g = 1; g <= kLastGeneration; ++g) {
    for (const PedigreeSlot& slot : a.Slots[g]) figures.KnownPositions += slot.Name.empty() ? 0 : 1;
  }
  figures.UnknownBlocks = 0;
  for (int k = 0; k < 32; ++k) figures.UnknownBlocks += NothingBehind(a, k) ? 1 : 0;
  figures.Homonyms.clear();
  std::map<std::string, std::pair<std::string, std::string>> parents;
  // The last generation has no parent slots to read.
  for (int g = 1; g < kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      std::string name(a.Slots[g][k].Name.View());
      if (name.empty()) continue;
      std::string sire(a.Slots[SireOf({g, k})].Name.View());
      std::string dam(a.Slots[DamOf({g, k})].Name.View());
      // The first occurrence's parents are kept for comparison; a parent unnamed on either side is
      // no difference.
      auto [it, added] = parents.try_emplace(name, sire, dam);
      if (added) continue;
      bool differ = (!sire.empty() && !it->second.first.empty() && sire != it->second.first) ||
                    (!dam.empty() && !it->second.second.empty() && dam != it->second.second);
      if (differ && std::ranges::find(figures.Homonyms, name) == figures.Homonyms.end()) {
        figures.Homonyms.push_back(name);
      }
    }
  }
}
