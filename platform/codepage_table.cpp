#include <cstring>

#include "platform/codepage.h"

namespace {

// What a Piece's Size says beyond the length of its bytes.
constexpr uint8_t kNotMet = 0xFF;  // not yet asked of SjisToUtf8
constexpr uint8_t kNoPair = 0xFE;  // the two bytes are not one character
constexpr uint8_t kLonger = 0xFD;  // longer than a piece holds: converted each time
constexpr size_t kPieceBytes = 7;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

SjisToUtf8Table::SjisToUtf8Table() {
  for (Piece& piece : single_) piece.Size = kNotMet;
}

SjisToUtf8Table::~SjisToUtf8Table() = default;
SjisToUtf8Table::SjisToUtf8Table(SjisToUtf8Table&&) noexcept = default;
SjisToUtf8Table& SjisToUtf8Table::operator=(SjisToUtf8Table&&) noexcept = default;

void SjisToUtf8Table::Keep(Piece& piece, std::string_view utf8) {
  if (utf8.size() > kPieceBytes) {
    piece.Size = kLonger;
    return;
  }
  std::memcpy(piece.Bytes, utf8.data(), utf8.size());
  piece.Size = static_cast<uint8_t>(utf8.size());
}

void SjisToUtf8Table::Meet(unsigned char b) {
  const char byte = static_cast<char>(b);
  const std::string utf8 = SjisToUtf8(std::string_view(&byte, 1));
  Keep(single_[b], utf8);
  mayLead_[b] = utf8 == kReplacement;
}

// Two bytes are one character where they convert to something else than each byte alone.
const SjisToUtf8Table::Piece& SjisToUtf8Table::Pair(unsigned char lead, unsigned char trail) {
  std::unique_ptr<Row>& row = pairs_[lead];
  if (!row) {
    row = std::make_unique<Row>();
    for (Piece& piece : *row) piece.Size = kNotMet;
  }
  Piece& piece = (*row)[trail];
  if (piece.Size != kNotMet) return piece;
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  const std::string both = SjisToUtf8(std::string_view(bytes, 2));
  std::string apart = SjisToUtf8(std::string_view(bytes, 1));
  apart += SjisToUtf8(std::string_view(bytes + 1, 1));
  if (both == apart) {
    piece.Size = kNoPair;
  } else {
    Keep(piece, both);
  }
  return piece;
}

// Only a byte that alone is no character may lead a pair: a character of one byte stands
// alone whatever follows it.
void SjisToUtf8Table::Append(std::string& out, std::string_view sjis) {
  const size_t size = sjis.size();
  for (size_t i = 0; i < size;) {
    const auto b = static_cast<unsigned char>(sjis[i]);
    if (single_[b].Size == kNotMet) Meet(b);
    const Piece& one = single_[b];
    if (mayLead_[b] && i + 1 < size) {
      const Piece& two = Pair(b, static_cast<unsigned char>(sjis[i + 1]));
      if (two.Size != kNoPair) {
        if (two.Size == kLonger) {
          out += SjisToUtf8(sjis.substr(i, 2));
        } else {
          out.append(two.Bytes, two.Size);
        }
        i += 2;
        continue;
      }
    }
    if (one.Size == kLonger) {
      out += SjisToUtf8(sjis.substr(i, 1));
    } else {
      out.append(one.Bytes, one.Size);
    }
    ++i;
  }
}
