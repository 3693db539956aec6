// The cross list (クロス馬一覧) of the static page.
#include <algorithm>

#include "platform/codepage.h"
#include "report/page_rules.h"
#include "report/static_page.h"

namespace {

// Compared with the whole of Flags, not masked: an entry that also has kFlagCross stays a numbered
// cross.
constexpr int32_t kRepeatOnly = kFlagShifted;  // a repeated horse that forms no cross

// One shifted entry among the listed ones widens the table for every row, so the header and all
// rows have to be given this same result.
bool HasShiftColumn(const CorvaneAnalyze& a) {
  size_t listed = ListedCrossCount(a);
  return std::any_of(a.CrossList.begin(), a.CrossList.begin() + static_cast<ptrdiff_t>(listed),
                     [](const CrossEntry& e) { return (e.Flags & kFlagShifted) != 0; });
}

// The entry's horse names (CrossMembers), two to a line.
void AppendHorseNames(std::string& out, const CorvaneAnalyze& a, const CrossMembers& members,
                      size_t entry) {
  int m = members.First(entry);
  if (m == CrossMembers::kNone) {
    AppendHtmlName(out, a.CrossList[entry].Name, LineEnds::CrLf);
    return;
  }
  for (size_t i = 0; m != CrossMembers::kNone; m = members.Next(m), ++i) {
    if (i > 0) out += i % 2 == 1 ? "," : ",<BR>";
    AppendHtmlName(out, a.EqualEntries[static_cast<size_t>(m)].Member, LineEnds::CrLf);
  }
}

// The generations listed under one quarter, ten to a line.
void AppendQuarter(std::string& out, const CrossEntry& e, int quarter) {
  // Counts written generations only, so positions skipped for another quarter do not move the
  // breaks; the eleventh follows "*<BR>".
  size_t i = 0;
  for (SlotPos p : e.Positions) {
    if (ListedQuarter(p) != quarter) continue;
    if (i > 0) out += i % 10 == 0 ? "*<BR>" : "*";
    AppendNumber(out, p.Generation);
    ++i;
  }
}

// The generations of the further occurrences, sire side "X" dam side: "3X7".
void AppendShift(std::string& out, const CrossEntry& e) {
  // Without this return the cell would hold a lone "X": the letter is written even when one side
  // is empty, as in "9X".
  if (e.OtherPositions.empty()) return;
  auto appendSide = [&out, &e](bool sireSide) {
    bool first = true;
    for (SlotPos p : e.OtherPositions) {
      if (OnSireSide(p) != sireSide) continue;
      if (!first) out += '*';
      AppendNumber(out, p.Generation);
      first = false;
    }
  };
  appendSide(true);
  out += 'X';
  appendSide(false);
}

// A new line once a line holds 20 digits or more.
void AppendInnerCrosses(std::string& out, const InnerCrossSet& numbers) {
  // Digits alone count, not separators, and the test comes before a number is written. Counting
  // from 1, the line has 19 digits after 14 and 21 after 15, so 16 opens the next.
  size_t digits = 0;
  bool first = true;
  numbers.ForEach([&](int n) {
    if (!first) out += ", ";
    first = false;
    if (digits >= 20) {
      out += "<BR>";
      digits = 0;
    }
    size_t before = out.size();
    AppendNumber(out, n);
    digits += out.size() - before;
  });
}

void AppendCrossRow(std::string& out, const CorvaneAnalyze& a, const SlotCrossNumbers& crossNumbers,
                    const CrossMembers& members, size_t i, bool shiftColumn) {
  const CrossEntry& e = a.CrossList[i];
  bool repeatOnly = e.Flags == kRepeatOnly;
  if (repeatOnly) {
    // The empty row parts the crosses from the repeats; a list that starts with a repeat gets
    // none.
    if (i > 0 && (a.CrossList[i - 1].Flags & kFlagCross) != 0) out += "<TR></TR>";
    out += "<TR><TD bgcolor=\"DFDFDF\"></TD>";
  } else {
    out += "<TR><TD align=right>";
    AppendNumber(out, static_cast<int64_t>(i + 1));
    out += "</TD>";
  }
  out += "<TD>";
  AppendHorseNames(out, a, members, i);
  out += "</TD><TD></TD><TD>";
  for (int quarter = 0; quarter < 4; ++quarter) {
    if (quarter > 0) out += "</TD><TD>";
    AppendQuarter(out, e, quarter);
  }
  // Both branches close their last cell and write the same number of cells, which keeps the
  // columns under their headings.
  if (shiftColumn && repeatOnly) {
    out += "</TD><TD></TD><TD></TD><TD></TD>";
  } else {
    out += "</TD><TD></TD><TD ALIGN=RIGHT>";
    AppendNumber(out, static_cast<int64_t>(e.Positions.size()));
    out += "</TD><TD ALIGN=RIGHT>";
    AppendBloodQuantity(out, e);
    out += "</TD>";
  }
  if (shiftColumn) {
    out += "<TD></TD><TD>";
    AppendShift(out, e);
    out += "</TD><TD></TD><TD>";
  } else {
    out += "<TD></TD><TD>";
  }
  // A repeat-only entry may have no Positions, so its top occurrence is sought in OtherPositions
  // too; a cross uses its Positions alone, even where a further occurrence is nearer.
  AppendInnerCrosses(out, InnerCrossNumberSet(crossNumbers, a, TopOccurrence(e, repeatOnly)));
  out += "</TD></TR>\r\n";
}

}  // namespace

void AppendStaticCrossList(std::string& out, const CorvaneAnalyze& a,
                           const SlotCrossNumbers& crossNumbers) {
  bool shiftColumn = HasShiftColumn(a);
  out += SJIS(
      "<BR><HR>\r\n<H2>クロス馬一覧</H2>\r\n<TABLE BORDER=1 CELLSPACING=1>\r\n"
      "<TR><TD></TD><TH>馬名</TH><TH></TH><TH>父父</TH><TH>父母</TH><TH>母父</TH><TH>母母</TH>"
      "<TH></TH><TH>個数</TH><TH>血量</TH><TH></TH>");
  if (shiftColumn) out += SJIS("<TH>世代<br>ずれ</TH><TH></TH>");
  out += SJIS("<TH>内在クロス馬番号</TH></TR><TR></TR>\r\n");
  size_t listed = ListedCrossCount(a);
  // The chains of members are built once for the table, instead of searching EqualEntries anew for
  // each row.
  const CrossMembers members(a);
  for (size_t i = 0; i < listed; ++i) {
    AppendCrossRow(out, a, crossNumbers, members, i, shiftColumn);
  }
  out += "</TABLE>";
}
