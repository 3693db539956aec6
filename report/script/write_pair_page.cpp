// Writes a page for the browser check of the script strings' escaping:
//
//   write_pair_page OUT.html
//
// For every lead byte and every ASCII byte that may follow it, the page holds the two bytes
// as text of a P element, whose "data-pair" says whether the escaping takes them as one
// character, and as a script string escaped as the script page escapes names. The browser
// must read each string as the same text as its element.
#include <cstdio>
#include <string>

#include "report/page_rules.h"
#include "report/sjis_pair.h"

namespace {

std::string PairPage() {
  std::string elements;
  std::string strings;
  auto addPair = [&](int lead, int trail) {
    std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
    elements += "<p data-pair=\"";
    elements += DecodesAsPair(lead, trail) ? "1" : "0";
    elements += "\">" + bytes + "</p>\n";
    strings += '"';
    AppendEscapedScriptString(strings, bytes);
    strings += "\",\n";
  };
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead == 0xA0) lead = 0xE0;
    for (int trail = 0x40; trail <= 0x7E; ++trail) addPair(lead, trail);
  }
  return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; CHARSET=x-sjis\">"
         "</head><body>\n" +
         elements + "<script>\nvar pairStrings = [\n" + strings + "\"end\"];\n</script>\n" +
         "</body></html>\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: write_pair_page OUT.html\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  std::string page = PairPage();
  bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
