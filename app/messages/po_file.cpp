/*
 * Reads the catalogue line by line as a small state machine that holds one open entry. A msgid
 * line opens the entry, a msgstr line gives it a translation, and a bare quoted line extends
 * whichever of the two came last. The entry is stored only when a later line or the end of the
 * text closes it. A line that does not fit the state raises PoSyntaxError and no entries are
 * returned.
 */
#include "app/messages/po_file.h"

#include <sstream>
#include <string_view>

namespace {

[[noreturn]] void Refuse(int line, const std::string& what) {
  throw PoSyntaxError("line " + std::to_string(line) + ": " + what);
}

char Unescaped(char c, int line) {
  switch (c) {
    case 'n':
      return '\n';
    case 't':
      return '\t';
    case '"':
    case '\\':
      return c;
    default:
      Refuse(line, std::string("unknown escape \\") + c);
  }
}

// The text of one quoted string that makes up the whole of `rest`.
std::string QuotedText(std::string_view rest, int line) {
  // Blanks may stand before the opening quote, but an unquoted or missing value is refused.
  size_t start = rest.find_first_not_of(" \t");
  if (start == std::string_view::npos || rest[start] != '"') Refuse(line, "a string expected");
  std::string text;
  size_t i = start + 1;
  for (; i < rest.size() && rest[i] != '"'; ++i) {
    if (rest[i] == '\\' && i + 1 < rest.size()) {
      // The index moves past the backslash first, so an escaped quote does not end the string:
      // a\"b in the file gives a"b.
      text += Unescaped(rest[++i], line);
    } else {
      text += rest[i];
    }
  }
  if (i >= rest.size()) Refuse(line, "the string is not closed");
  if (rest.find_first_not_of(" \t\r", i + 1) != std::string_view::npos) {
    Refuse(line, "text after the string");
  }
  return text;
}

class PoReader {
 public:
  std::vector<PoEntry> Read(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) ReadLine(++lineNumber_, line);
    // No line follows the last entry to close it, so it is closed here, which also catches a final
    // msgid without msgstr.
    EndEntry();
    return std::move(entries_);
  }

 private:
  enum class Field { None, Id, Translation };

  void ReadLine(int number, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.find_first_not_of(" \t") == std::string_view::npos) return;
    if (line.starts_with("#,")) {
      EndEntry();
      // The flags come before their msgid, so the mark waits here until that line takes it and
      // clears it.
      flagsFuzzy_ = line.find("fuzzy") != std::string_view::npos;
    } else if (line[0] == '#') {
      if (field_ == Field::Translation) EndEntry();
    } else if (line.starts_with("msgid ")) {
      EndEntry();
      // The number of the msgid line stays with the entry, so EndEntry can name it when the msgstr
      // is missing.
      current_ = {QuotedText(line.substr(6), number), {}, flagsFuzzy_, number};
      flagsFuzzy_ = false;
      field_ = Field::Id;
    } else if (line.starts_with("msgstr ")) {
      if (field_ != Field::Id) Refuse(number, "msgstr without msgid");
      current_.Translation = QuotedText(line.substr(7), number);
      field_ = Field::Translation;
    } else if (line[0] == '"') {
      if (field_ == Field::None) Refuse(number, "a string outside an entry");
      (field_ == Field::Id ? current_.Id : current_.Translation) += QuotedText(line, number);
    } else {
      Refuse(number, "not a line of this catalogue: " + std::string(line));
    }
  }

  void EndEntry() {
    if (field_ == Field::Id) Refuse(current_.Line, "msgid without msgstr");
    // The header has an empty msgid and is dropped here.
    if (field_ == Field::Translation && !current_.Id.empty()) entries_.push_back(current_);
    field_ = Field::None;
  }

  std::vector<PoEntry> entries_;
  PoEntry current_;
  Field field_ = Field::None;
  bool flagsFuzzy_ = false;
  int lineNumber_ = 0;
};

}  // namespace

std::vector<PoEntry> ParsePoText(const std::string& text) { return PoReader().Read(text); }
