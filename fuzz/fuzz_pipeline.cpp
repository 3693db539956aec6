// The whole path of one horse: reader, extraction, lookup, cross analysis and both pages.
// Besides staying in bounds, no markup may come from a name: the same input with every "<"
// replaced by a character the writers treat like it, but which is no markup, must give
// pages with exactly as many "<" as the original.
//
// Input: one byte of options (bits 0-1 the layout, bit 2 UseCSS, bit 3 NOWRAP, bit 4 a
// register of its own pairs), then the bytes of a PED file.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "platform/line_reader.h"
#include "register/equal_blood.h"
#include "report/script/script_data.h"
#include "report/static_report.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

// Single bytes below 0x40 (never the second byte of a Shift-JIS pair) that neither the
// reader nor the escaping gives a meaning to, as "<" has none for the reader.
constexpr std::string_view kStandIns = "!#$%'*+,./:;?";

struct Pages {
  std::string Html;
  std::string Script;
};

Pages RunHorse(const std::string& ped, const RunOptions& options, bool ownPairs) {
  auto a = std::make_unique<CorvaneAnalyze>();
  StringLineReader lines(ped);
  a->LoadPedLines(lines);
  a->Options = &options;
  EqualBlood reg;
  reg.ExtractEqualBlood(*a);
  // Pairs that put the horse's own ancestors into one group, so the lookup and the cross
  // analysis see groups whose members lie in the pedigree.
  if (ownPairs && !a->Slots[1][0].Name.empty() && !a->Slots[1][1].Name.empty() &&
      a->Slots[1][0].Name != a->Slots[1][1].Name) {
    reg.AddEqualPair(std::string(a->Slots[1][0].Name.View()),
                     std::string(a->Slots[1][1].Name.View()));
  }
  a->FindEqualBlood(reg);
  a->AnalyzeCrosses();
  return {HtmlReportText(*a), ScriptReportText(*a)};
}

size_t CountOpenings(const std::string& page) {
  size_t n = 0;
  for (char c : page) n += c == '<';
  return n;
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
  size_t standIn = kStandIns.find_first_not_of(ped);
  if (standIn == std::string_view::npos || ped.find('<') == std::string::npos) return 0;
  // The stand-in is absent from the input, so names that differed still differ.
  std::string tame = ped;
  for (char& c : tame) c = c == '<' ? kStandIns[standIn] : c;
  Pages tamePages = RunHorse(tame, options, ownPairs);
  if (CountOpenings(pages.Html) != CountOpenings(tamePages.Html)) std::abort();
  if (CountOpenings(pages.Script) != CountOpenings(tamePages.Script)) std::abort();
  return 0;
}
