#include "platform/name_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The name pool and the register choose a name's place by the low bits of its hash. Names of
// 18 bytes that share their first and last eight bytes (アイウエ...カキクケ) and differ only
// in the two bytes between, where a hash of the ends would not look, must spread over the
// places as random numbers would.
TEST(HashOfName, NamesThatDifferInTheMiddleSpreadOverTheLowBits) {
  constexpr int kNames = 1000;
  constexpr size_t kPlaces = 1024;
  std::set<size_t> hashes;
  std::set<size_t> places;
  for (int i = 0; i < kNames; ++i) {
    std::string name = "\x83\x41\x83\x43\x83\x45\x83\x47";
    name += static_cast<char>(0x40 + i % 64);
    name += static_cast<char>(0x40 + i / 64);
    name += "\x83\x4A\x83\x4C\x83\x4E\x83\x50";
    size_t hash = HashOfName(name);
    hashes.insert(hash);
    places.insert(hash & (kPlaces - 1));
  }
  EXPECT_EQ(hashes.size(), static_cast<size_t>(kNames));
  // Random places would fill about 637 of the 1,024; a hash of the ends alone fills one.
  EXPECT_GT(places.size(), 550u);
}

}  // namespace
