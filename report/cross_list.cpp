// The cross list (クロス馬一覧) of the static page.
#include <algorithm>

#include "platform/codepage.h"
#include "report/notebook_marks.h"
#include "report/page_composing.h"
#include "report/page_rules.h"
#include "report/static_page.h"

namespace {

// Appends the cross list to the page as one HTML table: a header, then a row for each entry
// counted by ListedCrossCount. Whether the table has a shift column is settled once, before the
// header, and handed to each row so that header and cells stay in step. A row draws its names from
// the member chains and its inner cross numbers from the slot numbers, so both must come from the
// same analysis as the list.
constexpr int32_t kRepeatOnly = kFlagShifted;  // a repeated horse that forms no cross

// One listed entry with kFlagShifted is enough to give every row the column; entries behind the
// end of the listed part have no say.
bool HasShiftColumn(const CorvaneAnalyze& a) {
  size_t listed = ListedCrossCount(a);
  return std::any_of(a.CrossList.begin(), a.CrossList.begin() + static_cast<ptrdiff_t>(listed),
                     [](const CrossEntry& e) { return (e.Flags & kFlagShifted) != 0; });
}

// The entry's horse names (CrossMembers), two to a line.
void AppendHorseNames(PieceAppender& pieces, const CorvaneAnalyze& a, const CrossMembers& members,
                      size_t entry, const AncestorNotebook* notebook) {
  PieceAppender& out = pieces;
  auto appendName = [&out, notebook](std::string_view name) {
    if (notebook != nullptr) out.Append(HtmlMarkOf(notebook, name));
    AppendHtmlName(out, name, LineEnds::CrLf);
  };
  int m = members.First(entry);
  // An entry with no member chain is shown under its own name.
  if (m == CrossMembers::kNone) {
    appendName(a.CrossList[entry].Name);
    return;
  }
  for (size_t i = 0; m != CrossMembers::kNone; m = members.Next(m), ++i) {
    // The separator precedes name i, so four names give "A,B,<BR>C,D".
    if (i > 0) out.Append(i % 2 == 1 ? "," : ",<BR>");
    appendName(a.EqualEntries[static_cast<size_t>(m)].Member);
  }
}

// The generations listed under one quarter, ten to a line.
void AppendQuarter(PieceAppender& out, const CrossEntry& e, int quarter) {
  size_t i = 0;
  ForEachInQuarter(e, quarter, [&](int generation) {
    // Room for the longest piece is taken before writing through the bare pointer; WrittenUpTo
    // then tells how much of it was used.
    char* to = out.RoomFor(sizeof "*<BR>" + kLongestShortNumber);
    if (i > 0) *to++ = '*';
    if (i > 0 && i % 10 == 0) to = PieceAppender::Copy(to, "<BR>");
    out.WrittenUpTo(WriteShortNumber(to, generation));
    ++i;
  });
}

// The generations of the further occurrences, sire side "X" dam side: "3X7".
void AppendShift(PieceAppender& out, const CrossEntry& e) {
  // Without this an entry with no further occurrences would show a bare "X". Occurrences on one
  // side only do keep it: "3X".
  if (e.OtherPositions.empty()) return;
  auto appendSide = [&out, &e](bool sireSide) {
    bool first = true;
    for (SlotPos p : e.OtherPositions) {
      if (OnSireSide(p) != sireSide) continue;
      if (!first) out.Append('*');
      AppendNumber(out, p.Generation);
      first = false;
    }
  };
  appendSide(true);
  out.Append('X');
  appendSide(false);
}

// A new line once a line holds 20 digits or more.
void AppendInnerCrosses(PieceAppender& out, const InnerCrossSet& numbers) {
  size_t digits = 0;
  bool first = true;
  numbers.ForEach([&](int n) {
    char* to = out.RoomFor(sizeof ", <BR>" + kLongestShortNumber);
    if (!first) to = PieceAppender::Copy(to, ", ");
    first = false;
    // Only digits count, not commas, and the test comes before the number is written: of 1, 2, 3
    // and so on, 15 brings the line from 19 to 21 digits, and 16 opens the next.
    if (digits >= 20) {
      to = PieceAppender::Copy(to, "<BR>");
      digits = 0;
    }
    char* const number = to;
    to = WriteShortNumber(to, n);
    digits += static_cast<size_t>(to - number);
    out.WrittenUpTo(to);
  });
}

void AppendCrossRow(PieceAppender& out, const CorvaneAnalyze& a,
                    const SlotCrossNumbers& crossNumbers, const CrossMembers& members, size_t i,
                    bool shiftColumn, const AncestorNotebook* notebook) {
  const CrossEntry& e = a.CrossList[i];
  // The whole flag word is compared: a shifted entry that also has kFlagCross gets a numbered row.
  bool repeatOnly = e.Flags == kRepeatOnly;
  if (repeatOnly) {
    // An empty row parts the repeats from the crosses before them.
    if (i > 0 && (a.CrossList[i - 1].Flags & kFlagCross) != 0) out.Append("<TR></TR>");
    out.Append("<TR><TD bgcolor=\"DFDFDF\"></TD><TD>");
  } else {
    out.Append("<TR><TD align=right>");
    // The place in the list plus one, the same number by which the inner cross column refers to an
    // entry.
    AppendNumber(out, static_cast<int64_t>(i + 1));
    out.Append("</TD><TD>");
  }
  AppendHorseNames(out, a, members, i, notebook);
  out.Append("</TD><TD></TD><TD>");
  for (int quarter = 0; quarter < 4; ++quarter) {
    if (quarter > 0) out.Append("</TD><TD>");
    AppendQuarter(out, e, quarter);
  }
  // Both branches fill three cells, so the columns after them stay aligned.
  if (shiftColumn && repeatOnly) {
    out.Append("</TD><TD></TD><TD></TD><TD></TD>");
  } else {
    out.Append("</TD><TD></TD><TD ALIGN=RIGHT>");
    AppendNumber(out, static_cast<int64_t>(e.Positions.size()));
    out.Append("</TD><TD ALIGN=RIGHT>");
    out.WrittenUpTo(WriteBloodQuantity(out.RoomFor(kLongestBloodQuantity), e));
    out.Append("</TD>");
  }
  if (shiftColumn) {
    out.Append("<TD></TD><TD>");
    AppendShift(out, e);
    out.Append("</TD><TD></TD><TD>");
  } else {
    out.Append("<TD></TD><TD>");
  }
  // Inner crosses are sought behind the occurrence nearest the root; a repeat-only entry may have
  // it among OtherPositions, which are otherwise left out.
  AppendInnerCrosses(out, InnerCrossNumberSet(crossNumbers, a, TopOccurrence(e, repeatOnly)));
  out.Append("</TD></TR>\r\n");
}

}  // namespace

// For callers that have no CrossMembers at hand; the one made here lasts until the call returns.
void AppendStaticCrossList(std::string& out, const CorvaneAnalyze& a,
                           const SlotCrossNumbers& crossNumbers, const AncestorNotebook* notebook) {
  AppendStaticCrossList(out, a, crossNumbers, CrossMembers(a), notebook);
}

void AppendStaticCrossList(std::string& out, const CorvaneAnalyze& a,
                           const SlotCrossNumbers& crossNumbers, const CrossMembers& members,
                           const AncestorNotebook* notebook) {
  bool shiftColumn = HasShiftColumn(a);
  PieceAppender pieces(out);
  pieces.Append(
      SJIS("<BR><HR>\r\n<H2>クロス馬一覧</H2>\r\n<TABLE BORDER=1 CELLSPACING=1>\r\n"
           "<TR><TD></TD><TH>馬名</TH><TH></TH><TH>父父</TH><TH>父母</TH><TH>母父</TH><TH>母母</TH>"
           "<TH></TH><TH>個数</TH><TH>血量</TH><TH></TH>"));
  if (shiftColumn) pieces.Append(SJIS("<TH>世代<br>ずれ</TH><TH></TH>"));
  pieces.Append(SJIS("<TH>内在クロス馬番号</TH></TR><TR></TR>\r\n"));
  size_t listed = ListedCrossCount(a);
  for (size_t i = 0; i < listed; ++i) {
    AppendCrossRow(pieces, a, crossNumbers, members, i, shiftColumn, notebook);
  }
  pieces.Append("</TABLE>");
}
