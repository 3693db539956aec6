// Which two bytes a browser's Shift_JIS decoder reads as one character.
#pragma once

// True when the decoder of the browsers (the WHATWG Shift_JIS decoder) takes `lead` followed
// by `trail` as one character. Where it finds no character for a lead byte and an ASCII
// second byte, it shows U+FFFD and reads the ASCII byte again as itself: 0x82 0x5C is a
// replacement character and a backslash, while 0x83 0x5C is ソ.
bool DecodesAsPair(unsigned char lead, unsigned char trail);
