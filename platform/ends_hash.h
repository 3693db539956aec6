// A hash of a short byte string from its length and its first and last eight bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Names and PED lines differ in how they begin and end far more often than in their middles;
// hashing only the ends costs a few instructions where a hash of every byte costs dozens. Keys
// that share their ends and length collide, so a table using it must still compare the texts.
inline uint64_t HashOfEnds(std::string_view text) {
  uint64_t head = 0;
  uint64_t tail = 0;
  if (text.size() >= 8) {
    std::memcpy(&head, text.data(), 8);
    std::memcpy(&tail, text.data() + text.size() - 8, 8);
  } else if (!text.empty()) {
    std::memcpy(&head, text.data(), text.size());
  }
  return ((head * 0x9E3779B97F4A7C15ull) ^ tail ^ text.size()) * 0xC2B2AE3D27D4EB4Full;
}
