#include "analysis/ped_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"
#include "platform/line_reader.h"
#include "platform/sjis_bytes.h"
#include "platform/visible_text.h"

namespace {

// The bytes of code page 932 by what they begin: a character of one byte, the lead byte of a
// character of two, or nothing (0x80, 0xA0, 0xFD to 0xFF).
enum ByteClass : uint8_t { kNoCharacter, kSingleByte, kLeadByte };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
  std::array<ByteClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    bool single = c < 0x80 || (c >= 0xA1 && c <= 0xDF);
    bool lead = IsSjisLeadByte(static_cast<unsigned char>(c));
    classes[c] = single ? kSingleByte : lead ? kLeadByte : kNoCharacter;
  }
  return classes;
}();

// The bytes below 0x80 in `bytes`, counted eight at a time until they are `enough`: the high
// bits of a word's bytes are summed in its byte lanes, which hold those of up to 255 words.
size_t BytesBelow0x80(std::string_view bytes, size_t enough) {
  constexpr uint64_t kLowBits = 0x0101010101010101;
  size_t high = 0;
  size_t i = 0;
  while (bytes.size() - i >= 8 && i - high < enough) {
    uint64_t lanes = 0;
    for (int w = 0; w < 255 && bytes.size() - i >= 8; ++w, i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      lanes += (word >> 7) & kLowBits;
    }
    // Pairs of lanes into four of sixteen bits, which hold the sum of all eight.
    constexpr uint64_t kEvenLanes = 0x00FF00FF00FF00FF;
    lanes = (lanes & kEvenLanes) + ((lanes >> 8) & kEvenLanes);
    high += static_cast<size_t>((lanes * 0x0001000100010001) >> 48);
  }
  for (; i < bytes.size() && i - high < enough; ++i) {
    high += static_cast<unsigned char>(bytes[i]) >> 7;
  }
  return i - high;
}

bool NamesAnyHorse(const CorvaneAnalyze& analysis) {
  for (int g = 0; g < kGenerations; ++g) {
    for (const PedigreeSlot& slot : analysis.Slots[g]) {
      if (!slot.Name.empty()) return true;
    }
  }
  return false;
}

}  // namespace

void PedTextCount::Add(std::string_view bytes) {
  total_ += bytes.size();
  if (!nul_ && std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) nul_ = true;
  if (!headerEnded_) {
    size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return;
    headerEnded_ = true;
    bytes.remove_prefix(lf + 1);
  }
  afterHeader_ += bytes.size();
  size_t i = 0;
  if (leadHeld_ && !bytes.empty()) {
    leadHeld_ = false;
    if (IsSjisTrailByte(static_cast<unsigned char>(bytes[0]))) {
      textBytes_ += 2;
      i = 1;
    }
  }
  while (i < bytes.size()) {
    if (wholeFile_ && 2 * textBytes_ >= afterHeader_) return;
    // Eight bytes below 0x80 are eight characters of one byte: the indentation and the
    // numbers of a PED file are, and most of its bytes with them.
    if (uint64_t eight; bytes.size() - i >= 8) {
      std::memcpy(&eight, bytes.data() + i, 8);
      if ((eight & 0x8080808080808080) == 0) {
        textBytes_ += 8;
        i += 8;
        continue;
      }
    }
    auto c = static_cast<unsigned char>(bytes[i]);
    switch (kByteClasses[c]) {
      case kSingleByte:
        ++textBytes_;
        ++i;
        break;
      case kLeadByte:
        if (i + 1 == bytes.size()) {
          leadHeld_ = true;  // its second byte comes with the next piece
          ++i;
        } else if (IsSjisTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
          textBytes_ += 2;
          i += 2;
        } else {
          ++i;  // a lead byte alone; what follows is looked at for itself
        }
        break;
      case kNoCharacter:
        ++i;
        break;
    }
  }
}

void PedTextCount::AddWholeFile(std::string_view bytes) {
  wholeFile_ = true;
  // A byte below 0x80 is a character, alone or as the second byte of a pair. When those bytes
  // alone are half of the bytes after the header, as the indentation makes them in every real
  // pedigree, the verdict is known without a closer look.
  size_t lf = bytes.find('\n');
  if (lf != std::string_view::npos) {
    std::string_view body = bytes.substr(lf + 1);
    size_t below0x80 = BytesBelow0x80(body, (body.size() + 1) / 2);
    if (2 * below0x80 >= body.size()) {
      total_ = bytes.size();
      nul_ = std::memchr(bytes.data(), '\0', bytes.size()) != nullptr;
      headerEnded_ = true;
      afterHeader_ = body.size();
      textBytes_ = below0x80;
      return;
    }
  }
  Add(bytes);
}

PedRefusal PedTextCount::Verdict(const CorvaneAnalyze& analysis) const {
  if (total_ == 0) return PedRefusal::EmptyFile;
  if (nul_) return PedRefusal::NulBytes;
  if (textBytes_ * 2 < afterHeader_) return PedRefusal::NotText;
  if (!NamesAnyHorse(analysis)) return PedRefusal::NoHorse;
  return PedRefusal::None;
}

bool PedTextOf(std::string_view bytes, std::string& text, bool& unconvertible) {
  unconvertible = false;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  bool changed = false;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bytes.remove_prefix(kByteOrderMark.size());
    changed = true;
  }
  bool beyondAscii = std::any_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  bool crOnly = bytes.find('\n') == std::string_view::npos && bytes.find('\r') != bytes.npos;
  if (!changed && !crOnly && !(beyondAscii && IsValidUtf8(bytes))) return false;
  if (beyondAscii && IsValidUtf8(bytes)) {
    text = Utf8ToSjis(bytes);
    // The conversion writes "?" for a character without a code, and only then.
    auto questionMarks = [](std::string_view t) { return std::count(t.begin(), t.end(), '?'); };
    unconvertible = questionMarks(text) != questionMarks(bytes);
  } else {
    text.assign(bytes);
  }
  if (crOnly) std::replace(text.begin(), text.end(), '\r', '\n');
  return true;
}

namespace {

constexpr std::array<bool, 256> kTrailBytes = [] {
  std::array<bool, 256> trail{};
  for (int c = 0; c < 256; ++c) trail[c] = IsSjisTrailByte(static_cast<unsigned char>(c));
  return trail;
}();

// Eight printable ASCII bytes, as most bytes of a pedigree are: no high bit, no byte below
// 0x20, no DEL.
bool EightPlainBytes(const unsigned char* p) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  uint64_t eight;
  std::memcpy(&eight, p, 8);
  uint64_t del = eight ^ (0x7F * kOnes);
  bool below0x20 = ((eight - 0x20 * kOnes) & ~eight & kHighBits) != 0;
  bool hasDel = ((del - kOnes) & ~del & kHighBits) != 0;
  return (eight & kHighBits) == 0 && !below0x20 && !hasDel;
}

// A control byte other than TAB, a byte that begins no Shift-JIS character, or a lead byte
// without its second byte, in the line [p, end) without its line end.
bool IsBadLine(const unsigned char* p, const unsigned char* end) {
  while (p < end) {
    unsigned char c = *p;
    if (c >= 0x20 && c < 0x7F) {
      ++p;
      while (end - p >= 8 && EightPlainBytes(p)) p += 8;  // the indentation, the numbers
    } else if (c == '\t' || (c >= 0xA1 && c <= 0xDF)) {
      ++p;
    } else if (kByteClasses[c] == kLeadByte) {
      // A name: a run of characters of two bytes.
      do {
        if (end - p < 2 || !kTrailBytes[p[1]]) return true;
        p += 2;
      } while (p < end && kByteClasses[*p] == kLeadByte);
    } else {
      return true;
    }
  }
  return false;
}

// The name of an entry line starts after its indentation, as the reader counts it.
bool NamesAHorse(std::string_view line) {
  size_t position = 1;
  while (position < line.size() && line[position] == ' ') position += 3;
  return position < line.size();
}

}  // namespace

void PedLineCheck::See(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (entryLines_ == 0) secondLineNames_ = NamesAHorse(line);
  ++entryLines_;
  const auto* p = reinterpret_cast<const unsigned char*>(line.data());
  if (IsBadLine(p, p + line.size())) ++badLines_;
}

PedRefusal PedLineCheck::Verdict() const {
  if (!secondLineNames_) return PedRefusal::NoEntryLine;
  if (10 * badLines_ > entryLines_) return PedRefusal::BadLines;
  return PedRefusal::None;
}

namespace {

// `lines` are those of `input`, which is the whole file.
PedRefusal LoadCheckedPed(CorvaneAnalyze& analysis, std::string_view input, LineReader& lines,
                          PedReader& reader) {
  PedTextCount count;
  PedLineCheck check;
  auto seeLine = [&check](std::string_view line) { check.See(line); };
  std::string converted;
  bool unconvertible = false;
  if (PedTextOf(input, converted, unconvertible)) {
    if (unconvertible) return PedRefusal::NotShiftJisText;
    count.AddWholeFile(converted);
    StringLineReader text(std::move(converted));
    analysis.LoadPedLines(text, reader, seeLine);
  } else {
    count.AddWholeFile(input);  // before the lines are cut, which joins CR LF in place
    analysis.LoadPedLines(lines, reader, seeLine);
  }
  PedRefusal verdict = count.Verdict(analysis);
  return verdict != PedRefusal::None ? verdict : check.Verdict();
}

}  // namespace

PedRefusal LoadCheckedPedFile(CorvaneAnalyze& analysis, const std::string& path,
                              PedReader& reader) {
  TextFileReader file(path, CorvaneAnalyze::kMaxPedFileBytes, "a PED file", reader.fileBuffer_);
  return LoadCheckedPed(analysis, file.Input(), file, reader);
}

PedRefusal LoadCheckedPedBytes(CorvaneAnalyze& analysis, std::string_view bytes,
                               PedReader& reader) {
  StringLineReader lines{std::string(bytes)};
  return LoadCheckedPed(analysis, bytes, lines, reader);
}
