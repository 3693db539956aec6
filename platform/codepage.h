// Conversions between Shift-JIS (code page 932) and Unicode, for the edges of the program:
// the window, terminal messages, file names and the register's UTF-16 strings.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Bytes that are not valid Shift-JIS become U+FFFD.
std::string SjisToUtf8(std::string_view sjis);

// SjisToUtf8 for the many short texts of a run, such as the names of its pedigrees: each
// character's UTF-8 is asked of SjisToUtf8 the first time it is met and kept, so that a text
// then costs a look-up a byte rather than a conversion of its own. It gives what SjisToUtf8
// gives: a Shift-JIS character is one byte or two, each converted on its own. For one thread
// at a time.
class SjisToUtf8Table {
 public:
  SjisToUtf8Table();
  ~SjisToUtf8Table();
  SjisToUtf8Table(SjisToUtf8Table&&) noexcept;
  SjisToUtf8Table& operator=(SjisToUtf8Table&&) noexcept;

  void Append(std::string& out, std::string_view sjis);
  std::string Convert(std::string_view sjis) {
    std::string out;
    Append(out, sjis);
    return out;
  }

 private:
  // The UTF-8 of one character, or what stands in its place.
  struct Piece {
    uint8_t Size;
    char Bytes[7];
  };
  using Row = std::array<Piece, 256>;

  void Meet(unsigned char b);
  const Piece& Pair(unsigned char lead, unsigned char trail);
  static void Keep(Piece& piece, std::string_view utf8);

  Row single_;
  // Of the bytes met: alone they are no character, so that they may lead a pair.
  std::array<bool, 256> mayLead_{};
  // By the first byte, made when a byte that may lead a pair is met.
  std::array<std::unique_ptr<Row>, 256> pairs_;
};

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
