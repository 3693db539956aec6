#include "analysis/pooled_name.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(PooledName, EqualTextsShareOneHandleAndNumber) {
  std::string text = "\x83\x7A\x81\x5B\x83\x58 (12 f)";
  PooledName a(text);
  std::string copy = text;  // another copy of the same bytes
  PooledName b(copy);
  PooledName other("\x83\x7A\x81\x5B\x83\x58");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(a.Id(), b.Id());
  EXPECT_NE(a, other);
  EXPECT_NE(a.Id(), other.Id());
  EXPECT_EQ(a, text);
  EXPECT_EQ(a.View(), text);
  EXPECT_LT(a.Id(), PooledName::IdLimit());
}

TEST(PooledName, EmptyTextIsNoHorse) {
  PooledName none;
  PooledName fromEmpty{std::string_view()};
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none, fromEmpty);
  EXPECT_EQ(none.Id(), 0u);
  EXPECT_EQ(none.size(), 0u);
  PooledName named("x");
  named.clear();
  EXPECT_EQ(named, none);
}

// Bytes that are not text, NUL included, are names like any other.
TEST(PooledName, KeepsEveryByte) {
  std::string bytes("a\0b\xFF", 4);
  PooledName name(bytes);
  EXPECT_EQ(name.size(), 4u);
  EXPECT_EQ(name.View(), bytes);
  EXPECT_NE(name, PooledName("a"));
}

TEST(PooledName, ThreadsInterningTheSameNamesGetTheSameHandles) {
  constexpr int kThreads = 4;
  constexpr int kNames = 5000;
  std::vector<std::vector<PooledName>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &got] {
      for (int i = 0; i < kNames; ++i) got[t].emplace_back("thread test " + std::to_string(i));
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t], got[0]);
  for (int i = 0; i < kNames; ++i) ASSERT_EQ(got[0][i], "thread test " + std::to_string(i));
}

TEST(PooledNameNumbers, ClearForgetsEveryNumber) {
  PooledNameNumbers numbers;
  PooledName a("numbers a");
  PooledName b("numbers b");
  EXPECT_EQ(numbers.Find(a), PooledNameNumbers::kAbsent);
  numbers.Set(a, 7);
  EXPECT_EQ(numbers.Find(a), 7);
  EXPECT_EQ(numbers.Find(b), PooledNameNumbers::kAbsent);
  numbers.Clear();
  EXPECT_EQ(numbers.Find(a), PooledNameNumbers::kAbsent);
  // A name interned after the map last grew is still found once set.
  PooledName later("numbers later " + std::to_string(PooledName::IdLimit()));
  numbers.Set(later, 3);
  EXPECT_EQ(numbers.Find(later), 3);
}

}  // namespace
