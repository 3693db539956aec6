// One entry line of a PED file, taken apart.
//
//   position 0      a margin character, never part of the entry
//   1, 4, 7, ...    one space per generation: the generation is the number of these
//                   positions, examined one in three, that hold a space (9 at most)
//   1 + 3g ...      the name, up to the line end or up to the ")" that closes the first
//                   annotation of the form "(" digits " " f|c ")"
//   after the name  optionally a second entry, a ninth-generation ancestor, unless "-"
//
//   "x   Sire (123 f)   Other (7 c)"  ->  generation 1, "Sire (123 f)", second "Other (7 c)"
#pragma once

#include <optional>
#include <string_view>

// The names are views into the piece that was taken apart.
struct PedEntryLine {
  int Generation = 0;
  std::string_view Name;
  std::optional<std::string_view> Second;
};

// `line` is one piece as the line reader gives it; a NUL byte ends it.
PedEntryLine ParsePedEntryLine(std::string_view line);

// Names that stand for an unknown horse: "未登録" and anything beginning with "(0".
bool IsPlaceholderName(std::string_view name);

// Where the annotation that ends `name` begins, as the scan of an entry line recognises it;
// npos when the name ends in none.
size_t AnnotationStart(std::string_view name);
