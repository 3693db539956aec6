#include "report/sjis_pair.h"

#include <cstdint>
#include <iterator>

namespace {

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The lead bytes with ASCII second bytes (0x40 to 0x7E) that the decoder maps to no
// character: bit n stands for the second byte 0x40 + n. Read from the browser's own decoding
// of every such pair; the browser test of the script page checks it against the browser.
// All other pairs of a lead and a second byte are one character, a second byte of 0x80 or
// above even where it has no character (the decoder then shows one U+FFFD for both bytes).
struct UnmappedSecondBytes {
  unsigned char lead;
  uint64_t asciiMask;
};
constexpr UnmappedSecondBytes kUnmapped[] = {
    {0x82, 0x7C000000FE007FFF}, {0x84, 0x0000FFFE00000000}, {0x85, 0x7FFFFFFFFFFFFFFF},
    {0x86, 0x7FFFFFFFFFFFFFFF}, {0x87, 0x3FC0000040000000}, {0x88, 0x7FFFFFFFFFFFFFFF},
    {0x98, 0x7FF8000000000000}, {0xEB, 0x7FFFFFFFFFFFFFFF}, {0xEC, 0x7FFFFFFFFFFFFFFF},
    {0xEF, 0x7FFFFFFFFFFFFFFF}, {0xFC, 0x7FFFFFFFFFFFF000},
};

bool IsUnmappedAsciiPair(unsigned char lead, unsigned char trail) {
  for (const UnmappedSecondBytes& u : kUnmapped) {
    if (u.lead == lead) return (u.asciiMask >> (trail - 0x40)) & 1;
  }
  return false;
}

}  // namespace

bool DecodesAsPair(unsigned char lead, unsigned char trail) {
  if (!IsLeadByte(lead) || !IsTrailByte(trail)) return false;
  return trail >= 0x80 || !IsUnmappedAsciiPair(lead, trail);
}
