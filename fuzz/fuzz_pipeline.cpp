// The whole path of one horse: reader, extraction, lookup, cross analysis and both pages.
// Besides staying in bounds, no markup may come from a name: the same input with every "<"
// replaced by a character the writers treat like it, but which is no markup, must give
// pages with exactly as many "<" as the original. Nor may a name leave its string in the
// script page's data block: read as the browser's Shift_JIS decoder reads it, every string
// literal must end where it ends for the same input with every backslash replaced likewise,
// so the text between the literals is the same.
//
// Input: one byte of options (bits 0-1 the layout, bit 2 UseCSS, bit 3 NOWRAP, bit 4 a
// register of its own pairs), then the bytes of a PED file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "analysis/cross_analysis.h"
#include "analysis/ped_reader.h"
#include "analysis/pooled_name.h"
#include "platform/line_reader.h"
#include "register/equal_blood.h"
#include "register/equal_blood_lookup.h"
#include "report/report_writer.h"
#include "report/sjis_pair.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

// Single bytes below 0x40 (never the second byte of a Shift-JIS pair) that neither the
// reader nor the escaping gives a meaning to, as "<" has none for the reader.
constexpr std::string_view kStandIns = "!#$%'*+,./:;?";

struct Pages {
  std::string Html;
  std::string Script;
};

// One horse as a run of its own: its names, register and caches are freed with it, so that a
// long fuzz run keeps no state from one input to the next. The pages are composed in memory.
Pages RunHorse(const std::string& ped, const RunOptions& options, bool ownPairs) {
  NamePool names;
  PedReader reader(names);
  RegisterLookup lookup(names);
  CrossWorkspace crosses;
  ReportWorkspace pages;
  auto a = std::make_unique<CorvaneAnalyze>();
  StringLineReader lines(ped);
  a->LoadPedLines(lines, reader);
  EqualBlood reg;
  reg.ExtractEqualBlood(*a, lookup);
  // Pairs that put the horse's own ancestors into one group, so the lookup and the cross
  // analysis see groups whose members lie in the pedigree.
  if (ownPairs && !a->Slots[1][0].Name.empty() && !a->Slots[1][1].Name.empty() &&
      a->Slots[1][0].Name != a->Slots[1][1].Name) {
    reg.AddEqualPair(a->Slots[1][0].Name, a->Slots[1][1].Name);
  }
  FindEqualBlood(*a, reg, lookup);
  a->AnalyzeCrosses(crosses);
  Pages composed;
  ComposeHtmlReport(composed.Html, *a, options, pages);
  ComposeScriptReport(composed.Script, *a, options, pages);
  return composed;
}

size_t CountOpenings(const std::string& page) {
  size_t n = 0;
  for (char c : page) n += c == '<';
  return n;
}

// The bytes of the character at `i` as the browser's decoder takes them.
size_t CharacterLength(std::string_view text, size_t i) {
  bool pair = i + 1 < text.size() && DecodesAsPair(static_cast<unsigned char>(text[i]),
                                                   static_cast<unsigned char>(text[i + 1]));
  return pair ? 2 : 1;
}

// The page's data block (its first script element) with the contents of its string literals
// left out, the quotes kept; nothing when a literal runs into a line end or past the block.
std::optional<std::string> DataBlockOutsideStrings(const std::string& page) {
  constexpr std::string_view kOpen = "<SCRIPT LANGUAGE=\"JavaScript\">";
  size_t start = page.find(kOpen);
  size_t end = page.find("</SCRIPT>", start);
  if (start == std::string::npos || end == std::string::npos) std::abort();
  std::string_view block = std::string_view(page).substr(start, end - start);
  std::string outside;
  bool inString = false;
  for (size_t i = 0; i < block.size();) {
    size_t length = CharacterLength(block, i);
    char c = block[i];
    if (c == '"') {
      inString = !inString;
      outside.push_back(c);
    } else if (!inString) {
      outside.append(block.substr(i, length));
    } else if (c == '\\' && length == 1) {
      if (i + 1 < block.size()) length += CharacterLength(block, i + 1);
    } else if (c == '\n' || c == '\r') {
      return std::nullopt;
    }
    i += length;
  }
  if (inString) return std::nullopt;
  return outside;
}

// `input` with every `from` replaced by a byte of kStandIns that it does not hold, which the
// reader and the writers treat as they treat `from` but which has no meaning in markup or in
// a script string; nothing when every stand-in occurs in it.
std::optional<std::string> Tamed(std::string input, char from) {
  size_t standIn = kStandIns.find_first_not_of(input);
  if (standIn == std::string_view::npos) return std::nullopt;
  for (char& c : input) c = c == from ? kStandIns[standIn] : c;
  return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  RunOptions options;
  options.OutPattern = (data[0] & 3) % 3;
  options.UseCSS = (data[0] >> 2) & 1;
  options.NOWRAP = (data[0] >> 3) & 1;
  bool ownPairs = ((data[0] >> 4) & 1) != 0;
  std::string ped(reinterpret_cast<const char*>(data) + 1, size - 1);

  Pages pages = RunHorse(ped, options, ownPairs);
  std::optional<std::string> outsideStrings = DataBlockOutsideStrings(pages.Script);
  if (!outsideStrings) std::abort();
  // A stand-in is absent from the input, so names that differed still differ.
  std::optional<std::string> tame;
  if (ped.find('<') != std::string::npos && (tame = Tamed(ped, '<'))) {
    Pages tamePages = RunHorse(*tame, options, ownPairs);
    if (CountOpenings(pages.Html) != CountOpenings(tamePages.Html)) std::abort();
    if (CountOpenings(pages.Script) != CountOpenings(tamePages.Script)) std::abort();
  }
  if (ped.find('\\') != std::string::npos && (tame = Tamed(ped, '\\'))) {
    Pages tamePages = RunHorse(*tame, options, ownPairs);
    if (DataBlockOutsideStrings(tamePages.Script) != outsideStrings) std::abort();
  }
  return 0;
}
