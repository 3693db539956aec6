// Conversions between Shift-JIS (code page 932) and Unicode, for the edges of the program:
// the window, terminal messages, file names and the register's UTF-16 strings.
#pragma once

#include <string>
#include <string_view>

// Bytes that are not valid Shift-JIS become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

// Characters without a Shift-JIS code, and bytes that are not valid UTF-8, become "?".
std::string Utf8ToSjis(std::string_view utf8);

// `utf16le` holds little-endian UTF-16 code units, two bytes each; a lone surrogate or a
// character without a Shift-JIS code becomes "?".
std::string Utf16LeToSjis(std::string_view utf16le);

// Shift-JIS text for a UTF-8 literal, converted once per place of use, so that Japanese
// texts stay readable in the source: SJIS("クロス馬一覧").
#define SJIS(utf8_literal)                                         \
  ([]() -> const std::string& {                                    \
    static const std::string converted = Utf8ToSjis(utf8_literal); \
    return converted;                                              \
  }())
