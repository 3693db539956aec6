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
struct EqualPair;
class RegisterLookup;
struct ExtractionTables;

// The names of a pedigree's positions in flat order (FlatIndex), the empty name where it names
// none: all that the extraction needs of a horse, known as soon as its file is read.
using PositionNames = std::array<PooledName, kSlotCount>;

// What the extraction needs of a horse that does not depend on the register, made by
// PrepareExtraction on the worker that read the horse, so that the run's thread, which
// extracts the horses one after the other, only asks the register and joins. It holds the
// horse's distinct names in the order of their first position, the positions that take part
// grouped by their parents' names, and the joins those groups give while no two of them
// come under one pair of groups.
class ExtractionInput {
 public:
  ExtractionInput();
  ~ExtractionInput();
  ExtractionInput(const ExtractionInput&) = delete;
  ExtractionInput& operator=(const ExtractionInput&) = delete;

 private:
  friend class RegisterLookup;
  friend int ExtractEqualBlood(EqualBlood& reg, const ExtractionInput& input,
                               RegisterLookup& lookup);

  // A position that takes part: its flat number, its name and its parents' group.
  struct Member {
    int16_t flat;
    uint16_t self;  // in names
    uint16_t group;
  };
  // The two parents of a group's members, in either role, as indices into names.
  struct Parents {
    uint16_t sire;
    uint16_t dam;
  };
  // A group's parents as one key of their pool numbers, in either role; key 0 marks a free
  // place of the table.
  struct KeyedGroup {
    uint64_t key;
    uint16_t group;
  };
  // The group whose parents' key is `key`, or null.
  const KeyedGroup* GroupOf(uint64_t key) const;

  std::vector<PooledName> names_;
  std::vector<Member> members_;  // in scan order
  std::vector<Parents> groups_;
  // Open-addressed by key, at most half full: the groups by their parents' key.
  std::vector<KeyedGroup> keyTable_;
  // Two members of one group, the later second, in the order of the full pairwise scan;
  // those of one name and those whose later one lies behind the other are left out.
  std::vector<std::pair<uint16_t, uint16_t>> joins_;
};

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

  // What ExtractEqualBlood needs of the pedigree whose positions' names have the pool
  // numbers `numbers` (0 for none), without the register; on any worker's lookup.
  void PrepareExtraction(const std::array<uint32_t, kSlotCount>& numbers, ExtractionInput& input);

 private:
  // The extraction and the lookup keep their storage here from horse to horse.
  friend int ExtractEqualBlood(EqualBlood& reg, const PositionNames& positions,
                               RegisterLookup& lookup);
  friend int ExtractEqualBlood(EqualBlood& reg, const ExtractionInput& input,
                               RegisterLookup& lookup);
  friend int FindEqualBlood(CorvaneAnalyze& analysis, const EqualBlood& reg,
                            RegisterLookup& lookup);
  friend void ClearEqualEntries(CorvaneAnalyze& analysis, RegisterLookup& lookup);

  void Follow(const EqualBlood& reg);
  PooledName Ask(const EqualBlood& reg, PooledName name);
  // The counting name of every position into the extraction's working table: the head of its
  // group, or its own name.
  void BuildWorkingTable(const EqualBlood& reg, const PositionNames& positions);
  // The counting name of each of the horse's names: the head of its group, or its own name.
  // True when some name counts under another.
  bool CountNames(const EqualBlood& reg, const ExtractionInput& input);
  // Whether two groups of parents' names come under one pair of counting names.
  bool GroupsMeet(const ExtractionInput& input);
  // The joins of the groups of counting names, made afresh.
  void JoinByCountingNames(EqualBlood& reg, const ExtractionInput& input);

  NamePool* names_;
  uint64_t stamp_ = 0;  // of the register the answers are from; no register has stamp 0
  PooledNameMap<PooledName> heads_;
  std::unique_ptr<ExtractionTables> tables_;
  uint32_t prepared_ = 0;  // the stamp of the horse being prepared
  // Of the horse being extracted: the counting name of each of its names, and whether it
  // differs from the name.
  std::vector<PooledName> counted_;
  std::vector<uint8_t> moved_;
  // Of the horse being looked up, by pool number: the key its name's first occurrence took,
  // while its stamp is the horse's.
  struct Keyed {
    uint32_t stamp = 0;
    PooledName key;
  };
  std::vector<Keyed> keyed_;
  uint32_t lookedUp_ = 0;  // the stamp of the horse being looked up
  std::vector<std::pair<PooledName, PooledName>> found_;
  // Entries cleared from horses looked up before, whose strings the next entries are written
  // into; at most a list's worth.
  std::vector<EqualPair> spareEntries_;
};

// Adds to `reg` the equal-blood pairs that the pedigree of `positions` shows: horses of the
// same two parents, or of parents of the same two groups, are joined. Which horse heads a
// group depends on what the register held before, so a run extracts its horses in run order.
int ExtractEqualBlood(EqualBlood& reg, const PositionNames& positions, RegisterLookup& lookup);
// The same for a pedigree prepared by PrepareExtraction, which a run does on the worker that
// read the horse when other workers keep reading while its own thread extracts. Where one
// thread does both, the extraction from the positions is the cheaper.
int ExtractEqualBlood(EqualBlood& reg, const ExtractionInput& input, RegisterLookup& lookup);
// Gives every position its EqualKey and lists the horses the register knows in EqualEntries.
int FindEqualBlood(CorvaneAnalyze& analysis, const EqualBlood& reg, RegisterLookup& lookup);
// Empties the EqualEntries of a horse to be looked up again. Their strings stay with `lookup`
// for the entries FindEqualBlood writes next, so that a worker's horses do not make them anew.
void ClearEqualEntries(CorvaneAnalyze& analysis, RegisterLookup& lookup);
