/*
 * Walks UTF-8 from the front, either to build a displayable copy or to check it. Both public
 * functions pass ASCII bytes themselves and hand the rest to one decoder, whose length of 0 means
 * malformed: the copy then replaces one byte and resumes at the next, while the check stops.
 */
#include "platform/visible_text.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `i`, with its code point; 0 for none.
size_t SequenceAt(std::string_view s, size_t i, uint32_t& code) {
  auto b = static_cast<unsigned char>(s[i]);
  size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                  : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4
                                           : 0;
  if (length == 0 || i + length > s.size()) return 0;
  // Keeps the lead byte's payload bits: for length 3 the mask is 0x0F, so 0xE3 gives 3.
  code = b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if (!IsContinuation(c)) return 0;
    code = (code << 6) | (c & 0x3F);
  }
  // Two-byte forms need no test: the leads 0xC0 and 0xC1 were refused above.
  bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) return 0;
  return length;
}

// U+2400 + `b` for a C0 control, U+2421 for DEL.
void AppendControlPicture(std::string& out, unsigned char b) {
  // U+2400 is E2 90 80, so ESC (0x1B) ends in 0x9B.
  unsigned char last = b == 0x7F ? 0xA1 : static_cast<unsigned char>(0x80 + b);
  out += "\xE2\x90";
  out += static_cast<char>(last);
}

}  // namespace

std::string VisibleText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) {
        AppendControlPicture(out, b);
      } else {
        out += static_cast<char>(b);
      }
      ++i;
      continue;
    }
    uint32_t code = 0;
    size_t length = SequenceAt(utf8, i, code);
    // A C1 control is replaced once as a whole, malformed input byte by byte: a cut E3 83 gives
    // two replacements.
    if (length == 0 || code <= 0x9F) {
      out += kReplacement;
      i += length == 0 ? 1 : length;
      continue;
    }
    out.append(utf8.substr(i, length));
    i += length;
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    uint32_t code = 0;
    size_t length = SequenceAt(bytes, i, code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}
