#include "register/equal_blood.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <set>

#include "platform/archive.h"
#include "register/register_test_text.h"

namespace {

// Appends the given lists to `reg` as a file holding them would, through the archive or as
// the bytes of a whole file.
void LoadLists(EqualBlood& reg, const std::vector<std::string>& heads,
               const std::vector<EqualPair>& pairs, bool asFileBytes = false) {
  Archive out = Archive::StoringToMemory();
  out.WriteCountedString("0.3");
  out.WriteInt32(static_cast<int32_t>(heads.size()));
  for (const std::string& h : heads) out.WriteCountedString(h);
  out.WriteInt32(static_cast<int32_t>(pairs.size()));
  for (const EqualPair& p : pairs) {
    out.WriteCountedString(p.Head);
    out.WriteCountedString(p.Member);
  }
  if (asFileBytes) {
    reg.LoadFileBytes(out.StoredBytes(), "EqualData.dat");
    return;
  }
  Archive in = Archive::LoadingFrom(out.StoredBytes(), "EqualData.dat", "the register file");
  reg.Serialize(in);
}

EqualBlood StoredThenLoaded(EqualBlood& reg) {
  Archive out = Archive::StoringToMemory();
  reg.Serialize(out);
  EqualBlood copy;
  Archive in = Archive::LoadingFrom(out.StoredBytes(), "EqualData.dat", "the register file");
  copy.Serialize(in);
  return copy;
}

// The register's rules as plain linear searches, to check the indexed register against.
struct LinearRegister {
  std::vector<std::string> heads;
  std::vector<EqualPair> pairs;

  std::string FindHead(const std::string& name) const {
    for (const std::string& h : heads) {
      if (h == name) return name;
    }
    for (const EqualPair& p : pairs) {
      if (p.Member == name) return p.Head;
    }
    return "";
  }

  void AddEqualPair(const std::string& a, const std::string& b) {
    std::string headA = FindHead(a), headB = FindHead(b);
    if (!headA.empty() && headA == headB) return;
    if (headA.empty() && headB.empty()) {
      heads.push_back(a);
      pairs.push_back({a, b});
    } else if (headB.empty()) {
      pairs.push_back({headA, b});
    } else if (headA.empty()) {
      pairs.push_back({headB, a});
    } else {
      for (auto it = heads.begin(); it != heads.end(); ++it) {
        if (*it == headB) {
          heads.erase(it);
          break;
        }
      }
      for (EqualPair& p : pairs) {
        if (p.Head == headB) p.Head = headA;
      }
      pairs.push_back({headA, headB});
    }
  }
};

}  // namespace

TEST(EqualBlood, AddEqualPairGrowsAndMergesGroups) {
  struct Step {
    const char* nameA;
    const char* nameB;
    const char* heads;
    const char* pairs;
  };
  const Step steps[] = {
      {"A", "B", "A", "A,B"},
      {"C", "B", "A", "A,B A,C"},
      {"D", "E", "A D", "A,B A,C D,E"},
      {"E", "C", "D", "D,B D,C D,E D,A"},  // merge under the head of E's group
      {"B", "A", "D", "D,B D,C D,E D,A"},  // already one group
  };
  EqualBlood reg;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.nameA) + "," + s.nameB);
    reg.AddEqualPair(s.nameA, s.nameB);
    EXPECT_EQ(Heads(reg), s.heads);
    EXPECT_EQ(Pairs(reg.MemberPairs()), s.pairs);
  }
  EXPECT_EQ(reg.FindHead("D"), "D");
  EXPECT_EQ(reg.FindHead("A"), "D");
  EXPECT_EQ(reg.FindHead("F"), "");
  EXPECT_EQ(reg.FindHead(""), "");
}

TEST(EqualBlood, FindHeadOfHandMadeDuplicatesTakesTheFirstMatch) {
  EqualBlood reg;
  // X is a head and a member; Z is the member of two groups; Q heads a pair but no group.
  LoadLists(reg, {"X", "Y", "X"}, {{"Q", "X"}, {"Y", "Z"}, {"W", "Z"}, {"", "E"}});
  EXPECT_EQ(reg.FindHead("X"), "X");
  EXPECT_EQ(reg.FindHead("Z"), "Y");
  EXPECT_EQ(reg.FindHead("Q"), "");
  EXPECT_EQ(reg.FindHead("E"), "");
  // Merging Z's group into X's renames only the pairs headed Y, not the later (W, Z).
  reg.AddEqualPair("X", "Z");
  EXPECT_EQ(Heads(reg), "X X");
  EXPECT_EQ(Pairs(reg.MemberPairs()), "Q,X X,Z W,Z ,E X,Y");
  EXPECT_EQ(reg.FindHead("Y"), "X");
  EXPECT_EQ(reg.FindHead("Z"), "X");
}

// The index must answer exactly as the linear search does, through loads full of duplicates
// (through the archive and from a file's bytes) and through every kind of merge.
TEST(EqualBlood, IndexedFindHeadAgreesWithLinearSearch) {
  const std::vector<std::string> names = {"", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  for (unsigned seed = 1; seed <= 400; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto anyName = [&] { return names[random() % names.size()]; };
    auto realName = [&] { return names[1 + random() % (names.size() - 1)]; };
    EqualBlood reg;
    LinearRegister linear;
    for (int op = 0; op < 60; ++op) {
      if (random() % 8 == 0) {
        std::vector<std::string> heads(random() % 4);
        std::vector<EqualPair> pairs(random() % 5);
        for (std::string& h : heads) h = random() % 6 ? realName() : anyName();
        for (EqualPair& p : pairs) p = {random() % 6 ? realName() : anyName(), anyName()};
        LoadLists(reg, heads, pairs, random() % 2 == 0);
        linear.heads.insert(linear.heads.end(), heads.begin(), heads.end());
        linear.pairs.insert(linear.pairs.end(), pairs.begin(), pairs.end());
      } else {
        std::string a = realName(), b = realName();
        if (a == b) continue;
        reg.AddEqualPair(a, b);
        linear.AddEqualPair(a, b);
      }
      // The head list is looked at only now and then, so that the places of several removed
      // heads wait together for the list to be closed up, as they do between stores.
      if (random() % 4 == 0) {
        ASSERT_EQ(reg.HeadNames(), linear.heads);
      }
      if (random() % 16 == 0) {
        ASSERT_EQ(StoredThenLoaded(reg).HeadNames(), linear.heads);
      }
      ASSERT_EQ(Pairs(reg.MemberPairs()), Pairs(linear.pairs));
      for (const std::string& n : names) ASSERT_EQ(reg.FindHead(n), linear.FindHead(n)) << n;
      ASSERT_EQ(reg.FindHead("unknown"), "");
    }
    ASSERT_EQ(reg.HeadNames(), linear.heads);
  }
}

// The names of a register live in its own blocks of text: a copy must keep working, and keep
// its answers, when the register it was made from is gone.
TEST(EqualBlood, CopyOutlivesItsOriginal) {
  auto original = std::make_unique<EqualBlood>();
  LoadLists(*original, {"A long head name of many bytes"},
            {{"A long head name of many bytes", "B"}});
  EqualBlood copy = *original;
  EqualBlood assigned;
  assigned = *original;
  original.reset();
  for (EqualBlood* reg : {&copy, &assigned}) {
    EXPECT_EQ(reg->FindHead("B"), "A long head name of many bytes");
    reg->AddEqualPair("B", "C");
    EXPECT_EQ(Pairs(reg->MemberPairs()),
              "A long head name of many bytes,B A long head name of many bytes,C");
  }
}

// A caller that keeps answers keeps every one the register does not name: each name whose
// answer changed since an earlier stamp must be named, through every kind of merge and the
// duplicates of hand-made files. Only a load may leave the register unable to tell.
TEST(EqualBlood, NamesEveryAnswerThatChangedSinceAStamp) {
  const std::vector<std::string> names = {"", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  struct Seen {
    uint64_t stamp;
    std::map<std::string, std::string> answers;
    bool loadedSince = false;
  };
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    auto anyName = [&] { return names[random() % names.size()]; };
    auto realName = [&] { return names[1 + random() % (names.size() - 1)]; };
    EqualBlood reg;
    std::vector<Seen> seen;
    for (int op = 0; op < 40; ++op) {
      if (random() % 3 == 0) {
        Seen now{reg.Stamp(), {}};
        for (const std::string& n : names) now.answers[n] = reg.FindHead(n);
        seen.push_back(now);
      }
      if (random() % 10 == 0) {
        std::vector<std::string> heads(random() % 3);
        std::vector<EqualPair> pairs(random() % 4);
        for (std::string& h : heads) h = anyName();
        for (EqualPair& p : pairs) p = {anyName(), anyName()};
        LoadLists(reg, heads, pairs);
        for (Seen& s : seen) s.loadedSince = true;
      } else {
        reg.AddEqualPair(realName(), realName());
      }
      for (const Seen& s : seen) {
        std::set<std::string> named;
        bool told = reg.ForEachChangeSince(
            s.stamp, [&](std::string_view name) { named.insert(std::string(name)); });
        ASSERT_EQ(told, !s.loadedSince);
        for (const auto& [name, answer] : s.answers) {
          if (told && reg.FindHead(name) != answer) {
            ASSERT_EQ(named.count(name), 1u) << name;
          }
        }
      }
    }
  }
}

// A copy shares the history of its original up to the copy; after that each tells only its
// own changes, and nothing for a stamp the other gave.
TEST(EqualBlood, CopiesTellTheChangesOfTheirOwnHistory) {
  EqualBlood original;
  original.AddEqualPair("A", "B");
  uint64_t before = original.Stamp();
  original.AddEqualPair("C", "D");
  EqualBlood copy = original;
  copy.AddEqualPair("E", "B");
  original.AddEqualPair("F", "G");
  auto namedSince = [](const EqualBlood& reg, uint64_t stamp) {
    std::string named;
    bool told = reg.ForEachChangeSince(stamp, [&](std::string_view n) { named += n; });
    return told ? named : "untold";
  };
  EXPECT_EQ(namedSince(copy, before), "CDE");
  EXPECT_EQ(namedSince(original, before), "CDFG");
  EXPECT_EQ(namedSince(copy, original.Stamp()), "untold");
  EXPECT_EQ(namedSince(original, copy.Stamp()), "untold");
  EXPECT_EQ(namedSince(copy, copy.Stamp()), "");
}

// A register keeps account of its changes only while they touched fewer answers than it has
// names (or a few thousand): a caller further behind does as well to ask every name again.
TEST(EqualBlood, TellsNothingOfChangesLongerThanItself) {
  EqualBlood reg;
  for (int i = 0; i < 2000; ++i) reg.AddEqualPair("bulk", "member " + std::to_string(i));
  uint64_t before = reg.Stamp();
  for (int hop = 0; hop < 4; ++hop) {
    std::string head = "hop " + std::to_string(hop);
    reg.AddEqualPair(head, head + " member");
    reg.AddEqualPair(head, "bulk");
  }
  auto ignore = [](std::string_view) {};
  EXPECT_FALSE(reg.ForEachChangeSince(before, ignore));
  EXPECT_EQ(reg.FindHead("member 7"), "hop 3");
  uint64_t after = reg.Stamp();
  reg.AddEqualPair("new", "pair");
  std::string named;
  EXPECT_TRUE(reg.ForEachChangeSince(after, [&](std::string_view n) { named += n; }));
  EXPECT_EQ(named, "newpair");
}
