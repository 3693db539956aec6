// Between a pedigree and the register: the name every position is counted under, and the
// equal-blood pairs a pedigree shows (ExtractEqualBlood).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/pedigree_position.h"
#include "analysis/pooled_name.h"

class CorvaneAnalyze;
class EqualBlood;
struct ExtractionTables;

// The names of a pedigree's positions in flat order (FlatIndex), the empty name where it names
// none: all that the extraction needs of a horse, known as soon as its file is read.
using PositionNames = std::array<PooledName, kSlotCount>;

// One per worker, reused horse after horse. It enters the register's heads into the run's
// pool and keeps the register's answers by name: the horses of a run share most of their
// ancestors, so each name is asked once. When the register has changed (its Stamp), the
// answers the register says the changes touched are asked again and the others kept.
class RegisterLookup {
 public:
  explicit RegisterLookup(NamePool& names);
  ~RegisterLookup();
  RegisterLookup(const RegisterLookup&) = delete;
  RegisterLookup& operator=(const RegisterLookup&) = delete;

  // The head of `name`'s group, or the empty name.
  PooledName HeadOf(const EqualBlood& reg, PooledName name);

 private:
  // The extraction and the lookup keep their storage here from horse to horse.
  friend int ExtractEqualBlood(EqualBlood& reg, const PositionNames& positions,
                               RegisterLookup& lookup);
  friend int FindEqualBlood(CorvaneAnalyze& analysis, const EqualBlood& reg,
                            RegisterLookup& lookup);

  void Follow(const EqualBlood& reg);
  PooledName Ask(const EqualBlood& reg, PooledName name);
  // The counting name of every position into the extraction's working table: the head of its
  // group, or its own name.
  void BuildWorkingTable(const EqualBlood& reg, const PositionNames& positions);

  NamePool* names_;
  uint64_t stamp_ = 0;  // of the register the answers are from; no register has stamp 0
  PooledNameMap<PooledName> heads_;
  std::unique_ptr<ExtractionTables> tables_;
  PooledNameMap<PooledName> keyed_;
  std::vector<std::pair<PooledName, PooledName>> found_;
};

// Adds to `reg` the equal-blood pairs that the pedigree of `positions` shows: horses of the
// same two parents, or of parents of the same two groups, are joined. Which horse heads a
// group depends on what the register held before, so a run extracts its horses in run order.
int ExtractEqualBlood(EqualBlood& reg, const PositionNames& positions, RegisterLookup& lookup);
// Gives every position its EqualKey and lists the horses the register knows in EqualEntries.
int FindEqualBlood(CorvaneAnalyze& analysis, const EqualBlood& reg, RegisterLookup& lookup);
