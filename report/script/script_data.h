// The data block of the script page: the pedigree as name and index arrays, the marked
// fifth-generation positions, the listed crosses and the drawing options, as the renderer
// of the ScriptBody template reads them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "analysis/corvane_analyze.h"
#include "report/page_composing.h"

// Index values of the page. A horse the cross analysis marked is written once, at its first
// marked occurrence: a later position with the same name refers to it and the positions
// behind that one are cut, because the page copies the first occurrence's ancestry back.
constexpr int32_t kScriptNothing = 0;      // nothing to mark; 1 and up: the CrossNumber
constexpr int32_t kScriptRepeat = -1;      // a repeated horse outside any cross
constexpr int32_t kScriptCut = -2;         // behind a reference; written as "" and 0
constexpr int32_t kScriptReference = 512;  // g * 512 + k refers to position (g, k)

// The index values by generation and position, table[g][k], kept in one array in FlatIndex
// order: the pedigree's 1,023 positions, not ten rows of the longest generation.
class ScriptIndexTable {
 public:
  std::span<int32_t> operator[](int g) {
    return {values_.data() + PositionsIn(g) - 1, static_cast<size_t>(PositionsIn(g))};
  }
  std::span<const int32_t> operator[](int g) const {
    return {values_.data() + PositionsIn(g) - 1, static_cast<size_t>(PositionsIn(g))};
  }

  // The values by FlatIndex.
  int32_t* Flat() { return values_.data(); }

  bool operator==(const ScriptIndexTable&) const = default;

 private:
  std::array<int32_t, kSlotCount> values_{};
};

// The working table of index values after the duplicate-cutting walk. `firstAt` is the
// caller's scratch map, reused page after page.
ScriptIndexTable BuildScriptIndexTable(const CorvaneAnalyze& a,
                                       const SlotCrossNumbers& crossNumbers,
                                       PooledNameMap<int32_t>& firstAt);

// The script variables from "var Name0" to "var crosscolor"; with a notebook, the cross
// arrays' names carry the marks, and "var MarkNames" and "var Marks" follow. They are
// written with the CR LF line ends of the page's file: they are most of the page.
void AppendScriptDataVariables(std::string& out, const CorvaneAnalyze& a, const RunOptions& options,
                               PageCaches& caches, const AncestorNotebook* notebook = nullptr);
// The same with the page's CrossMembers, which its figures section shares.
void AppendScriptDataVariables(std::string& out, const CorvaneAnalyze& a, const RunOptions& options,
                               PageCaches& caches, const CrossMembers& members,
                               const AncestorNotebook* notebook);
