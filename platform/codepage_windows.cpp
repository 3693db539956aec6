// Code page 932 through the Windows API, giving exactly the bytes that the POSIX build's
// iconv "CP932" gives. Windows and iconv agree on almost every character; where they do not,
// the tables below give iconv's answer. Text is converted a character at a time, so that a
// byte or a character that cannot be converted is replaced alone, as iconv replaces it.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/codepage.h"
#include "platform/sjis_bytes.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr UINT kCodePage932 = 932;

struct OneWay {
  char32_t from;
  uint16_t to;  // a Shift-JIS code of one or two bytes
};

// Characters that iconv encodes and Windows does not: each has a Shift-JIS code that decodes
// to another character (U+301C WAVE DASH is written as 81 60, which reads as U+FF5E).
constexpr std::array<OneWay, 9> kEncodedOneWay = {{
    {0x00A2, 0x8191},
    {0x00A3, 0x8192},
    {0x00A5, 0x005C},
    {0x00AC, 0x81CA},
    {0x2014, 0x815C},
    {0x2016, 0x8161},
    {0x203E, 0x007E},
    {0x2212, 0x817C},
    {0x301C, 0x8160},
}};

// Characters that Windows writes as the single bytes 80, A0, FD, FE and FF, which iconv
// neither reads nor writes.
constexpr std::array<char32_t, 5> kWithoutCode = {0x0080, 0xF8F0, 0xF8F1, 0xF8F2, 0xF8F3};

bool IsTagCharacter(char32_t c) { return c >= 0xE0000 && c <= 0xE007F; }

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The character of the one or two bytes at `bytes`; U+FFFD when they are not one.
char32_t DecodeCharacter(const char* bytes, int length) {
  wchar_t wide[2];
  int got = ::MultiByteToWideChar(kCodePage932, MB_ERR_INVALID_CHARS, bytes, length, wide, 2);
  if (got != 1) return kReplacementCharacter;
  return wide[0];
}

// Appends the Shift-JIS code of `c`; false when it has none. Tag characters have no visible
// form and are dropped, as iconv drops them.
bool EncodeCharacter(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return true;
  }
  if (IsTagCharacter(c)) return true;
  if (c >= 0x10000) return false;
  if (std::find(kWithoutCode.begin(), kWithoutCode.end(), c) != kWithoutCode.end()) return false;
  for (const OneWay& oneWay : kEncodedOneWay) {
    if (oneWay.from != c) continue;
    if (oneWay.to > 0xFF) out.push_back(static_cast<char>(oneWay.to >> 8));
    out.push_back(static_cast<char>(oneWay.to & 0xFF));
    return true;
  }
  wchar_t wide = static_cast<wchar_t>(c);
  char bytes[2];
  BOOL usedDefault = FALSE;
  int got = ::WideCharToMultiByte(kCodePage932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes,
                                  nullptr, &usedDefault);
  if (got <= 0 || usedDefault) return false;
  out.append(bytes, static_cast<size_t>(got));
  return true;
}

// The bytes of the UTF-8 sequence that starts with `lead`; 1 for a byte that starts none.
size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 1;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The character of the well-formed UTF-8 sequence of `length` bytes at `s`, or nothing for
// an overlong form, a surrogate or a code beyond U+10FFFF.
bool DecodeUtf8(const unsigned char* s, size_t length, char32_t& c) {
  if (length == 1) {
    c = s[0];
    return s[0] < 0x80;
  }
  c = s[0] & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(s[i])) return false;
    c = (c << 6) | (s[i] & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  return c >= kLeast[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  std::string out;
  out.reserve(sjis.size() * 2);
  for (size_t i = 0; i < sjis.size();) {
    auto b = static_cast<unsigned char>(sjis[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
    } else if (b >= 0xA1 && b <= 0xDF) {
      AppendUtf8(0xFF61 + (b - 0xA1), out);  // half-width katakana
      ++i;
    } else if (IsSjisLeadByte(b) && i + 1 < sjis.size()) {
      char32_t c = DecodeCharacter(sjis.data() + i, 2);
      AppendUtf8(c, out);
      i += c == kReplacementCharacter ? 1 : 2;  // a bad second byte is read on its own
    } else {
      AppendUtf8(kReplacementCharacter, out);  // 80, A0, FD to FF, a lead byte at the end
      ++i;
    }
  }
  return out;
}

std::string Utf8ToSjis(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    size_t length = std::min(Utf8SequenceLength(s[i]), utf8.size() - i);
    char32_t c = 0;
    bool whole = length == Utf8SequenceLength(s[i]);
    if (!whole || !DecodeUtf8(s + i, length, c) || !EncodeCharacter(c, out)) out.push_back('?');
    i += length;
  }
  return out;
}

std::string Utf16LeToSjis(std::string_view utf16le) {
  std::string out;
  out.reserve(utf16le.size());
  auto unitAt = [&](size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(utf16le[i]) |
                                 static_cast<unsigned char>(utf16le[i + 1]) << 8);
  };
  for (size_t i = 0; i < utf16le.size();) {
    if (i + 1 == utf16le.size()) {
      out.push_back('?');  // half a code unit at the end
      break;
    }
    char32_t unit = unitAt(i);
    char32_t c = unit;
    size_t units = 1;
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < utf16le.size()) {
      char32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        units = 2;
      }
    }
    bool lone = c >= 0xD800 && c <= 0xDFFF;
    if (lone || !EncodeCharacter(c, out)) {
      out.push_back('?');
      units = 1;  // of a pair without a code, each half is replaced on its own
    }
    i += 2 * units;
  }
  return out;
}
