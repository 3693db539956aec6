// Positions in a ten-generation pedigree and the arithmetic between them.
//
// Generation 0 is the horse itself, generation g has 2^g positions, index 0 upwards.
// The sire of (g, k) is (g+1, 2k), the dam (g+1, 2k+1), the child (g-1, k/2). In generation
// g >= 1 the indexes below 2^(g-1) lie on the sire's side. In generation g >= 2 the quarter
// k / 2^(g-2) is 0 for the sire's sire, 1 the sire's dam, 2 the dam's sire, 3 the dam's dam.
#pragma once

#include <cstdint>

constexpr int kGenerations = 10;  // generations 0 to 9
constexpr int kLastGeneration = 9;
constexpr int kSlotCount = (1 << kGenerations) - 1;  // 1023 positions in all

struct SlotPos {
  int32_t Generation = 0;
  int32_t Index = 0;
  friend bool operator==(const SlotPos&, const SlotPos&) = default;
};

constexpr int PositionsIn(int generation) { return 1 << generation; }

constexpr SlotPos SireOf(SlotPos p) { return {p.Generation + 1, 2 * p.Index}; }
constexpr SlotPos DamOf(SlotPos p) { return {p.Generation + 1, 2 * p.Index + 1}; }
constexpr SlotPos ChildOf(SlotPos p) { return {p.Generation - 1, p.Index / 2}; }

// The ancestors of `p` in the deeper generation `generation` are the indexes
// FirstAncestorIndex to FirstAncestorIndex + AncestorCount - 1.
constexpr int FirstAncestorIndex(SlotPos p, int generation) {
  return p.Index << (generation - p.Generation);
}
constexpr int AncestorCount(SlotPos p, int generation) { return 1 << (generation - p.Generation); }
constexpr bool IsAncestorOf(SlotPos ancestor, SlotPos p) {
  return ancestor.Generation > p.Generation &&
         (ancestor.Index >> (ancestor.Generation - p.Generation)) == p.Index;
}

// For generation 1 and deeper.
constexpr bool OnSireSide(SlotPos p) { return (p.Index >> (p.Generation - 1)) == 0; }
constexpr bool OnDamSide(SlotPos p) { return !OnSireSide(p); }

// For generation 2 and deeper: 0 父父, 1 父母, 2 母父, 3 母母.
constexpr int QuarterOf(SlotPos p) { return p.Index >> (p.Generation - 2); }

// Place of a position in a flat table of all 1023 positions, generation by generation.
constexpr int FlatIndex(SlotPos p) { return PositionsIn(p.Generation) - 1 + p.Index; }
