// The figures a breeder judges a pedigree by, beside the crosses: the coefficient of
// inbreeding, how complete the pedigree is, how many distinct ancestors it holds, the blocks
// of the fifth generation that hold no ancestor, names that stand for two horses, and the
// closest crosses.
//
// A horse is its name exactly as the cross analysis compares names (bytes, annotation
// included); equal-blood horses stay distinct horses here. A horse's sire and dam are those
// of the first position in position order (generation, then index) that records them; a
// parent link that would make a horse its own ancestor (only two horses of one name can) is
// dropped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/corvane_analyze.h"
#include "analysis/pedigree_position.h"
#include "analysis/pooled_name.h"

// A cross of the cross list with its blood quantity.
struct FigureCross {
  int32_t Entry = 0;       // its place in CrossList
  int32_t BloodUnits = 0;  // the sum of 2^(9-g) over its Positions: 512 is 100 %
  bool Homonym = false;    // its horse is a name of two horses (同名異馬)
};

// The parents one position of a homonym gives.
struct HomonymParents {
  SlotPos Position;  // the first position that gives this pair
  PooledName Sire;   // empty: the position records none
  PooledName Dam;
};

// A name that stands at two positions whose recorded sires, or recorded dams, differ.
struct Homonym {
  PooledName Name;
  std::vector<HomonymParents> Parents;  // each distinct pair once, in position order
};

class FigureWorkspace;

struct PedigreeFigures {
  // Wright's coefficients of inbreeding, 0 to 1: exact, as each is a sum of powers of 1/2.
  double Inbreeding = 0;  // of the horse: the kinship of its sire and dam
  double SireInbreeding = 0;
  double DamInbreeding = 0;
  bool HasSire = false;  // the horse's graph knows its sire (else SireInbreeding is 0)
  bool HasDam = false;

  // Named positions per generation, [0] the horse itself; completeness is Known[g] of 2^g.
  std::array<int32_t, kGenerations> Known{};
  int32_t Known1To5 = 0;  // of 62 positions
  int32_t Known1To9 = 0;  // of 1022 positions

  // Generations 1 to 5: the named positions and the distinct horses among them.
  int32_t NamedPositions1To5 = 0;
  int32_t DistinctAncestors1To5 = 0;

  // Fifth-generation indexes (0 to 31, ascending) none of whose 30 positions behind them
  // holds a name: unknown blocks (不明). Each is also a defect (欠点) of the analysis table.
  std::vector<int32_t> UnknownBlocks;

  std::vector<Homonym> Homonyms;  // in the order of their first positions

  // Per listed entry of CrossList: whether its horse is a homonym.
  std::vector<uint8_t> CrossIsHomonym;
  // The crosses whose blood quantity exceeds 25 % (近親), in list order.
  std::vector<FigureCross> CloseCrosses;
  // The cross with the largest blood quantity, the first in list order of equal ones;
  // Entry -1 when the list holds no cross.
  FigureCross StrongestCross{-1, 0, false};
};

// The figures of one horse from its analysis object, after AnalyzeCrosses. `figures` is
// overwritten; its vectors keep their storage, and `workspace` is the caller's working storage,
// reused horse after horse.
void ComputePedigreeFigures(const CorvaneAnalyze& a, PedigreeFigures& figures,
                            FigureWorkspace& workspace);

// The working storage of ComputePedigreeFigures: the graph of one pedigree's horses, kept by a
// worker and reused.
class FigureWorkspace {
 public:
  FigureWorkspace();
  ~FigureWorkspace();
  FigureWorkspace(const FigureWorkspace&) = delete;
  FigureWorkspace& operator=(const FigureWorkspace&) = delete;

  struct Graph;
  Graph& Work() { return *graph_; }

 private:
  std::unique_ptr<Graph> graph_;
};

// The same without a workspace of the caller's (tests, single horses).
void ComputePedigreeFigures(const CorvaneAnalyze& a, PedigreeFigures& figures);

// Blood units above this are a close cross: 25 % is 128 of 512.
constexpr int32_t kCloseCrossUnits = 128;
constexpr bool IsCloseCross(int32_t bloodUnits) { return bloodUnits > kCloseCrossUnits; }
// The blood units of a cross entry's Positions.
int32_t BloodUnitsOf(const CrossEntry& e);

// The texts of the figures, which the report and the index share. All are ASCII.
// A coefficient in % with two decimals, half up on the exact value: 0.03125 gives "3.13".
void AppendInbreedingPercent(std::string& out, double coefficient);
// `known` of `positions` in % with one decimal, half up on the exact value: "61.4".
void AppendCompletenessPercent(std::string& out, int32_t known, int32_t positions);
// The positions of generations `first` to `last`: 2^first + ... + 2^last.
constexpr int32_t PositionsOfGenerations(int first, int last) {
  return (1 << (last + 1)) - (1 << first);
}
