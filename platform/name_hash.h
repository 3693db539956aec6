// The hash of a horse's name, for every table that finds names: the name pool, the register,
// a page's cross columns and the index's texts.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace name_hash_detail {

// The last `left` bytes of a text, fewer than eight, as the words before them are read: the
// first byte lowest. Where the text has eight bytes or more, one read of its last eight bytes
// holds them, above the bytes the words took.
inline uint64_t TailOf(const char* bytes, size_t left, size_t size) {
  uint64_t tail = 0;
  if (left == 0) return tail;
  if (std::endian::native == std::endian::little && size >= 8) {
    std::memcpy(&tail, bytes + left - 8, 8);
    return tail >> (8 * (8 - left));
  }
  for (size_t i = 0; i < left; ++i)
    tail |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return tail;
}

}  // namespace name_hash_detail

// Eight bytes at a time, and mixed at the end so that every bit, the low ones that choose a
// table's place among them, depends on every byte. The library's general byte hash costs
// more than the rest of a lookup, and every name of every pedigree is looked up.
inline size_t HashOfName(std::string_view name) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = name.size() * kMultiplier;
  const char* bytes = name.data();
  size_t left = name.size();
  for (; left >= 8; bytes += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  hash = (hash ^ name_hash_detail::TailOf(bytes, left, name.size())) * kMultiplier;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  return static_cast<size_t>(hash);
}
