#include "analysis/ped_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The place of the first byte of `bytes` above 0x7F, or its size: eight bytes at a time.
size_t FirstByteBeyondAscii(std::string_view bytes) {
  size_t i = 0;
  for (uint64_t eight; bytes.size() - i >= 8; i += 8) {
    std::memcpy(&eight, bytes.data() + i, 8);
    if ((eight & 0x8080808080808080) != 0) break;
  }
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  return i;
}

bool NamesAnyHorse(const PedigreeSlots& slots) {
  for (int g = 0; g < kGenerations; ++g) {
    for (const PedigreeSlot& slot : slots[g]) {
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

void PedTextCount::AddPlainWholeFile(std::string_view bytes) {
  total_ = bytes.size();
  nul_ = false;
  size_t lf = bytes.find('\n');
  headerEnded_ = lf != std::string_view::npos;
  afterHeader_ = headerEnded_ ? bytes.size() - lf - 1 : 0;
  textBytes_ = afterHeader_;
  wholeFile_ = true;
}

PedRefusal PedTextCount::Verdict(const CorvaneAnalyze& analysis) const {
  return Verdict(NamesAnyHorse(analysis.Slots));
}

PedRefusal PedTextCount::Verdict(bool namesAHorse) const {
  if (total_ == 0) return PedRefusal::EmptyFile;
  if (nul_) return PedRefusal::NulBytes;
  if (textBytes_ * 2 < afterHeader_) return PedRefusal::NotText;
  if (!namesAHorse) return PedRefusal::NoHorse;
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
  // The bytes before the first one beyond ASCII are valid UTF-8 whatever they are.
  const size_t beyondAscii = FirstByteBeyondAscii(bytes);
  const bool utf8 = beyondAscii < bytes.size() && IsValidUtf8(bytes.substr(beyondAscii));
  const bool crOnly = std::memchr(bytes.data(), '\n', bytes.size()) == nullptr &&
                      std::memchr(bytes.data(), '\r', bytes.size()) != nullptr;
  if (!changed && !crOnly && !utf8) return false;
  if (utf8) {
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

// What a byte can be in a plain file (PedLineCheck::IsPlain).
enum PlainClass : uint8_t { kPlainByte, kPlainLead, kPlainCr, kNotPlain };

constexpr std::array<PlainClass, 256> kPlainClasses = [] {
  std::array<PlainClass, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    bool single = (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || (c >= 0xA1 && c <= 0xDF);
    classes[c] = single                         ? kPlainByte
                 : kByteClasses[c] == kLeadByte ? kPlainLead
                 : c == '\r'                    ? kPlainCr
                                                : kNotPlain;
  }
  return classes;
}();

#if defined(__SSE2__)
// Bytes of `x` from `low` to `high`, as a mask of 0xFF lanes.
__m128i InRange(__m128i x, unsigned char low, unsigned char high) {
  const __m128i above = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(low)));
  const __m128i beyond = _mm_subs_epu8(above, _mm_set1_epi8(static_cast<char>(high - low)));
  return _mm_cmpeq_epi8(beyond, _mm_setzero_si128());
}

// What the 64 bytes at p can be in a plain file: bit k of a mask stands for byte k.
struct PlainMasks {
  uint64_t Singles = 0;  // characters of one byte, TAB, LF and CR
  uint64_t Leads = 0;    // the first bytes of characters of two
  uint64_t Trails = 0;   // bytes that may stand second
  bool LoneCr = false;   // a CR not before an LF
};

PlainMasks PlainMasksAt(const unsigned char* p) {
  PlainMasks masks;
  auto add = [](uint64_t& mask, __m128i lanes, int at) {
    mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(lanes))) << at;
  };
  __m128i loneCr = _mm_setzero_si128();
  for (int at = 0; at < 64; at += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
    const __m128i del = _mm_cmpeq_epi8(x, _mm_set1_epi8(0x7F));
    // Signed, the bytes from 0x80 up are below 0.
    const __m128i ascii = _mm_andnot_si128(del, _mm_cmpgt_epi8(x, _mm_set1_epi8(0x1F)));
    const __m128i cr = _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'));
    loneCr = _mm_or_si128(loneCr, _mm_andnot_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('\n')), cr));
    const __m128i tabOrLineEnd = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')),
                                                           _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))),
                                              cr);
    add(masks.Singles, _mm_or_si128(_mm_or_si128(ascii, InRange(x, 0xA1, 0xDF)), tabOrLineEnd), at);
    add(masks.Leads, _mm_or_si128(InRange(x, 0x81, 0x9F), InRange(x, 0xE0, 0xFC)), at);
    add(masks.Trails, _mm_andnot_si128(del, InRange(x, 0x40, 0xFC)), at);
  }
  masks.LoneCr = _mm_movemask_epi8(loneCr) != 0;
  return masks;
}

// Steps over the 64 bytes at p as IsPlainText's scan would, all at once; false when a byte
// is not plain. `trailFirst` says that the first byte is the second of a character, and then
// whether the next 64 bytes begin so.
//
// Whatever stands before a run of lead bytes ends a character, so the run's first byte
// begins one: its bytes at even distances from there are the lead bytes of pairs, each
// followed by its second byte (which may be a lead byte too).
bool StepOverSixtyFour(const unsigned char*& p, uint64_t& trailFirst) {
  constexpr uint64_t kEvenBits = 0x5555555555555555;
  const PlainMasks masks = PlainMasksAt(p);
  if (masks.LoneCr) return false;
  const uint64_t leads = masks.Leads & ~trailFirst;
  const uint64_t evenRunStarts = leads & ~(leads << 1) & kEvenBits;
  // Adding a run's first bit clears the run: what stays are the runs that start at odd bits.
  const uint64_t oddRuns = (leads + evenRunStarts) & leads;
  const uint64_t pairs = ((leads & ~oddRuns) & kEvenBits) | (oddRuns & ~kEvenBits);
  const uint64_t seconds = (pairs << 1) | trailFirst;
  if ((seconds & ~masks.Trails) != 0) return false;
  if ((pairs | seconds | masks.Singles) != ~uint64_t{0}) return false;
  trailFirst = pairs >> 63;
  p += 64;
  return true;
}
#endif

// No byte of [p, end) is one IsBadLine looks for, stepping through the bytes as it steps
// through a line, from the first byte on: no character spans an LF, so the lines' characters
// are the file's. A CR counts as the line end it is joined into only right before an LF.
bool IsPlainText(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  uint64_t trailFirst = 0;
  while (end - p > 64) {
    if (!StepOverSixtyFour(p, trailFirst)) return false;
  }
  if (trailFirst != 0) {
    if (!kTrailBytes[*p]) return false;
    ++p;
  }
#endif
  while (p < end) {
    switch (kPlainClasses[*p]) {
      case kPlainByte:
        ++p;
        break;
      case kPlainLead:
        if (end - p < 2 || !kTrailBytes[p[1]]) return false;
        p += 2;
        break;
      case kPlainCr:
        if (end - p < 2 || p[1] != '\n') return false;
        ++p;
        break;
      case kNotPlain:
        return false;
    }
  }
  return true;
}

// The name of an entry line starts after its indentation, as the reader counts it.
bool NamesAHorse(std::string_view line) {
  size_t position = 1;
  while (position < line.size() && line[position] == ' ') position += 3;
  return position < line.size();
}

}  // namespace

bool PedLineCheck::IsPlain(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  return IsPlainText(p, p + bytes.size());
}

PedPieceLook PedLineCheck::LookAt(std::string_view piece, bool plainLine) {
  if (!piece.empty() && piece.back() == '\n') piece.remove_suffix(1);
  PedPieceLook look;
  look.NamesAHorse = NamesAHorse(piece);
  const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
  look.Bad = !plainLine && IsBadLine(p, p + piece.size());
  return look;
}

// A bad line holds a byte that plain bytes lack, and nothing else does: without its line end
// (an LF, from an LF or a CR LF, which are plain), a line is plain exactly when it is not bad.
PedPieceLook PedLineCheck::LookAtWholeLine(std::string_view piece, bool& plain) {
  const PedPieceLook look = LookAt(piece, false);
  plain = !look.Bad;
  return look;
}

PedRefusal PedLineCheck::Verdict() const {
  if (!secondLineNames_) return PedRefusal::NoEntryLine;
  if (10 * badLines_ > entryLines_) return PedRefusal::BadLines;
  return PedRefusal::None;
}

namespace {

// `input` is the whole file.
PedRefusal CheckedPed(std::string_view input, PedReader& reader, PedigreeSlots* slots) {
  PedTextCount count;
  PedLineCheck check;
  std::string converted;
  bool unconvertible = false;
  if (PedTextOf(input, converted, unconvertible)) {
    if (unconvertible) return PedRefusal::NotShiftJisText;
    input = converted;
  }
  ReadPedText(input, reader, slots, &check);
  if (check.FilePlain()) {
    count.AddPlainWholeFile(input);
  } else {
    count.AddWholeFile(input);
  }
  // Slots filled over names of before may name a horse where the file names none.
  PedRefusal verdict = count.Verdict(slots != nullptr ? NamesAnyHorse(*slots) : reader.NamedAny());
  return verdict != PedRefusal::None ? verdict : check.Verdict();
}

}  // namespace

PedRefusal ReadCheckedPedFile(const std::string& path, PedReader& reader, PedigreeSlots* slots) {
  TextFileReader file(path, CorvaneAnalyze::kMaxPedFileBytes, "a PED file", reader.fileBuffer_);
  return CheckedPed(file.Input(), reader, slots);
}

PedRefusal ReadCheckedPedBytes(std::string_view bytes, PedReader& reader, PedigreeSlots* slots) {
  return CheckedPed(bytes, reader, slots);
}

PedRefusal LoadCheckedPedFile(CorvaneAnalyze& analysis, const std::string& path,
                              PedReader& reader) {
  return ReadCheckedPedFile(path, reader, &analysis.Slots);
}

PedRefusal LoadCheckedPedBytes(CorvaneAnalyze& analysis, std::string_view bytes,
                               PedReader& reader) {
  return ReadCheckedPedBytes(bytes, reader, &analysis.Slots);
}
