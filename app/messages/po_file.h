// Reading a gettext catalogue (.po): the entries the program translates with.
//
// The subset read is what the program's own catalogue uses:
//
//   # a comment                          ignored
//   #, qt-format                         flags; "fuzzy" marks an entry as not yet translated
//   msgid "source text "                 the English text, "..." strings joined
//   "continued"                          with the C escapes of a line end, tab, quote, backslash
//   msgstr "訳文"                        the translation, UTF-8
//
// The first entry, with an empty msgid, is the header; it is not an entry of the catalogue.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

struct PoEntry {
  std::string Id;           // the English source text
  std::string Translation;  // empty: not translated
  bool Fuzzy = false;
  int Line = 0;  // of its msgid, for messages about it
};

class PoSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The entries in file order, without the header. Raises PoSyntaxError with the line number.
std::vector<PoEntry> ParsePoText(const std::string& text);
