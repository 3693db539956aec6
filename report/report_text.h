// How the writers build a page: every piece is appended to one growing string, and values
// looked up for many cells are computed once per page. The functions of report_parts.h that
// return strings are thin wrappers over these.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/report_parts.h"

// Appends the decimal digits of `n`.
inline void AppendNumber(std::string& out, int64_t n) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, end);
}

// EscapeHtml and EscapeScriptString, appended to `out`.
void AppendEscapedHtml(std::string& out, std::string_view sjis);
void AppendEscapedScriptString(std::string& out, std::string_view sjis);
// The normalised name, escaped for HTML or for a script string.
void AppendHtmlName(std::string& out, std::string_view name);
void AppendScriptName(std::string& out, std::string_view name);

// CrossNumberOf(a, Slots[p].EqualKey) for every position p that is marked MarkCross or
// MarkRepeat, by FlatIndex; 0 for the others, whose number no page shows. A page asks for the
// numbers of its cells many times over; computed once, each costs one hash lookup.
using SlotCrossNumbers = std::array<int16_t, kSlotCount>;
SlotCrossNumbers CrossNumbersOfSlots(const CorvaneAnalyze& a);

inline int CrossNumberAt(const SlotCrossNumbers& numbers, int g, int k) {
  return numbers[FlatIndex({g, k})];
}

// InnerCrossNumbers with the numbers at hand.
std::vector<int> InnerCrossNumbers(const SlotCrossNumbers& numbers, const CorvaneAnalyze& a,
                                   std::optional<SlotPos> top);

// BloodQuantity, appended.
void AppendBloodQuantity(std::string& out, const CrossEntry& e);

// The HTML of FormatPedigreeCell(g, k), appended.
void AppendPedigreeCell(std::string& out, const CorvaneAnalyze& a, const SlotCrossNumbers& numbers,
                        int g, int k);

// AnalysisTable, appended.
void AppendAnalysisTable(std::string& out, const CorvaneAnalyze& a, int weak, int defect,
                         PageKind page);
