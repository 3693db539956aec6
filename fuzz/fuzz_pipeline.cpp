// The whole path of one horse through the run's stages: reading, extraction, lookup, cross
// analysis, figures and a page.
// Besides staying in bounds, no markup may come from a name: the same input with every "<"
// replaced by a character the writers treat like it, but which is no markup, must give a
// page with exactly as many "<" as the original. Nor may a name leave its string in the
// script page's data block: read as the browser's Shift_JIS decoder reads it, every string
// literal must end where it ends for the same input with every backslash replaced likewise,
// so the text between the literals is the same. One variant, with both characters replaced,
// serves both checks.
//
// Input: one byte of options (bits 0-1 the layout, bit 2 UseCSS, bit 3 NOWRAP, bit 4 a
// register of its own pairs, bit 5 the page: clear for the static page, plain or with the
// style sheet as bit 2 says, set for the script page), then the bytes of a PED file. Each
// input composes the one page it names, so that an input costs one page; the replay of the
// stored corpus (replay_main.cpp) checks every input on both.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/corvane_analyze.h"
#include "app/batch/stages/horse_stages.h"
#include "app/batch/stages/run_state.h"
#include "report/run_options.h"
#include "report/sjis_pair.h"

namespace {

constexpr size_t kMaxInput = 1 << 16;

// Single bytes below 0x40 (never the second byte of a Shift-JIS pair) that neither the
// reader nor the escaping gives a meaning to, as "<" has none for the reader.
constexpr std::string_view kStandIns = "!#$%'*+,./:;?";

enum class Page { Static, Script };

// The stored corpus is few inputs, replayed once per build: each is worth both pages.
#ifdef CORVANE_FUZZ_REPLAY
constexpr bool kEveryPage = true;
#else
constexpr bool kEveryPage = false;
#endif

// Each check is a run of its own, whose horses are the input and the variant the check makes
// of it: a fresh pool of names and a worker's stages, so that nothing of one input reaches the
// next. Each horse starts from an empty register, as the first horse of a run does; the stages
// and the analysis object are used again from horse to horse, as a run uses them.
class CheckRun {
 public:
  CheckRun(const RunOptions& options, Page which) : options_(options) {
    options_.UseDHTML = which == Page::Script ? 1 : 0;
  }

  // One page of one horse, composed in memory as the run composes it; nothing for a file the
  // run refuses. Valid until the next call.
  const std::string* RunHorse(const std::string& ped, bool ownPairs) {
    PedigreeRead read = stages_.ReadBytes(ped);
    if (!read.Names) return nullptr;
    state_.Register = EqualBlood();
    stages_.PositionsOf(*read.Names, positions_);
    stages_.Extract(positions_);
    CorvaneAnalyze& a = horse_;
    stages_.FillIn(*read.Names, a);
    // Pairs that put the horse's own ancestors into one group, so the lookup and the cross
    // analysis see groups whose members lie in the pedigree.
    if (ownPairs && !a.Slots[1][0].Name.empty() && !a.Slots[1][1].Name.empty() &&
        a.Slots[1][0].Name != a.Slots[1][1].Name) {
      state_.Register.AddEqualPair(a.Slots[1][0].Name, a.Slots[1][1].Name);
    }
    stages_.LookUp(a);
    stages_.FindCrosses(a);
    return &stages_.Compose(a, &stages_.Figures(a));
  }

 private:
  RunOptions options_;
  RunState state_{options_};
  HorseStages stages_{state_};
  PositionNames positions_;
  CorvaneAnalyze horse_;
};

// Found with memchr, as the pages are long and their openings few by comparison.
size_t CountOpenings(std::string_view page) {
  size_t n = 0;
  for (size_t at = page.find('<'); at != std::string_view::npos; at = page.find('<', at + 1)) ++n;
  return n;
}

// The page's data block (its first script element) with the contents of its string literals
// left out, the quotes kept; nothing when a literal runs into a line end or past the block.
std::optional<std::string> DataBlockOutsideStrings(const std::string& page) {
  constexpr std::string_view kOpen = "<SCRIPT LANGUAGE=\"JavaScript\">";
  size_t start = page.find(kOpen);
  size_t end = page.find("</SCRIPT>", start);
  if (start == std::string::npos || end == std::string::npos) std::abort();
  const char* at = page.data() + start;
  const char* const blockEnd = page.data() + end;
  std::string outside;
  while (at < blockEnd) {
    // A quote is never the second byte of a pair: the text up to the next one is outside.
    const char* quote = static_cast<const char*>(std::memchr(at, '"', blockEnd - at));
    if (quote == nullptr) {
      outside.append(at, blockEnd);
      return outside;
    }
    outside.append(at, quote + 1);
    // Inside the literal, character by character as the decoder reads them, up to the quote
    // that ends it.
    at = quote + 1;
    for (;;) {
      if (at == blockEnd) return std::nullopt;
      auto c = static_cast<unsigned char>(*at);
      if (c == '"') break;
      if (c == '\n' || c == '\r') return std::nullopt;
      if (c == '\\') {
        ++at;  // the escaped character is taken whole below
        if (at == blockEnd) return std::nullopt;
        c = static_cast<unsigned char>(*at);
      }
      at += at + 1 < blockEnd && DecodesAsPair(c, static_cast<unsigned char>(at[1])) ? 2 : 1;
    }
    outside.push_back('"');
    ++at;
  }
  return outside;
}

// `input` with every "<" and every backslash replaced, each by a byte of kStandIns that it
// does not hold, which the reader and the writers treat as they treat the byte replaced but
// which has no meaning in markup or in a script string; nothing when fewer than two stand-ins
// are absent from it. As the stand-ins are absent, names that differed still differ.
std::optional<std::string> Tamed(std::string input) {
  size_t first = kStandIns.find_first_not_of(input);
  if (first == std::string_view::npos) return std::nullopt;
  size_t second = kStandIns.find_first_not_of(input, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  for (char& c : input) {
    if (c == '<') c = kStandIns[first];
    if (c == '\\') c = kStandIns[second];
  }
  return input;
}

void CheckPage(const std::string& ped, const RunOptions& options, bool ownPairs, Page which) {
  CheckRun run(options, which);
  const std::string* first = run.RunHorse(ped, ownPairs);
  if (first == nullptr) return;
  const std::string page = *first;
  const size_t openings = CountOpenings(page);
  std::optional<std::string> outsideStrings;
  if (which == Page::Script && !(outsideStrings = DataBlockOutsideStrings(page))) std::abort();
  const bool backslashMatters = which == Page::Script && ped.find('\\') != std::string::npos;
  if (ped.find('<') == std::string::npos && !backslashMatters) return;
  std::optional<std::string> tame = Tamed(ped);
  if (!tame) return;
  // A backslash replaced may have been the second byte of a pair: then the file may be refused.
  const std::string* tamePage = run.RunHorse(*tame, ownPairs);
  if (tamePage == nullptr) return;
  if (CountOpenings(*tamePage) != openings) std::abort();
  if (which == Page::Script && DataBlockOutsideStrings(*tamePage) != outsideStrings) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > kMaxInput) return 0;
  RunOptions options;
  options.OutPattern = (data[0] & 3) % 3;
  options.UseCSS = (data[0] >> 2) & 1;
  options.NOWRAP = (data[0] >> 3) & 1;
  bool ownPairs = ((data[0] >> 4) & 1) != 0;
  Page page = ((data[0] >> 5) & 1) != 0 ? Page::Script : Page::Static;
  std::string ped(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (kEveryPage || page == Page::Static) CheckPage(ped, options, ownPairs, Page::Static);
  if (kEveryPage || page == Page::Script) CheckPage(ped, options, ownPairs, Page::Script);
  return 0;
}
