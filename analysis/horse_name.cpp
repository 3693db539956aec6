// NormalizeHorseName: half-width katakana in a name become full-width, for display only.
// Names are always compared as they are stored; nothing here takes part in a comparison.
#include <array>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"

namespace {

constexpr unsigned char kFirstHalfWidth = 0xA1;
constexpr unsigned char kLastHalfWidth = 0xDF;
constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;
constexpr int kTableSize = kLastHalfWidth - kFirstHalfWidth + 1;

// Full-width forms of the single-byte characters 0xA1 to 0xDF, two Shift-JIS bytes each:
// 。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ
// ハヒフヘホマミムメモヤユヨラリルレロワン゛゜
constexpr std::string_view kBaseForms =
    "\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45\x83\x92\x83\x40\x83\x42\x83\x44\x83\x46"
    "\x83\x48\x83\x83\x83\x85\x83\x87\x83\x62\x81\x5B\x83\x41\x83\x43\x83\x45\x83\x47"
    "\x83\x49\x83\x4A\x83\x4C\x83\x4E\x83\x50\x83\x52\x83\x54\x83\x56\x83\x58\x83\x5A"
    "\x83\x5C\x83\x5E\x83\x60\x83\x63\x83\x65\x83\x67\x83\x69\x83\x6A\x83\x6B\x83\x6C"
    "\x83\x6D\x83\x6E\x83\x71\x83\x74\x83\x77\x83\x7A\x83\x7D\x83\x7E\x83\x80\x83\x81"
    "\x83\x82\x83\x84\x83\x86\x83\x88\x83\x89\x83\x8A\x83\x8B\x83\x8C\x83\x8D\x83\x8F"
    "\x83\x93\x81\x4A\x81\x4B";

// A combined form: the half-width base character and the full-width result.
struct Combination {
  unsigned char base;
  const char* form;
};

// ｳﾞ ｶﾞ-ｺﾞ ｻﾞ-ｿﾞ ﾀﾞ-ﾄﾞ ﾊﾞ-ﾎﾞ -> ヴ ガ-ゴ ザ-ゾ ダ-ド バ-ボ
constexpr Combination kVoicedForms[] = {
    {0xB3, "\x83\x94"}, {0xB6, "\x83\x4B"}, {0xB7, "\x83\x4D"}, {0xB8, "\x83\x4F"},
    {0xB9, "\x83\x51"}, {0xBA, "\x83\x53"}, {0xBB, "\x83\x55"}, {0xBC, "\x83\x57"},
    {0xBD, "\x83\x59"}, {0xBE, "\x83\x5B"}, {0xBF, "\x83\x5D"}, {0xC0, "\x83\x5F"},
    {0xC1, "\x83\x61"}, {0xC2, "\x83\x64"}, {0xC3, "\x83\x66"}, {0xC4, "\x83\x68"},
    {0xCA, "\x83\x6F"}, {0xCB, "\x83\x72"}, {0xCC, "\x83\x75"}, {0xCD, "\x83\x78"},
    {0xCE, "\x83\x7B"},
};

// ﾊﾟ-ﾎﾟ -> パ-ポ
constexpr Combination kSemiVoicedForms[] = {
    {0xCA, "\x83\x70"}, {0xCB, "\x83\x73"}, {0xCC, "\x83\x76"},
    {0xCD, "\x83\x79"}, {0xCE, "\x83\x7C"},
};

// The combined forms indexed by the base character's place among 0xA1 to 0xDF, null where
// the character takes no sound mark: a name is looked up byte by byte.
using FormTable = std::array<const char*, kTableSize>;

template <size_t N>
constexpr FormTable FormsByBase(const Combination (&forms)[N]) {
  FormTable table{};
  for (const Combination& c : forms) table[c.base - kFirstHalfWidth] = c.form;
  return table;
}

constexpr FormTable kVoicedByBase = FormsByBase(kVoicedForms);
constexpr FormTable kSemiVoicedByBase = FormsByBase(kSemiVoicedForms);

// The joined form of `b` with the sound mark `mark`, or null when none exists.
const char* JoinedForm(unsigned char b, unsigned char mark) {
  if (mark == kVoicedMark) return kVoicedByBase[b - kFirstHalfWidth];
  if (mark == kSemiVoicedMark) return kSemiVoicedByBase[b - kFirstHalfWidth];
  return nullptr;
}

static_assert(kBaseForms.size() == 2 * kTableSize);

}  // namespace

// Runs of bytes that stay as they are are copied whole: most names hold no half-width
// katakana at all, and their display form is a plain copy.
std::string CorvaneAnalyze::NormalizeHorseName(std::string_view name) {
  std::string out;
  size_t runStart = 0;
  size_t i = 0;
  while (i < name.size()) {
    auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {
      i += 1;
    } else if (b < kFirstHalfWidth || b > kLastHalfWidth) {
      // A lead byte and its second byte; a lone lead byte at the end stays as it is.
      i += 2;
    } else {
      // Every character grows to two bytes at most.
      if (out.empty()) out.reserve(2 * name.size());
      out.append(name.substr(runStart, i - runStart));
      const char* joined =
          i + 1 < name.size() ? JoinedForm(b, static_cast<unsigned char>(name[i + 1])) : nullptr;
      if (joined != nullptr) {
        out.append(joined, 2);
        i += 2;
      } else {
        out.append(kBaseForms.substr(2 * (b - kFirstHalfWidth), 2));
        i += 1;
      }
      runStart = i;
    }
  }
  out.append(name.substr(runStart));
  return out;
}
