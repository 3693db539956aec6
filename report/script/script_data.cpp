// The data block of the script page.
#include "report/script/script_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/pooled_name.h"
#include "report/page_composing.h"
#include "report/page_rules.h"

namespace {

constexpr int kNamesPerLine = 16;
constexpr int kIndexesPerLine = 64;
constexpr int kCrossesPerLine = 20;

void CutBehind(ScriptIndexTable& table, SlotPos p) {
  for (int g = p.Generation + 1; g <= kLastGeneration; ++g) {
    std::fill_n(table[g].begin() + FirstAncestorIndex(p, g), AncestorCount(p, g), kScriptCut);
  }
}

bool WrittenEmpty(int32_t value) { return value == kScriptCut || value >= kScriptReference; }

// Room a list asks for at a time; a list is up to 512 values.
constexpr size_t kListRoom = 1024;

// Only written names count towards the sixteen on a line; the empty strings of cut and
// referring positions are squeezed in wherever they fall. The list is written through a
// cursor kept in registers, as the pedigree table is.
void AppendNameList(std::string& text, const CorvaneAnalyze& a, const ScriptIndexTable& table,
                    int g, ScriptNameTexts& names) {
  PieceAppender out(text);
  out.Append("var Name");
  AppendNumber(out, g);
  out.Append(" = new Array( ");
  PieceAppender::Room room = out.Open(kListRoom);
  int onLine = 0;
  const std::span<const int32_t> values = table[g];
  const std::span<const PedigreeSlot> slots = a.Slots[g];
  for (size_t k = 0; k < values.size(); ++k) {
    if (WrittenEmpty(values[k])) {
      if (!room.Holds(sizeof ",\"\"")) room = out.MoreRoom(room, kListRoom);
      if (k > 0) *room.To++ = ',';
      room.To = PieceAppender::Copy(room.To, "\"\"");
      continue;
    }
    const std::string_view name = names.Of(slots[k].Name);
    const size_t most = name.size() + sizeof ",\r\n\t\"\"";
    if (!room.Holds(most)) room = out.MoreRoom(room, std::max(most, kListRoom));
    if (k > 0) *room.To++ = ',';
    if (onLine == kNamesPerLine) {
      room.To = PieceAppender::Copy(room.To, "\r\n\t");
      onLine = 0;
    }
    *room.To = '"';
    room.To = PieceAppender::Copy(room.To + 1, name);
    *room.To++ = '"';
    ++onLine;
  }
  out.Close(room);
  out.Append(" );\r\n");
}

// Eight values that are all kScriptNothing or all kScriptCut: both are written as 0.
bool EightWrittenAsZero(const int32_t* values) {
  const int32_t first = values[0];
  if (first != kScriptNothing && first != kScriptCut) return false;
  bool same = true;
  for (int i = 1; i < 8; ++i) same &= values[i] == first;
  return same;
}

// A line ends after every 64th value, unless that position is cut, so the joining comma
// opens the next line. The list is up to 512 short pieces, written through a cursor. Behind
// the first value they go in blocks of eight, which end where a line may: most positions
// of the deep generations are unmarked or cut, and a block of them is copied whole.
void AppendIndexList(std::string& text, const ScriptIndexTable& table, int g) {
  PieceAppender out(text);
  out.Append("var Index");
  AppendNumber(out, g);
  out.Append(" = new Array( ");
  constexpr size_t kBlock = 8;
  constexpr size_t kMost = sizeof ",\r\n\t" + kLongestShortNumber;
  constexpr std::string_view kZeros = ",0,0,0,0,0,0,0,0";
  static_assert(kIndexesPerLine % kBlock == 0 && kListRoom >= kBlock * kMost);
  PieceAppender::Room room = out.Open(kListRoom);
  const std::span<const int32_t> values = table[g];
  auto written = [](int32_t value) { return value == kScriptCut ? 0 : value; };
  // Every generation has a first value; the others follow a comma.
  room.To = WriteShortNumber(room.To, written(values[0]));
  for (size_t k = 1; k < values.size();) {
    if (!room.Holds(kBlock * kMost)) room = out.MoreRoom(room, kListRoom);
    const size_t blockEnd = std::min(k + kBlock, values.size());
    if (blockEnd - k == kBlock && EightWrittenAsZero(&values[k])) {
      room.To = PieceAppender::Copy(room.To, kZeros);
      if ((blockEnd - 1) % kIndexesPerLine == 0 && values[k] != kScriptCut) {
        room.To = PieceAppender::Copy(room.To, "\r\n\t");
      }
      k = blockEnd;
      continue;
    }
    for (; k < blockEnd; ++k) {
      const int32_t value = values[k];
      *room.To++ = ',';
      room.To = WriteShortNumber(room.To, written(value));
      if (k % kIndexesPerLine == 0 && value != kScriptCut) {
        room.To = PieceAppender::Copy(room.To, "\r\n\t");
      }
    }
  }
  out.Close(room);
  out.Append(" );\r\n");
}

void AppendJoinedNumbers(std::string& out, const std::vector<int>& numbers,
                         std::string_view separator) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += separator;
    AppendNumber(out, numbers[i]);
  }
}

// A name of a cross array. The page's text has CR LF line ends already; a name's LF (a
// register's names are not read from lines) is written as one.
void AppendCrossName(PieceAppender& out, std::string_view name) {
  if (name.find('\n') == std::string_view::npos) {
    AppendScriptName(out, name);
    return;
  }
  std::string text;
  AppendScriptName(text, name);
  CrLfFrom(text, 0);
  out.Append(text);
}

// The normalised Member names, or the entry's own name when it has none.
// With a notebook, a marked horse's mark stands before its name.
void AppendCrossHorseNames(PieceAppender& out, const CorvaneAnalyze& a, const CrossMembers& members,
                           size_t entry, const AncestorNotebook* notebook) {
  auto appendName = [&out, notebook](std::string_view name) {
    if (notebook != nullptr) {
      if (const NotebookEntry* noted = notebook->Find(name)) {
        AppendEscapedScriptString(out.Text(), noted->Mark);
      }
    }
    AppendCrossName(out, name);
  };
  int place = members.First(entry);
  if (place == CrossMembers::kNone) appendName(a.CrossList[entry].Name);
  for (bool first = true; place != CrossMembers::kNone;
       place = members.Next(place), first = false) {
    if (!first) out.Append(", <WBR>");
    appendName(a.EqualEntries[static_cast<size_t>(place)].Member);
  }
}

// "var MarkNames" and "var Marks": each marked horse of the pedigree once, its name as the
// name arrays hold it and its mark.
void AppendMarkArrays(std::string& out, const CorvaneAnalyze& a, const AncestorNotebook& notebook) {
  std::vector<uint32_t> seen;
  std::string names;
  std::string marks;
  for (int g = 1; g <= kLastGeneration; ++g) {
    for (const PedigreeSlot& s : a.Slots[g]) {
      if (s.Name.empty() || std::find(seen.begin(), seen.end(), s.Name.Id()) != seen.end()) {
        continue;
      }
      seen.push_back(s.Name.Id());
      const NotebookEntry* noted = notebook.Find(s.Name.View());
      if (noted == nullptr) continue;
      if (!names.empty()) {
        names += ',';
        marks += ',';
      }
      names += '"';
      AppendScriptName(names, s.Name.View());
      names += '"';
      marks += '"';
      AppendEscapedScriptString(marks, noted->Mark);
      marks += '"';
    }
  }
  CrLfFrom(names, 0);
  CrLfFrom(marks, 0);
  out += "var MarkNames = new Array(" + names + ");\r\n";
  out += "var Marks = new Array(" + marks + ");\r\n";
}

// The entry's names and numbers are many short pieces: they go through an appender.
void AppendCrossArray(std::string& text, const CorvaneAnalyze& a,
                      const SlotCrossNumbers& crossNumbers, const CrossMembers& members,
                      size_t entry, const AncestorNotebook* notebook) {
  const CrossEntry& e = a.CrossList[entry];
  PieceAppender out(text);
  out.Append("var Cross");
  AppendNumber(out, static_cast<int64_t>(entry + 1));
  out.Append(" = new Array(\"");
  AppendCrossHorseNames(out, a, members, entry, notebook);
  out.Append("\",");
  for (int quarter = 0; quarter < 4; ++quarter) {
    out.Append('"');
    bool first = true;
    ForEachInQuarter(e, quarter, [&](int generation) {
      char* to = out.RoomFor(sizeof '*' + kLongestShortNumber);
      if (!first) *to++ = '*';
      first = false;
      out.WrittenUpTo(WriteShortNumber(to, generation));
    });
    out.Append("\",");
  }
  AppendNumber(out, static_cast<int64_t>(e.Positions.size()));
  char* to = out.RoomFor(sizeof ",\"\",\"" + kLongestBloodQuantity);
  to = PieceAppender::Copy(to, ",\"");
  to = WriteBloodQuantity(to, e);
  out.WrittenUpTo(PieceAppender::Copy(to, "\",\""));
  bool first = true;
  InnerCrossNumberSet(crossNumbers, a, TopOccurrence(e, false)).ForEach([&](int n) {
    char* at = out.RoomFor(sizeof ", " + kLongestShortNumber);
    if (!first) at = PieceAppender::Copy(at, ", ");
    first = false;
    out.WrittenUpTo(WriteShortNumber(at, n));
  });
  out.Append("\");\r\n");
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

void AppendCrossesArray(std::string& out, size_t count) {
  out += "var Crosses = new Array(";
  for (size_t n = 1; n <= count; ++n) {
    if (n > 1 && (n - 1) % kCrossesPerLine == 0) out += "\r\n\t";
    if (n > 1) out += ',';
    out += "Cross";
    AppendNumber(out, static_cast<int64_t>(n));
  }
  out += ");\r\n";
}

void AppendBadPosArray(std::string& out, const CorvaneAnalyze& a) {
  std::array<int, 32> bad = ComputeBadPos(a);
  out += "var BadPos = new Array(";
  AppendJoinedNumbers(out, std::vector<int>(bad.begin(), bad.end()), ",");
  out += ");\r\n";
}

// A layout outside 0 to 2 would leave the renderer without a table; the static page draws
// layout 0 then, and so does this one.
int DrawnPattern(const RunOptions& options) {
  return options.OutPattern >= 0 && options.OutPattern <= 2 ? options.OutPattern : 0;
}

}  // namespace

// One walk over the positions in order. A name's first marked occurrence is remembered; a
// later position with the same name refers to it, and the positions behind that one are cut
// before the walk comes to them (they lie deeper), so a cut position is neither written nor
// taken as a first occurrence. Later means the same generation with a higher index, or any
// deeper one, which is the order of the walk.
ScriptIndexTable BuildScriptIndexTable(const CorvaneAnalyze& a,
                                       const SlotCrossNumbers& crossNumbers,
                                       PooledNameMap<int32_t>& firstAt) {
  ScriptIndexTable table{};
  // By name: the reference value of its first marked occurrence.
  firstAt.Clear();
  // The walk goes by FlatIndex, which is the order of generation and index; a generation's
  // bounds are kept outside its loop. The horse itself is never marked and never takes part.
  int32_t* values = table.Flat();
  const PedigreeSlot* slots = &a.Slots[SlotPos{0, 0}];
  const int32_t* marks = a.Slots.FlatMarks();
  for (int g = 1; g <= kLastGeneration; ++g) {
    const int first = PositionsIn(g) - 1;
    const int end = first + PositionsIn(g);
    for (int i = first; i < end; ++i) {
      if (values[i] != kScriptNothing) continue;
      const PooledName& name = slots[i].Name;
      const int32_t mark = marks[i];
      // Unknown ancestors are never matched, so the page keeps what stands behind each.
      if (!name.empty()) {
        if (const int32_t* firstValue = firstAt.Find(name)) {
          values[i] = *firstValue;
          CutBehind(table, {g, i - first});
          continue;
        }
        if (mark != MarkNone) firstAt.Set(name, g * kScriptReference + (i - first));
      }
      if (mark == MarkCross) {
        values[i] = crossNumbers[static_cast<size_t>(i)];
      } else if (mark == MarkRepeat) {
        values[i] = kScriptRepeat;
      }
    }
  }
  return table;
}

void AppendScriptDataVariables(std::string& out, const CorvaneAnalyze& a, const RunOptions& options,
                               PageCaches& caches, const AncestorNotebook* notebook) {
  AppendScriptDataVariables(out, a, options, caches, CrossMembers(a), notebook);
}

void AppendScriptDataVariables(std::string& out, const CorvaneAnalyze& a, const RunOptions& options,
                               PageCaches& caches, const CrossMembers& members,
                               const AncestorNotebook* notebook) {
  const SlotCrossNumbers crossNumbers = CrossNumbersOfSlots(a, caches.CrossNumberOf);
  const ScriptIndexTable table = BuildScriptIndexTable(a, crossNumbers, caches.FirstMarkedAt);
  for (int g = 0; g <= kLastGeneration; ++g) {
    AppendNameList(out, a, table, g, caches.ScriptNames);
    AppendIndexList(out, table, g);
  }
  out +=
      "var Names = new Array( Name0, Name1, Name2, Name3, Name4, Name5, Name6, Name7, Name8, "
      "Name9 );\r\n"
      "var Indexs = new Array( Index0, Index1, Index2, Index3, Index4, Index5, Index6, Index7, "
      "Index8, Index9 );\r\n";
  AppendBadPosArray(out, a);
  const size_t crosses = ScriptCrossCount(a);
  for (size_t i = 0; i < crosses; ++i) {
    AppendCrossArray(out, a, crossNumbers, members, i, notebook);
  }
  AppendCrossesArray(out, crosses);
  out += "var crosscount = ";
  AppendNumber(out, static_cast<int64_t>(crosses));
  out += ";\r\n";
  out += options.NOWRAP ? "var nowrap = 1;\r\n" : "var nowrap = 0;\r\n";
  out += "var pattern = ";
  AppendNumber(out, DrawnPattern(options));
  out += ";\r\n";
  out += "var crosscolor = \"#7FFF7F\";\r\n";
  if (notebook != nullptr) AppendMarkArrays(out, a, *notebook);
}
