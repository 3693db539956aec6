// Which two bytes a browser's Shift_JIS decoder reads as one character.
#pragma once

#include <array>
#include <cstdint>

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

// The same masks by lead byte, 0 for the others: the script page asks for every byte of its
// names, and most of its pairs have an ASCII second byte.
inline constexpr std::array<uint64_t, 256> kUnmappedByLead = [] {
  std::array<uint64_t, 256> masks{};
  for (const UnmappedSecondBytes& u : kUnmapped) masks[u.lead] = u.asciiMask;
  return masks;
}();

}  // namespace sjis_pair_detail

// True when the decoder of the browsers (the WHATWG Shift_JIS decoder) takes `lead` followed
// by `trail` as one character. Where it finds no character for a lead byte and an ASCII
// second byte, it shows U+FFFD and reads the ASCII byte again as itself: 0x82 0x5C is a
// replacement character and a backslash, while 0x83 0x5C is ソ.
inline bool DecodesAsPair(unsigned char lead, unsigned char trail) {
  const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  const bool isTrail = (trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC);
  if (!isLead || !isTrail) return false;
  return trail >= 0x80 || ((sjis_pair_detail::kUnmappedByLead[lead] >> (trail - 0x40)) & 1) == 0;
}
