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

// One worker's state, kept from input to input as a run keeps it from horse to horse, so that
// an input costs what a horse of a run costs. Each input is a run of its own, whose horses are
// the input and the variants its checks make of it: the run gets a fresh pool of names, and
// the caches that hold names of the pool before are cleared, their memory kept. So nothing of
// one input reaches the next, and memory stays that of the largest input.
class Worker {
 public:
  void StartRun() {
    auto names = std::make_unique<NamePool>();
    reader_.Restart(*names);
    lookup_.Restart(*names);
    workspace_.Restart();
    names_ = std::move(names);
  }

  // The pages of one horse of the run, composed in memory; valid until the next call. Without
  // `withHtml` only the script page is composed, for a check that reads nothing else.
  const Pages& RunHorse(const std::string& ped, const RunOptions& options, bool ownPairs,
                        bool withHtml = true) {
    // A fresh one: loading a pedigree leaves the places its lines do not reach as they were.
    auto analysis = std::make_unique<CorvaneAnalyze>();
    CorvaneAnalyze& a = *analysis;
    StringLineReader lines(ped);
    a.LoadPedLines(lines, reader_);
    EqualBlood reg;
    reg.ExtractEqualBlood(a, lookup_);
    // Pairs that put the horse's own ancestors into one group, so the lookup and the cross
    // analysis see groups whose members lie in the pedigree.
    if (ownPairs && !a.Slots[1][0].Name.empty() && !a.Slots[1][1].Name.empty() &&
        a.Slots[1][0].Name != a.Slots[1][1].Name) {
      reg.AddEqualPair(a.Slots[1][0].Name, a.Slots[1][1].Name);
    }
    FindEqualBlood(a, reg, lookup_);
    a.AnalyzeCrosses(crosses_);
    pages_.Html.clear();
    pages_.Script.clear();
    if (withHtml) ComposeHtmlReport(pages_.Html, a, options, workspace_);
    ComposeScriptReport(pages_.Script, a, options, workspace_);
    return pages_;
  }

 private:
  std::unique_ptr<NamePool> names_ = std::make_unique<NamePool>();
  PedReader reader_{*names_};
  RegisterLookup lookup_{*names_};
  CrossWorkspace crosses_;
  ReportWorkspace workspace_;
  Pages pages_;
};

// libFuzzer hands this process one input after the other: the process is one worker.
Worker theWorker;

// Found with memchr, as the pages are long and their openings few by comparison.
size_t CountOpenings(std::string_view page) {
  size_t n = 0;
  for (size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) ++n;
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
    if (!inString) {
      // A quote is never the second byte of a pair: the text up to the next one is outside.
      size_t quote = block.find('"', i);
      outside.append(block.substr(i, quote == std::string_view::npos ? quote : quote + 1 - i));
      if (quote == std::string_view::npos) break;
      inString = true;
      i = quote + 1;
      continue;
    }
    size_t length = CharacterLength(block, i);
    char c = block[i];
    if (c == '"') {
      inString = false;
      outside.push_back(c);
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

  Worker& worker = theWorker;
  worker.StartRun();
  const Pages& pages = worker.RunHorse(ped, options, ownPairs);
  std::optional<std::string> outsideStrings = DataBlockOutsideStrings(pages.Script);
  if (!outsideStrings) std::abort();
  const size_t htmlOpenings = CountOpenings(pages.Html);
  const size_t scriptOpenings = CountOpenings(pages.Script);
  // A stand-in is absent from the input, so names that differed still differ.
  std::optional<std::string> tame;
  if (ped.find('<') != std::string::npos && (tame = Tamed(ped, '<'))) {
    const Pages& tamePages = worker.RunHorse(*tame, options, ownPairs);
    if (htmlOpenings != CountOpenings(tamePages.Html)) std::abort();
    if (scriptOpenings != CountOpenings(tamePages.Script)) std::abort();
  }
  if (ped.find('\\') != std::string::npos && (tame = Tamed(ped, '\\'))) {
    const Pages& tamePages = worker.RunHorse(*tame, options, ownPairs, false);
    if (DataBlockOutsideStrings(tamePages.Script) != outsideStrings) std::abort();
  }
  return 0;
}
