// Build tool: writes the translated entries of a .po catalogue as the C++ table of
// embedded_catalogue.h, sorted by source text.
//   embed_catalogue OUTPUT.cpp INPUT.po
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages/po_file.h"

namespace {

std::string CLiteral(const std::string& text) {
  std::string literal = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      literal += escaped;
    } else {
      literal += static_cast<char>(c);
    }
  }
  return literal + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: embed_catalogue OUTPUT.cpp INPUT.po\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::fprintf(stderr, "embed_catalogue: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<PoEntry> entries;
  try {
    entries = ParsePoText(text);
  } catch (const PoSyntaxError& error) {
    std::fprintf(stderr, "%s:%s\n", argv[2], error.what());
    return 1;
  }
  std::erase_if(entries, [](const PoEntry& e) { return e.Fuzzy || e.Translation.empty(); });
  std::sort(entries.begin(), entries.end(),
            [](const PoEntry& a, const PoEntry& b) { return a.Id < b.Id; });
  std::ostringstream out;
  out << "// Written by embed_catalogue from " << argv[2] << "; do not edit.\n"
      << "#include \"app/messages/embedded_catalogue.h\"\n\n"
      << "using namespace std::string_view_literals;\n\n"
      << "const CatalogueEntry kJapaneseCatalogue[] = {\n";
  for (const PoEntry& e : entries) {
    out << "    {" << CLiteral(e.Id) << "sv, " << CLiteral(e.Translation) << "sv},\n";
  }
  if (entries.empty()) out << "    {\"\"sv, \"\"sv},\n";
  out << "};\nconst size_t kJapaneseCatalogueSize = " << entries.size() << ";\n";
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  return file ? 0 : 1;
}
