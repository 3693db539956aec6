#include "register/equal_blood.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/archive.h"
#include "register/register_test_text.h"

namespace {

// Appends the given lists to `reg` as a file holding them would.
void LoadLists(EqualBlood& reg, const std::vector<std::string>& heads,
               const std::vector<EqualPair>& pairs) {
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
// and through every kind of merge.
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
        LoadLists(reg, heads, pairs);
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
