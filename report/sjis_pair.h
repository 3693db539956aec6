// Which two bytes a browser's Shift_JIS decoder reads as one character.
#pragma once

#include <array>
#include <cstdint>

#include "platform/sjis_bytes.h"

namespace sjis_pair_detail {

// The lead bytes with ASCII second bytes (0x40 to 0x7E) that the decoder maps to no
// character: bit n stands for the second byte 0x40 + n. Read from the browser's own decoding
// of every such pair; the browser test of the script page checks it against the browser.
// All other pairs of a lead and a second byte are one character, a second byte of 0x80 or
// above even where it has no character (the decoder then shows one U+FFFD for both bytes).
struct UnmappedSecondBytes {
  unsigned char lead;
  uint64_t asciiMask;
};
inline constexpr UnmappedSecondBytes kUnmapped[] = {
    {0x82, 0x7C000000FE007FFF}, {0x84, 0x0000FFFE00000000}, {0x85, 0x7FFFFFFFFFFFFFFF},
    {0x86, 0x7FFFFFFFFFFFFFFF}, {0x87, 0x3FC0000040000000}, {0x88, 0x7FFFFFFFFFFFFFFF},
    {0x98, 0x7FF8000000000000}, {0xEB, 0x7FFFFFFFFFFFFFFF}, {0xEC, 0x7FFFFFFFFFFFFFFF},
    {0xEF, 0x7FFFFFFFFFFFFFFF}, {0xFC, 0x7FFFFFFFFFFFF000},
};

constexpr bool IsUnmappedAsciiPair(unsigned lead, unsigned trail) {
  for (const UnmappedSecondBytes& u : kUnmapped) {
    if (u.lead == lead) return ((u.asciiMask >> (trail - 0x40)) & 1) != 0;
  }
  return false;
}

constexpr bool ReadsAsPair(unsigned lead, unsigned trail) {
  if (!IsSjisLeadByte(static_cast<unsigned char>(lead)) ||
      !IsSjisTrailByte(static_cast<unsigned char>(trail))) {
    return false;
  }
  return trail >= 0x80 || !IsUnmappedAsciiPair(lead, trail);
}

// ReadsAsPair for every two bytes, worked out when the program is built: bit t % 64 of
// kPairs[lead][t / 64] for second byte t. The script page asks for every byte of its names.
inline constexpr std::array<std::array<uint64_t, 4>, 256> kPairs = [] {
  std::array<std::array<uint64_t, 4>, 256> pairs{};
  for (unsigned lead = 0; lead < 256; ++lead) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      if (ReadsAsPair(lead, trail)) pairs[lead][trail / 64] |= uint64_t{1} << (trail % 64);
    }
  }
  return pairs;
}();

}  // namespace sjis_pair_detail

// True when the decoder of the browsers (the WHATWG Shift_JIS decoder) takes `lead` followed
// by `trail` as one character. Where it finds no character for a lead byte and an ASCII
// second byte, it shows U+FFFD and reads the ASCII byte again as itself: 0x82 0x5C is a
// replacement character and a backslash, while 0x83 0x5C is ソ.
inline bool DecodesAsPair(unsigned char lead, unsigned char trail) {
  return ((sjis_pair_detail::kPairs[lead][trail / 64] >> (trail % 64)) & 1) != 0;
}
