#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "analysis/corvane_analyze.h"
#include "platform/archive.h"
#include "register/equal_blood.h"
#include "register/equal_blood_lookup.h"
#include "register/register_test_text.h"

namespace {

// What a run keeps for these tests: the pool of the pedigrees' names and one lookup, which
// keeps the register's answers from horse to horse as a worker does.
struct TestRun {
  NamePool names;
  RegisterLookup lookup{names};
  // The extraction as a run on several workers makes it: prepared with a worker's lookup,
  // extracted with the run's own.
  RegisterLookup worker{names};
  RegisterLookup extractor{names};
  ExtractionInput input;

  void ExtractPrepared(EqualBlood& reg, const CorvaneAnalyze& a) {
    std::array<uint32_t, kSlotCount> numbers;
    const PedigreeSlot* slots = a.Slots[0].data();
    for (int flat = 0; flat < kSlotCount; ++flat) numbers[flat] = slots[flat].Name.Id();
    worker.PrepareExtraction(numbers, input);
    ExtractEqualBlood(reg, input, extractor);
  }
};

// A horse at `pos` with its sire and dam; an empty parent stays unnamed.
struct Horse {
  SlotPos pos;
  std::string name;
  std::string sire;
  std::string dam;
};

// Horses are written in list order and a later one overwrites slots already named, so a parent
// that has parents of its own is listed again under the same name at its own position, as X at {3,
// 0} is after its foal F1 at {2, 0}.
std::unique_ptr<CorvaneAnalyze> Pedigree(TestRun& run, const std::vector<Horse>& horses) {
  auto a = std::make_unique<CorvaneAnalyze>();
  for (const Horse& h : horses) {
    a->Slots[h.pos].Name = run.names.Intern(h.name);
    // The parents of the last generation would lie outside the pedigree; sire and dam are ignored
    // here.
    if (h.pos.Generation == kLastGeneration) continue;
    a->Slots[SireOf(h.pos)].Name = run.names.Intern(h.sire);
    a->Slots[DamOf(h.pos)].Name = run.names.Intern(h.dam);
  }
  return a;
}

// The extraction as a plain scan of every pair of positions, to check the faster one against.
void ExtractByFullScan(EqualBlood& reg, const CorvaneAnalyze& a) {
  // The counting names are fixed before the first join, as in the working table. Reading the heads
  // during the scan instead would let a join change later comparisons.
  std::vector<std::string> table(kSlotCount);
  for (int g = 0; g < kGenerations; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      std::string name(a.Slots[g][k].Name.View());
      std::string head = name.empty() ? "" : reg.FindHead(name);
      table[FlatIndex({g, k})] = head.empty() ? name : head;
    }
  }
  auto at = [&](SlotPos p) -> const std::string& { return table[FlatIndex(p)]; };
  std::vector<SlotPos> order;
  // Generation 0 is the horse itself and generation 9 has no parents in the pedigree, so neither
  // is scanned.
  for (int g = 1; g <= 8; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      SlotPos p{g, k};
      if (!at(p).empty() && !at(SireOf(p)).empty() && !at(DamOf(p)).empty()) order.push_back(p);
    }
  }
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size(); ++j) {
      SlotPos p = order[i], q = order[j];
      // The scan order never puts q in a nearer generation than p, so only q can be the ancestor
      // and one direction is enough.
      if (IsAncestorOf(q, p) || at(p) == at(q)) continue;
      const std::string &sp = at(SireOf(p)), &dp = at(DamOf(p));
      const std::string &sq = at(SireOf(q)), &dq = at(DamOf(q));
      // The second half accepts the parents in exchanged roles, which ParentsKey reaches by
      // putting the smaller number first. The earlier position is passed first, so it becomes the
      // head when neither name is known yet.
      if ((sp == sq && dp == dq) || (sp == dq && dp == sq)) reg.AddEqualPair(at(p), at(q));
    }
  }
}

// Appends the given lists to `reg` as a hand-made file holding them would.
void LoadLists(EqualBlood& reg, const std::vector<std::string>& heads,
               const std::vector<EqualPair>& pairs) {
  // The writes must follow the order in which Serialize reads: the leading string, then each list
  // after its count. Nothing is checked on the way, so duplicate heads and pairs without a listed
  // head get in, which joins alone would not bring about.
  Archive out = Archive::StoringToMemory();
  out.WriteCountedString("0.3");
  out.WriteInt32(static_cast<int32_t>(heads.size()));
  for (const std::string& h : heads) out.WriteCountedString(h);
  out.WriteInt32(static_cast<int32_t>(pairs.size()));
  for (const EqualPair& p : pairs) {
    out.WriteCountedString(p.Head);
    out.WriteCountedString(p.Member);
  }
  Archive in = Archive::LoadingFrom(out.StoredBytes(), "EqualData.dat", "the register file");
  reg.Serialize(in);
}

// A pedigree of names from a small alphabet, so that full siblings and repeated ancestors
// are common.
void FillRandomly(TestRun& run, CorvaneAnalyze& pedigree, std::mt19937& random, int alphabet,
                  int depth) {
  for (int g = 0; g <= depth; ++g) {
    for (PedigreeSlot& slot : pedigree.Slots[g]) {
      // About one slot in five stays unnamed, so that positions with an unknown parent occur as
      // well.
      if (random() % 10 < 8)
        slot.Name = run.names.Intern("n" + std::to_string(random() % alphabet));
    }
  }
}

// A group of a few thousand names, joined to `known` and then merged into one new group after
// the other: together more changed answers than the register has names.
void MoveOneLargeGroupAround(EqualBlood& reg, const std::string& known) {
  for (int i = 0; i < 2000; ++i) reg.AddEqualPair(known, "bulk " + std::to_string(i));
  for (int hop = 0; hop < 4; ++hop) {
    std::string head = "hop " + std::to_string(hop);
    reg.AddEqualPair(head, head + " member");
    reg.AddEqualPair(head, known);
  }
}

const std::string kAnnotated = "M\x81i\x95\xC4\x81j";  // M（米）

}  // namespace

TEST(ExtractEqualBlood, JoinsHorsesWithTheSameParents) {
  TestRun run;
  struct Case {
    const char* title;
    std::vector<std::pair<std::string, std::string>> known;
    std::vector<Horse> horses;
    const char* heads;
    const char* pairs;
  };
  const Case cases[] = {
      {"full siblings", {}, {{{2, 0}, "X", "S", "M"}, {{2, 2}, "Y", "S", "M"}}, "X", "X,Y"},
      {"the one nearer generation 1 heads the group",
       {},
       {{{3, 0}, "X", "S", "M"}, {{1, 1}, "Y", "S", "M"}},
       "Y",
       "Y,X"},
      {"crossed parents", {}, {{{2, 0}, "X", "S", "M"}, {{2, 2}, "Y", "M", "S"}}, "X", "X,Y"},
      {"sires already one group",
       {{"S1", "S2"}},
       {{{2, 0}, "X", "S1", "M"}, {{2, 2}, "Y", "S2", "M"}},
       "S1 X",
       "S1,S2 X,Y"},
      {"unknown sire or dam",
       {},
       {{{2, 0}, "X", "S", "M"}, {{2, 2}, "Y", "", "M"}, {{2, 3}, "Z", "S", ""}},
       "",
       ""},
      {"inbred horse joined once, never with itself",
       {},
       {{{2, 0}, "X", "S", "M"}, {{2, 3}, "X", "S", "M"}, {{3, 2}, "Y", "S", "M"}},
       "X",
       "X,Y"},
      {"the horse itself never, generation 8 does",
       {},
       {{{0, 0}, "X", "S", "M"},
        {{3, 4}, "Y", "S", "M"},
        {{8, 0}, "A", "S2", "M2"},
        {{8, 200}, "B", "S2", "M2"}},
       "A",
       "A,B"},
      {"never with its own ancestor",
       {},
       {{{1, 0}, "X", "S", "M"}, {{3, 0}, "Z", "S", "M"}},
       "",
       ""},
      {"the same pair on the other side",
       {},
       {{{1, 0}, "X", "S", "M"}, {{3, 4}, "Z", "S", "M"}},
       "X",
       "X,Z"},
      {"an annotation makes a different dam",
       {},
       {{{2, 0}, "X", "S", "M"}, {{2, 2}, "Y", "S", kAnnotated}},
       "",
       ""},
      {"already one group",
       {{"X", "Y"}},
       {{{2, 0}, "X", "S", "M"}, {{2, 2}, "Y", "S", "M"}},
       "X",
       "X,Y"},
      {"both parents of both horses counted under other names",
       {{"S1", "S2"}, {"S1", "S3"}, {"M1", "M2"}, {"M1", "M3"}},
       {{{2, 0}, "X", "S2", "M2"}, {{2, 2}, "Y", "S3", "M3"}},
       "S1 M1 X",
       "S1,S2 S1,S3 M1,M2 M1,M3 X,Y"},
      {"a parent's group named by its head and by a member",
       {{"S1", "S2"}},
       {{{2, 0}, "X", "M", "S2"}, {{2, 2}, "Y", "S1", "M"}, {{2, 3}, "Z", "S2", "M"}},
       "S1 X",
       "S1,S2 X,Y X,Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EqualBlood reg;
    for (const auto& [a, b] : c.known) reg.AddEqualPair(a, b);
    EqualBlood prepared = reg;
    auto pedigree = Pedigree(run, c.horses);
    reg.ExtractEqualBlood(*pedigree, run.lookup);
    run.ExtractPrepared(prepared, *pedigree);
    for (const EqualBlood* extracted : {&reg, &prepared}) {
      EXPECT_EQ(Heads(*extracted), c.heads);
      EXPECT_EQ(Pairs(extracted->MemberPairs()), c.pairs);
    }
    // Meeting the same pedigree again adds nothing.
    reg.ExtractEqualBlood(*pedigree, run.lookup);
    run.ExtractPrepared(prepared, *pedigree);
    EXPECT_EQ(Pairs(reg.MemberPairs()), c.pairs);
    EXPECT_EQ(Pairs(prepared.MemberPairs()), c.pairs);
  }
}

TEST(ExtractEqualBlood, JoinsInTheOrderOfTheFullPairwiseScan) {
  TestRun run;
  for (unsigned seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    int alphabet = 3 + random() % 40;
    int depth = 2 + random() % 8;
    auto name = [&] { return "n" + std::to_string(random() % alphabet); };
    CorvaneAnalyze pedigree;
    FillRandomly(run, pedigree, random, alphabet, depth);
    EqualBlood fast;
    for (int i = random() % 4; i > 0; --i) {
      std::string a = name(), b = name();
      if (a != b) fast.AddEqualPair(a, b);
    }
    EqualBlood full = fast;
    EqualBlood prepared = fast;
    fast.ExtractEqualBlood(pedigree, run.lookup);
    run.ExtractPrepared(prepared, pedigree);
    ExtractByFullScan(full, pedigree);
    ASSERT_EQ(fast.HeadNames(), full.HeadNames());
    ASSERT_EQ(Pairs(fast.MemberPairs()), Pairs(full.MemberPairs()));
    ASSERT_EQ(prepared.HeadNames(), full.HeadNames());
    ASSERT_EQ(Pairs(prepared.MemberPairs()), Pairs(full.MemberPairs()));
  }
}

// The lookup keeps the register's answers across the joins of an extraction; every later
// extraction and lookup must see what the joins changed, also in hand-made registers that
// list a head twice or hold pairs whose head is no head.
TEST(ExtractEqualBlood, LaterExtractionsAndLookupsSeeEveryJoin) {
  TestRun run;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    int alphabet = 4 + random() % 30;
    auto name = [&] { return "n" + std::to_string(random() % alphabet); };
    EqualBlood fast;
    if (seed % 2 == 0) {
      std::vector<std::string> heads;
      std::vector<EqualPair> pairs;
      for (int i = random() % 6; i > 0; --i) heads.push_back(name());
      for (int i = random() % 8; i > 0; --i) pairs.push_back({name(), name()});
      LoadLists(fast, heads, pairs);
    }
    EqualBlood full = fast;
    EqualBlood prepared = fast;
    for (int horse = 0; horse < 6; ++horse) {
      auto pedigree = std::make_unique<CorvaneAnalyze>();
      FillRandomly(run, *pedigree, random, alphabet, 2 + random() % 8);
      fast.ExtractEqualBlood(*pedigree, run.lookup);
      run.ExtractPrepared(prepared, *pedigree);
      ExtractByFullScan(full, *pedigree);
      ASSERT_EQ(fast.HeadNames(), full.HeadNames());
      ASSERT_EQ(Pairs(fast.MemberPairs()), Pairs(full.MemberPairs()));
      ASSERT_EQ(prepared.HeadNames(), full.HeadNames());
      ASSERT_EQ(Pairs(prepared.MemberPairs()), Pairs(full.MemberPairs()));
      FindEqualBlood(*pedigree, fast, run.lookup);
      for (int g = 0; g < kGenerations; ++g) {
        for (const PedigreeSlot& slot : pedigree->Slots[g]) {
          if (slot.Name.empty()) continue;
          std::string head = full.FindHead(slot.Name);
          ASSERT_EQ(slot.EqualKey, head.empty() ? std::string(slot.Name.View()) : head);
        }
      }
    }
  }
}

// The lookup keeps the answers that the register's changes did not touch. Whatever comes
// between two horses (extractions, merges by hand, a load, more changes than the register
// keeps account of, another register), each key must be the one the register gives, and
// each extraction must join what the full scan joins.
TEST(FindEqualBlood, KeepsExactlyTheAnswersThatStayTrue) {
  TestRun run;
  EqualBlood other;
  other.AddEqualPair("n1", "n2");
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    int alphabet = 4 + random() % 30;
    auto name = [&] { return "n" + std::to_string(random() % alphabet); };
    EqualBlood fast;
    EqualBlood full;
    for (int step = 0; step < 10; ++step) {
      auto pedigree = std::make_unique<CorvaneAnalyze>();
      FillRandomly(run, *pedigree, random, alphabet, 2 + random() % 8);
      switch (random() % 8) {
        case 0: {
          std::vector<std::string> heads(random() % 3);
          std::vector<EqualPair> pairs(random() % 4);
          for (std::string& h : heads) h = name();
          for (EqualPair& p : pairs) p = {name(), name()};
          LoadLists(fast, heads, pairs);
          LoadLists(full, heads, pairs);
          break;
        }
        case 1:
          for (int i = random() % 4; i >= 0; --i) {
            std::string a = name(), b = name();
            fast.AddEqualPair(a, b);
            full.AddEqualPair(a, b);
          }
          break;
        case 2:
          if (seed % 8 == 0) {
            std::string known = name();
            for (EqualBlood* reg : {&fast, &full}) MoveOneLargeGroupAround(*reg, known);
          }
          break;
        case 3:
          FindEqualBlood(*pedigree, other, run.lookup);
          break;
        default:
          fast.ExtractEqualBlood(*pedigree, run.lookup);
          ExtractByFullScan(full, *pedigree);
      }
      ASSERT_EQ(Pairs(fast.MemberPairs()), Pairs(full.MemberPairs()));
      auto keyed = std::make_unique<CorvaneAnalyze>();
      FillRandomly(run, *keyed, random, alphabet, 9);
      FindEqualBlood(*keyed, fast, run.lookup);
      for (int g = 0; g < kGenerations; ++g) {
        for (const PedigreeSlot& slot : keyed->Slots[g]) {
          if (slot.Name.empty()) continue;
          std::string head = full.FindHead(slot.Name);
          ASSERT_EQ(slot.EqualKey, head.empty() ? std::string(slot.Name.View()) : head);
        }
      }
    }
  }
}

// The parents are compared as the register stood when the extraction began, so foals of the
// siblings joined in one extraction are joined by the next.
TEST(ExtractEqualBlood, PairsJoinedDuringTheScanCountFromTheNextExtraction) {
  TestRun run;
  auto pedigree = Pedigree(run, {{{2, 0}, "F1", "X", "M2"},
                                 {{2, 2}, "F2", "Y", "M2"},
                                 {{3, 0}, "X", "S", "M"},
                                 {{3, 4}, "Y", "S", "M"}});
  EqualBlood reg;
  reg.ExtractEqualBlood(*pedigree, run.lookup);
  // F1 has the parents X and M2, F2 has Y and M2. X and Y still count as different names, so only
  // their own pair is joined.
  EXPECT_EQ(Pairs(reg.MemberPairs()), "X,Y");
  reg.ExtractEqualBlood(*pedigree, run.lookup);
  // Now Y counts as X, so F1 and F2 share a key, while X and Y are skipped as one name.
  EXPECT_EQ(Heads(reg), "X F1");
  EXPECT_EQ(Pairs(reg.MemberPairs()), "X,Y F1,F2");
  reg.ExtractEqualBlood(*pedigree, run.lookup);
  EXPECT_EQ(Pairs(reg.MemberPairs()), "X,Y F1,F2");
}

TEST(FindEqualBlood, UnknownHorsesKeepTheirNames) {
  TestRun run;
  auto pedigree = Pedigree(run, {{{0, 0}, "Z", "S", "M"}, {{2, 1}, "B", "", "M"}});
  // The last slot of the pedigree repeats the name of the first, so an unknown name met again is
  // covered too.
  pedigree->Slots[9][511].Name = run.names.Intern("Z");
  EqualBlood reg;
  reg.AddEqualPair("B(x)", "Q");
  reg.AddEqualPair("Q", "");  // a hand-made register may hold an empty name
  FindEqualBlood(*pedigree, reg, run.lookup);
  for (int g = 0; g < kGenerations; ++g) {
    // Unnamed slots are compared as well: they must keep an empty key although an empty name was
    // given to the register. FindEqualBlood passes over them before it asks.
    for (const PedigreeSlot& slot : pedigree->Slots[g]) EXPECT_EQ(slot.EqualKey, slot.Name);
  }
  EXPECT_TRUE(pedigree->EqualEntries.empty());
}

TEST(FindEqualBlood, KeysEveryOccurrenceWithTheHeadInSlotOrder) {
  TestRun run;
  EqualBlood reg;
  reg.AddEqualPair("H", "A");
  reg.AddEqualPair("H", "B");
  reg.AddEqualPair("P", kAnnotated);
  auto pedigree = Pedigree(run, {});
  pedigree->Slots[2][0].Name = run.names.Intern("U");
  pedigree->Slots[3][1].Name = run.names.Intern("A");
  pedigree->Slots[4][3].Name = run.names.Intern("H");
  pedigree->Slots[5][10].Name = run.names.Intern("A");
  pedigree->Slots[5][11].Name = run.names.Intern("M");  // not the annotated name the register knows
  FindEqualBlood(*pedigree, reg, run.lookup);
  // One entry for each known name, at its first occurrence: A at {3, 1}, then H, which is its own
  // head. The second A gets only a key, U and M are unknown, and B is not in the pedigree.
  EXPECT_EQ(Pairs(pedigree->EqualEntries), "H,A H,H");
  EXPECT_EQ(pedigree->Slots[3][1].EqualKey, "H");
  EXPECT_EQ(pedigree->Slots[4][3].EqualKey, "H");
  EXPECT_EQ(pedigree->Slots[5][10].EqualKey, "H");
  EXPECT_EQ(pedigree->Slots[2][0].EqualKey, "U");
  EXPECT_EQ(pedigree->Slots[5][11].EqualKey, "M");
  EXPECT_EQ(pedigree->Slots[2][1].EqualKey, "");

  // A second call finds every named slot keyed and changes nothing.
  FindEqualBlood(*pedigree, reg, run.lookup);
  // Every first occurrence is now passed over because it has a key, so no entry is collected and
  // the old ones stay.
  EXPECT_EQ(Pairs(pedigree->EqualEntries), "H,A H,H");
  EXPECT_EQ(pedigree->Slots[5][10].EqualKey, "H");
}

TEST(FindEqualBlood, EntriesStopAt256AndEveryPositionIsStillKeyed) {
  TestRun run;
  EqualBlood reg;
  auto pedigree = Pedigree(run, {});
  // Every member has a group of its own, so 300 entries compete for the 256 places.
  for (int i = 0; i < 300; ++i) {
    std::string n = std::to_string(i);
    reg.AddEqualPair("head" + n, "member" + n);
    pedigree->Slots[9][i].Name = run.names.Intern("member" + n);
  }
  FindEqualBlood(*pedigree, reg, run.lookup);
  ASSERT_EQ(pedigree->EqualEntries.size(), CorvaneAnalyze::kMaxEqualEntries);
  // The first names in slot order are the ones kept, so the last place goes to member 255.
  EXPECT_EQ(pedigree->EqualEntries[255].Member, "member255");
  EXPECT_EQ(pedigree->EqualEntries[255].Head, "head255");
  EXPECT_EQ(pedigree->Slots[9][299].EqualKey, "head299");
}

// A worker looks its horses up in objects used before: each horse lists its own entries, longer
// or shorter than the last one's, and none of another's.
TEST(FindEqualBlood, AHorseLookedUpAgainListsItsOwnEntriesOnly) {
  TestRun run;
  EqualBlood reg;
  const std::string longHead = "a group head of a name longer than a short string";
  reg.AddEqualPair("H", "A");
  reg.AddEqualPair("H", "B");
  reg.AddEqualPair(longHead, "a member of a name longer than a short string");
  const struct {
    std::vector<std::string> names;
    std::string entries;
  } horses[] = {
      {{"A", "a member of a name longer than a short string", "B"},
       "H,A " + longHead + ",a member of a name longer than a short string H,B"},
      {{"B"}, "H,B"},
      {{"U"}, ""},
      {{"B", "A"}, "H,B H,A"},
      {{"A", "B", "a member of a name longer than a short string"},
       "H,A H,B " + longHead + ",a member of a name longer than a short string"},
  };
  CorvaneAnalyze horse;
  for (const auto& h : horses) {
    SCOPED_TRACE(h.entries);
    ClearEqualEntries(horse, run.lookup);
    EXPECT_TRUE(horse.EqualEntries.empty());
    horse.Slots = PedigreeSlots();
    for (size_t i = 0; i < h.names.size(); ++i) {
      horse.Slots[9][i].Name = run.names.Intern(h.names[i]);
    }
    FindEqualBlood(horse, reg, run.lookup);
    EXPECT_EQ(Pairs(horse.EqualEntries), h.entries);
  }
}

// The lookup keeps the register's answers between horses; a change of the register, a load
// or another register must be seen by the next horse.
TEST(FindEqualBlood, SeesEveryChangeOfTheRegisterAndEveryOtherRegister) {
  TestRun run;
  // Asks through a new pedigree each time, so that no earlier key stands in the way, but through
  // the same lookup.
  auto keyOf = [&run](const EqualBlood& reg, const std::string& name) {
    auto a = std::make_unique<CorvaneAnalyze>();
    a->Slots[0][0].Name = run.names.Intern(name);
    FindEqualBlood(*a, reg, run.lookup);
    return std::string(a->Slots[0][0].EqualKey.View());
  };
  EqualBlood reg;
  // The lookup keeps an empty answer as well, so the join that follows must make it forget that
  // the name was unknown.
  EXPECT_EQ(keyOf(reg, "memo b"), "memo b");
  reg.AddEqualPair("memo a", "memo b");
  EXPECT_EQ(keyOf(reg, "memo b"), "memo a");
  reg.AddEqualPair("memo c", "memo d");
  reg.AddEqualPair("memo d", "memo a");  // a merge: a's group goes under c
  EXPECT_EQ(keyOf(reg, "memo b"), "memo c");

  EqualBlood other;
  other.AddEqualPair("memo x", "memo b");
  EXPECT_EQ(keyOf(other, "memo b"), "memo x");
  // The lookup holds the answers of one register at a time; going back to an unchanged register
  // must ask it again.
  EXPECT_EQ(keyOf(reg, "memo b"), "memo c");

  // The copy begins with the same groups and then goes its own way. HeadOf tells registers apart
  // by their stamp alone, so the changed copy must not share one with the register it came from.
  EqualBlood copy = reg;
  copy.AddEqualPair("memo y", "memo z");
  copy.AddEqualPair("memo z", "memo c");
  EXPECT_EQ(keyOf(copy, "memo b"), "memo y");
  EXPECT_EQ(keyOf(reg, "memo b"), "memo c");
}
