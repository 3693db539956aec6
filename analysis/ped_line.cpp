// Takes one entry line of a PED file apart (ped_line.h).
#include "analysis/ped_line.h"

#include <algorithm>

#include "analysis/pedigree_position.h"

namespace {

constexpr std::string_view kUnregistered = "\x96\xA2\x93\x6F\x98\x5E";  // 未登録

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// Counts the generation of an entry line and returns it, with `pos` at the name's start.
int CountIndentation(std::string_view line, size_t& pos) {
  int generation = 0;
  pos = 1;
  while (pos < line.size() && line[pos] == ' ') {
    ++generation;
    pos += 3;
  }
  return generation;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of an annotation "(" digits " " f|c ")" whose "(" is at `open`: the index after its
// ")", or, where the text stops matching, the index of the first byte that does not match.
// That byte is used up by the attempt: a "(" there starts no new annotation.
size_t MatchAnnotation(std::string_view text, size_t open, bool& complete) {
  size_t i = open + 1;
  while (i < text.size() && IsDigit(text[i])) ++i;
  complete = false;
  if (i >= text.size() || text[i] != ' ') return i;
  if (++i >= text.size() || (text[i] != 'f' && text[i] != 'c')) return i;
  if (++i >= text.size() || text[i] != ')') return i;
  complete = true;
  return i + 1;
}

// Scans a name from `pos`: to the line end, or through the ")" of the first annotation.
// Leaves `pos` after the last character taken.
std::string_view ScanName(std::string_view line, size_t& pos) {
  if (pos >= line.size()) return {};  // the name would start beyond the line end
  size_t start = pos;
  // CR and LF end the text that can hold the name.
  std::string_view text = line.substr(0, line.find('\n', pos));
  text = text.substr(0, text.find('\r', pos));
  while (true) {
    size_t open = text.find('(', pos);
    if (open == std::string_view::npos) {
      pos = text.size();
      break;
    }
    bool complete;
    size_t end = MatchAnnotation(text, open, complete);
    if (complete || end >= text.size()) {
      pos = std::min(end, text.size());
      break;
    }
    pos = end + 1;  // the byte that broke the match is used up
  }
  return line.substr(start, pos - start);
}

// The second entry after a name that ended before `pos`, or nothing ("-" or no text).
bool ScanSecondEntry(std::string_view line, size_t pos, std::string_view& entry) {
  ++pos;  // the character after the name, or the line end at which the scan stopped
  if (pos >= line.size()) return false;
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size() || line[pos] == '-' || IsControl(line[pos])) return false;
  size_t end = pos;
  while (end < line.size() && !IsControl(line[end])) ++end;
  entry = line.substr(pos, end - pos);
  return true;
}

}  // namespace

bool IsPlaceholderName(std::string_view name) {
  return name.starts_with(kUnregistered) || name.starts_with("(0");
}

PedEntryLine ParsePedEntryLine(std::string_view piece) {
  std::string_view line = piece.substr(0, piece.find('\0'));  // a C string: NUL ends it
  PedEntryLine entry;
  size_t pos;
  entry.Generation = std::min(CountIndentation(line, pos), kLastGeneration);
  entry.Name = ScanName(line, pos);
  std::string_view second;
  if (ScanSecondEntry(line, pos, second)) entry.Second = second;
  return entry;
}

size_t AnnotationStart(std::string_view name) {
  size_t pos = 0;
  while (true) {
    size_t open = name.find('(', pos);
    if (open == std::string_view::npos) return std::string_view::npos;
    bool complete;
    size_t end = MatchAnnotation(name, open, complete);
    if (complete) return end == name.size() ? open : std::string_view::npos;
    if (end >= name.size()) return std::string_view::npos;
    pos = end + 1;  // the byte that broke the match is used up
  }
}
