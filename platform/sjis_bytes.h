// The bytes of code page 932 (Shift-JIS) by the part they can play in a character of two.
#pragma once

// A byte that begins a character of two bytes.
constexpr bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A byte that may stand second in a character of two bytes.
constexpr bool IsSjisTrailByte(unsigned char b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
