#include <gtest/gtest.h>

#include "report/page_composing.h"
#include "report/page_rules.h"
#include "report/report_test_support.h"

namespace {

// The rows below are filled by position, so a new field belongs at the end or every row has to
// change. g and k name the one slot that gets `name` and `mark`.
struct CellCase {
  int layout;
  bool css;
  bool nowrap;
  int g, k;
  std::string name;
  int32_t mark;
  int32_t entryFlags;  // 0: no entry for the horse; otherwise it is entry 2 of the list
  std::string cell;
};

// Shift-JIS pieces: the bold bracket of a repeated horse, the full-width space and minus.
const std::string kBracket = "<B> \x81\x6A</B>\x81\x40";
// Stands between a name and its cross number, and stays when no number follows.
const std::string kSpace = "\x81\x40";
const std::string kMinus = "\x81\x7C";
// The colours are expected just where css is false; with it a class such as C or CbS takes their
// place.
const std::string kGreen = " BGCOLOR=\"#7FFF7F\"";
const std::string kGrey = " BGCOLOR=\"#DFDFDF\"";

// For example, layout 2 at generation 4 has height 2 and column span 3: below 4 rows it takes the
// small font, and the span of 3 adds the empty cell after it. For a repeated horse entryFlags 3
// shows [2'], while 2 leaves the number out.
const CellCase kCases[] = {
    // Spans per layout; the annotation on a second line, the space before it with it.
    {0, false, false, 1, 0, "Sire (123 f)", MarkNone, 0, "<TD ROWSPAN=64>Sire<BR> (123 f)</TD>"},
    {1, false, false, 1, 0, "Sire (123 f)", MarkNone, 0,
     "<TD COLSPAN=3 ROWSPAN=20>Sire<BR> (123 f)</TD><TD ROWSPAN=20></TD>"},
    {2, false, false, 4, 0, "A", MarkNone, 0,
     "<TD COLSPAN=3 ROWSPAN=2><font size=-2>A<BR></font></TD><TD ROWSPAN=2></TD>"},
    {2, true, false, 4, 0, "A", MarkNone, 0,
     "<TD COLSPAN=3 ROWSPAN=2 CLASS=S>A<BR></TD><TD ROWSPAN=2></TD>"},
    {1, false, false, 4, 3, "A", MarkNone, 0, "<TD COLSPAN=2 ROWSPAN=4>A<BR></TD>"},
    {1, true, false, 6, 3, "A", MarkNone, 0, "<TD ROWSPAN=2 CLASS=S>A<BR></TD>"},
    // Crosses: colour or class, italic, the number.
    {0, false, false, 3, 1, "A", MarkCross, 1,
     "<TD ROWSPAN=16" + kGreen + "><I>A" + kSpace + "[2]<BR></I></TD>"},
    {0, true, false, 3, 1, "A", MarkCross, 1, "<TD ROWSPAN=16 CLASS=C>A" + kSpace + "[2]<BR></TD>"},
    {0, true, false, 6, 1, "A", MarkCross, 1, "<TD ROWSPAN=2 CLASS=CS>A" + kSpace + "[2]<BR></TD>"},
    {0, false, false, 3, 1, "A", MarkCross, 0,
     "<TD ROWSPAN=16" + kGreen + "><I>A" + kSpace + "<BR></I></TD>"},
    // Repeated horses: the bracket, and a number only when the horse is also a cross.
    {0, false, false, 7, 5, "B", MarkRepeat, 3,
     "<TD" + kGrey + "><font size=-2><I>" + kBracket + "B" + kSpace + "[2']</I></font></TD>"},
    {0, false, false, 7, 5, "B", MarkRepeat, 2,
     "<TD" + kGrey + "><font size=-2><I>" + kBracket + "B" + kSpace + "</I></font></TD>"},
    {0, true, false, 2, 1, "B", MarkRepeat, 3,
     "<TD ROWSPAN=32 CLASS=Cb>" + kBracket + "B" + kSpace + "[2']<BR></TD>"},
    {0, true, false, 8, 1, "B", MarkRepeat, 2,
     "<TD CLASS=CbS>" + kBracket + "B" + kSpace + "</TD>"},
    // Ninth-generation dams: no name, no NOWRAP.
    {0, false, true, 9, 1, "D", MarkNone, 0, "<TD><font size=-2>" + kMinus + "</font></TD>"},
    {0, false, true, 9, 3, "D", MarkBehindCross, 0, "<TD><font size=-2>" + kMinus + "</font></TD>"},
    {0, false, false, 9, 1, "D", MarkCross, 1,
     "<TD" + kGreen + "><font size=-2><I>[2]</I></font></TD>"},
    {0, true, false, 9, 1, "D", MarkRepeat, 3, "<TD CLASS=CbS>" + kBracket + "[2']</TD>"},
    {0, false, true, 9, 0, "X", MarkNone, 0, "<TD NOWRAP><font size=-2>X</font></TD>"},
    {0, true, false, 8, 6, "Y", MarkNone, 0, "<TD CLASS=S>Y</TD>"},
    // Empty slots keep their attributes only.
    {0, true, true, 2, 0, "", MarkBehindCross, 0, "<TD NOWRAP ROWSPAN=32></TD>"},
    {1, false, false, 1, 1, "", MarkNone, 0, "<TD COLSPAN=3 ROWSPAN=20></TD><TD ROWSPAN=20></TD>"},
    {0, false, false, 7, 0, "", MarkNone, 0, "<TD></TD>"},
    {0, false, false, 9, 1, "", MarkNone, 0, "<TD></TD>"},
    {0, true, false, 7, 0, "", MarkCross, 1, "<TD CLASS=CS></TD>"},
    // Names: the head normalised and escaped, the rest escaped only.
    {0, false, false, 3, 0, "\xB6\xDE\xB0 (1990 f)", MarkNone, 0,
     "<TD ROWSPAN=16>\x83\x4B\x81\x5B<BR> (1990 f)</TD>"},
    {0, false, false, 3, 0, "A(\xB6)", MarkNone, 0, "<TD ROWSPAN=16>A<BR>(\xB6)</TD>"},
    {0, false, false, 3, 0, "<b> (&\")", MarkNone, 0,
     "<TD ROWSPAN=16>&lt;b&gt;<BR> (&amp;&quot;)</TD>"},
    {0, false, false, 3, 0, "A ", MarkNone, 0, "<TD ROWSPAN=16>A<BR> </TD>"},
    {0, false, false, 3, 0, " (1 f)", MarkNone, 0, "<TD ROWSPAN=16><BR> (1 f)</TD>"},
    {0, false, false, 7, 0, "Z (1 f)", MarkNone, 0, "<TD><font size=-2>Z</font></TD>"},
    {0, false, false, 3, 0, "\x83\x5C<", MarkNone, 0, "<TD ROWSPAN=16>\x83\x5C&lt;<BR></TD>"},
};

TEST(FormatPedigreeCell, Cases) {
  for (const CellCase& c : kCases) {
    // A new ReportHorse for each case keeps the page caches, options and cross list of one case
    // from reaching the next.
    ReportHorse a;
    RunOptions o;
    o.OutPattern = c.layout;
    o.UseCSS = c.css;
    o.NOWRAP = c.nowrap;
    a.Options = o;
    SetHorse(a, {c.g, c.k}, c.name, c.mark);
    if (c.entryFlags != 0) {
      // This entry takes number 1, so the horse under test gets 2 and a number that merely
      // defaulted to the first entry would fail.
      a.CrossList.push_back({"Other", {}, {}, kFlagCross});
      a.CrossList.push_back({c.name, {}, {}, c.entryFlags});
    }
    EXPECT_EQ(FormatPedigreeCell(a, a.Options, a.Pages, c.g, c.k), c.cell)
        << "layout " << c.layout << " css " << c.css << " (" << c.g << ", " << c.k << ") "
        << c.name;
  }
}

// The number follows the EqualKey, the text the Name.
TEST(FormatPedigreeCell, NumberComesFromTheEqualKey) {
  ReportHorse a;
  SetHorse(a, {5, 0}, "Member", MarkCross);
  // Name and key now differ, and the list holds just "Head", so [1] can appear only if the lookup
  // uses the key. It is set after SetHorse so that this value is the one that stays.
  a.Slots[5][0].EqualKey = a.Name("Head");
  a.CrossList.push_back({"Head", {{5, 0}}, {}, kFlagCross});
  EXPECT_EQ(FormatPedigreeCell(a, a.Options, a.Pages, 5, 0),
            "<TD ROWSPAN=4" + kGreen + "><I>Member" + kSpace + "[1]<BR></I></TD>");
}

TEST(FormatPedigreeCell, NoOptionsMeansLayoutZeroPlain) {
  ReportHorse a;
  // Generation 6 has height 2 in layout 0, so the small font shows that the plain style applies
  // too.
  SetHorse(a, {6, 0}, "A");
  EXPECT_EQ(FormatPedigreeCell(a, a.Options, a.Pages, 6, 0),
            "<TD ROWSPAN=2><font size=-2>A<BR></font></TD>");
}

}  // namespace

namespace {

// A piece is copied in blocks that run over its end into the slack of the room and of its
// storage: the bytes up to its end are the piece's, whatever its length against the blocks,
// and the next piece starts right after it.
TEST(PieceAppender, PaddedPiecesOfEveryLengthFollowOneAnother) {
  std::vector<std::string> texts;
  for (size_t n = 0; n <= 3 * kPieceSlack + 1; ++n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (n + i) % 26);
    texts.push_back(text);
  }
  PaddedTexts storage;
  const std::vector<std::string_view> pieces = storage.Keep(texts);
  std::string page = "head:";
  std::string expected = page;
  {
    PieceAppender out(page);
    for (std::string_view piece : pieces) {
      char* to = out.RoomForPadded(piece.size() + 1);
      to = PieceAppender::CopyPadded(to, piece);
      *to++ = '|';
      out.WrittenUpTo(to);
      expected += std::string(piece) + "|";
    }
  }
  EXPECT_EQ(page, expected);
}

// Numbers below 1000 are written digit by digit, others as the library writes them.
TEST(WriteShortNumber, WritesTheDecimalDigits) {
  for (int n : {0, 7, 9, 10, 42, 99, 100, 256, 999, 1000, 5119, -1, -2147483647 - 1}) {
    char digits[kLongestShortNumber];
    EXPECT_EQ(std::string(digits, WriteShortNumber(digits, n)), std::to_string(n));
  }
}

}  // namespace
