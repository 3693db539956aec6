// The data block of the script page.
#include "report/script/script_data.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "report/report_parts.h"

namespace {

constexpr int kNamesPerLine = 16;
constexpr int kIndexesPerLine = 64;
constexpr int kCrossesPerLine = 20;

void CutBehind(ScriptIndexTable& table, SlotPos p) {
  for (int g = p.Generation + 1; g <= kLastGeneration; ++g) {
    std::fill_n(table[g].begin() + FirstAncestorIndex(p, g), AncestorCount(p, g), kScriptCut);
  }
}

// Every later position still at 0 that holds the same name refers to `first`, and what lies
// behind it is cut. Later means the same generation with a higher index, or any deeper one.
void ReferLaterOccurrences(const CorvaneAnalyze& a, ScriptIndexTable& table, SlotPos first) {
  const std::string& name = a.Slots[first].Name;
  const int32_t reference = first.Generation * kScriptReference + first.Index;
  for (int g = first.Generation; g <= kLastGeneration; ++g) {
    for (int k = g == first.Generation ? first.Index + 1 : 0; k < PositionsIn(g); ++k) {
      if (table[g][k] != kScriptNothing || a.Slots[g][k].Name != name) continue;
      table[g][k] = reference;
      CutBehind(table, {g, k});
    }
  }
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string ScriptName(const PedigreeSlot& s) {
  return EscapeScriptString(CorvaneAnalyze::NormalizeHorseName(s.Name));
}

bool WrittenEmpty(int32_t value) { return value == kScriptCut || value >= kScriptReference; }

// Only written names count towards the sixteen on a line; the empty strings of cut and
// referring positions are squeezed in wherever they fall.
std::string NameList(const CorvaneAnalyze& a, const ScriptIndexTable& table, int g) {
  std::string out = "var Name" + std::to_string(g) + " = new Array( ";
  int onLine = 0;
  for (int k = 0; k < PositionsIn(g); ++k) {
    if (k > 0) out += ',';
    if (WrittenEmpty(table[g][k])) {
      out += "\"\"";
      continue;
    }
    if (onLine == kNamesPerLine) {
      out += "\n\t";
      onLine = 0;
    }
    out += Quoted(ScriptName(a.Slots[g][k]));
    ++onLine;
  }
  return out + " );\n";
}

// A line ends after every 64th value, unless that position is cut, so the joining comma
// opens the next line.
std::string IndexList(const ScriptIndexTable& table, int g) {
  std::string out = "var Index" + std::to_string(g) + " = new Array( ";
  for (int k = 0; k < PositionsIn(g); ++k) {
    int32_t value = table[g][k];
    if (k > 0) out += ',';
    out += std::to_string(value == kScriptCut ? 0 : value);
    if (k >= kIndexesPerLine && k % kIndexesPerLine == 0 && value != kScriptCut) out += "\n\t";
  }
  return out + " );\n";
}

template <typename T, typename Format>
std::string Joined(const std::vector<T>& items, std::string_view separator, Format format) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += format(items[i]);
  }
  return out;
}

std::string Decimal(int n) { return std::to_string(n); }

std::string CrossArray(const CorvaneAnalyze& a, const CrossEntry& e, size_t number) {
  std::string out = "var Cross" + std::to_string(number) + " = new Array(";
  out += Quoted(Joined(CrossHorseNames(a, e), ", <WBR>",
                       [](const std::string& name) { return EscapeScriptString(name); })) +
         ",";
  for (const std::vector<int>& quarter : QuarterGenerations(e)) {
    out += Quoted(Joined(quarter, "*", Decimal)) + ",";
  }
  out += std::to_string(e.Positions.size()) + ",";
  out += Quoted(BloodQuantity(e)) + ",";
  out += Quoted(Joined(InnerCrossNumbers(a, TopOccurrence(e, false)), ", ", Decimal)) + ");\n";
  return out;
}

// The script page lists the crosses only: the list up to its first repeat-only entry.
size_t ScriptCrossCount(const CorvaneAnalyze& a) {
  size_t n = 0;
  while (n < a.CrossList.size() && n < CorvaneAnalyze::kMaxCrossEntries &&
         !a.CrossList[n].Name.empty() && a.CrossList[n].Flags != kFlagShifted) {
    ++n;
  }
  return n;
}

std::string CrossesArray(size_t count) {
  std::string out = "var Crosses = new Array(";
  for (size_t n = 1; n <= count; ++n) {
    if (n > 1 && (n - 1) % kCrossesPerLine == 0) out += "\n\t";
    if (n > 1) out += ',';
    out += "Cross" + std::to_string(n);
  }
  return out + ");\n";
}

std::string BadPosArray(const CorvaneAnalyze& a) {
  std::array<int, 32> bad = ComputeBadPos(a);
  return "var BadPos = new Array(" +
         Joined(std::vector<int>(bad.begin(), bad.end()), ",", Decimal) + ");\n";
}

// A layout outside 0 to 2 would leave the renderer without a table; the static page draws
// layout 0 then, and so does this one.
int DrawnPattern(const RunOptions& options) {
  return options.OutPattern >= 0 && options.OutPattern <= 2 ? options.OutPattern : 0;
}

}  // namespace

ScriptIndexTable BuildScriptIndexTable(const CorvaneAnalyze& a) {
  ScriptIndexTable table{};
  // The horse itself is never marked and never takes part.
  for (int g = 1; g <= kLastGeneration; ++g) {
    for (int k = 0; k < PositionsIn(g); ++k) {
      const PedigreeSlot& slot = a.Slots[g][k];
      if (table[g][k] != kScriptNothing || slot.Mark == MarkNone) continue;
      // Unknown ancestors are never matched, so the page keeps what stands behind each.
      if (!slot.Name.empty()) ReferLaterOccurrences(a, table, {g, k});
      if (slot.Mark == MarkCross) table[g][k] = CrossNumberOf(a, slot.EqualKey);
      if (slot.Mark == MarkRepeat) table[g][k] = kScriptRepeat;
    }
  }
  return table;
}

std::string ScriptDataVariables(const CorvaneAnalyze& a) {
  const ScriptIndexTable table = BuildScriptIndexTable(a);
  std::string out;
  for (int g = 0; g <= kLastGeneration; ++g) {
    out += NameList(a, table, g);
    out += IndexList(table, g);
  }
  out +=
      "var Names = new Array( Name0, Name1, Name2, Name3, Name4, Name5, Name6, Name7, Name8, "
      "Name9 );\n"
      "var Indexs = new Array( Index0, Index1, Index2, Index3, Index4, Index5, Index6, Index7, "
      "Index8, Index9 );\n";
  out += BadPosArray(a);
  const size_t crosses = ScriptCrossCount(a);
  for (size_t i = 0; i < crosses; ++i) out += CrossArray(a, a.CrossList[i], i + 1);
  out += CrossesArray(crosses);
  out += "var crosscount = " + std::to_string(crosses) + ";\n";
  const RunOptions& options = ReportOptions(a);
  out += std::string("var nowrap = ") + (options.NOWRAP ? "1" : "0") + ";\n";
  out += "var pattern = " + std::to_string(DrawnPattern(options)) + ";\n";
  out += "var crosscolor = \"#7FFF7F\";\n";
  return out;
}
