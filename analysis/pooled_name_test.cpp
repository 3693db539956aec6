#include "analysis/pooled_name.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(NamePool, EqualTextsShareOneHandleAndNumber) {
  NamePool pool;
  std::string text = "\x83\x7A\x81\x5B\x83\x58 (12 f)";
  PooledName a = pool.Intern(text);
  const std::string copy(text.data(), text.size());  // another buffer with the same bytes
  PooledName b = pool.Intern(copy);
  PooledName other = pool.Intern("\x83\x7A\x81\x5B\x83\x58");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.data(), b.data());
  EXPECT_EQ(a.Id(), b.Id());
  EXPECT_NE(a, other);
  EXPECT_NE(a.Id(), other.Id());
  EXPECT_EQ(a, text);
  EXPECT_EQ(a.View(), text);
  EXPECT_EQ(pool.Size(), 2u);
  EXPECT_EQ(pool.Find(copy), a);
  EXPECT_TRUE(pool.Find("not interned").empty());
}

TEST(NamePool, EmptyTextIsNoHorse) {
  NamePool pool;
  PooledName none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none, pool.Intern(""));
  EXPECT_EQ(none.Id(), 0u);
  EXPECT_EQ(none.size(), 0u);
  EXPECT_EQ(pool.Size(), 0u);
  PooledName named = pool.Intern("x");
  // Clearing resets only this handle; the pool keeps the entry.
  named.clear();
  EXPECT_EQ(named, none);
}

// Bytes that are not text, NUL included, are names like any other; a text too long for the
// pool's blocks keeps its bytes too, and the names after it keep theirs.
TEST(NamePool, KeepsEveryByte) {
  NamePool pool;
  // The explicit length keeps the bytes after the NUL, where a plain literal would end at "a".
  std::string bytes("a\0b\xFF", 4);
  PooledName name = pool.Intern(bytes);
  // Longer than a whole 64 KiB text block, so it can only be kept in a block of its own.
  std::string longText(100'000, 'L');
  PooledName longName = pool.Intern(longText);
  PooledName after = pool.Intern("after");
  EXPECT_EQ(name.size(), 4u);
  EXPECT_EQ(name.View(), bytes);
  EXPECT_NE(name, pool.Intern("a"));
  EXPECT_EQ(longName.View(), longText);
  EXPECT_EQ(after.View(), "after");
  EXPECT_EQ(pool.Intern(longText), longName);
}

// Growing the table keeps every name where it was found.
TEST(NamePool, ManyNamesKeepTheirHandles) {
  NamePool pool;
  std::vector<PooledName> names;
  for (int i = 0; i < 20'000; ++i) names.push_back(pool.Intern("horse " + std::to_string(i)));
  for (int i = 0; i < 20'000; ++i) {
    ASSERT_EQ(pool.Intern("horse " + std::to_string(i)), names[i]) << i;
    ASSERT_EQ(names[i].View(), "horse " + std::to_string(i));
    ASSERT_EQ(names[i].Id(), static_cast<uint32_t>(i + 1));
  }
  // By number, across the blocks the entries are kept in, and the empty name for 0.
  std::vector<uint32_t> ids = {0};
  for (const PooledName& name : names) ids.push_back(name.Id());
  std::vector<PooledName> found(ids.size(), names[0]);
  pool.NamesOf(ids.data(), ids.size(), found.data());
  EXPECT_TRUE(found[0].empty());
  for (size_t i = 1; i < ids.size(); ++i) ASSERT_EQ(found[i], names[i - 1]) << i;
}

TEST(NamePool, ThreadsInterningTheSameNamesGetTheSameHandles) {
  constexpr int kThreads = 4;
  constexpr int kNames = 5000;
  NamePool pool;
  std::vector<std::vector<PooledName>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread appends only to its own vector, so the pool is the only thing they share and
    // change.
    threads.emplace_back([t, &got, &pool] {
      for (int i = 0; i < kNames; ++i) {
        got[t].push_back(pool.Intern("thread test " + std::to_string(i)));
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t], got[0]);
  for (int i = 0; i < kNames; ++i) ASSERT_EQ(got[0][i], "thread test " + std::to_string(i));
  // Which thread adds a name first varies, but a name added twice would raise this count.
  EXPECT_EQ(pool.Size(), static_cast<size_t>(kNames));
}

TEST(PooledNameMap, ClearForgetsEveryValue) {
  NamePool pool;
  PooledNameMap<int> values;
  PooledName a = pool.Intern("a");
  PooledName b = pool.Intern("b");
  EXPECT_EQ(values.Find(a), nullptr);
  values.Set(a, 7);
  ASSERT_NE(values.Find(a), nullptr);
  EXPECT_EQ(*values.Find(a), 7);
  EXPECT_EQ(values.Find(b), nullptr);
  // The value 7 stays in its place, but its stamp is 1 while the current one becomes 2.
  values.Clear();
  EXPECT_EQ(values.Find(a), nullptr);
  // A name entered after the map last grew is found once set.
  for (int i = 0; i < 5000; ++i) pool.Intern("filler " + std::to_string(i));
  PooledName later = pool.Intern("later");
  // Number 5003 lies beyond the 1025 places made for "a", so this call grows the map to 6027.
  values.Set(later, 3);
  EXPECT_EQ(*values.Find(later), 3);
}

}  // namespace
