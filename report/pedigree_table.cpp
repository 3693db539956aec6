// The pedigree table of the static page: header rows and 128 body rows, one per
// seventh-generation ancestor, with the CR LF line ends of the page's file.
#include "platform/codepage.h"
#include "report/report_parts.h"
#include "report/report_text.h"
#include "report/static_report.h"

namespace {

constexpr int kBodyRows = 128;
constexpr int kFifth = 5;

void AppendHeaderRows(PageText& out, int outPattern) {
  out += outPattern == 1 || outPattern == 2
             ? SJIS(
                   "<TR><TH COLSPAN=2>１</TH><TH COLSPAN=2>２</TH><TH COLSPAN=2>３</TH>"
                   "<TH COLSPAN=2>４</TH><TH COLSPAN=3>５</TH>")
             : SJIS("<TR><TH>１</TH><TH>２</TH><TH>３</TH><TH>４</TH><TH COLSPAN=2>５</TH>");
  out += SJIS(
      "<TH>６</TH><TH>７</TH><TH></TH><TH>８父</TH><TH>８母</TH><TH></TH><TH>８父父</TH>"
      "<TH><font size=-3>父母</font></TH><TH>８母父</TH>"
      "<TH><font size=-3>母母</font></TH></TR>\r\n");
  // The empty row gives the narrow columns of the compact layouts their width. Layout 0 has
  // no narrow columns: there the row would squeeze the grandparents' column instead.
  if (outPattern == 1 || outPattern == 2) {
    out +=
        "<TR><TD><TD WIDTH=10><TD><TD WIDTH=10><TD><TD WIDTH=10><TD><TD WIDTH=10><TD>"
        "<TD WIDTH=10></TR>\r\n";
  } else {
    out += "<TR></TR>\r\n";
  }
}

const char* MarkedPositionCell(int badPos) {
  switch (badPos) {
    case 1:
      return "<TD ROWSPAN=4 WIDTH=3 BGCOLOR=\"#FF0000\">&nbsp;</TD>";
    case 2:
      return "<TD ROWSPAN=4 WIDTH=3 BGCOLOR=\"#0000FF\">&nbsp;</TD>";
    default:
      return "<TD ROWSPAN=4 WIDTH=3>&nbsp;</TD>";
  }
}

// Writes one body row. Columns of generations that have no cell in this row wait as a gap and
// are written as one empty cell before the next cell that is written.
class BodyRowWriter {
 public:
  BodyRowWriter(PageText& out, const CorvaneAnalyze& a, const SlotCrossNumbers& crossNumbers,
                const std::array<int, 32>& badPos, BadPosCounts& counts)
      : out_(&out),
        cells_(out, a, crossNumbers),
        badPos_(badPos),
        counts_(counts),
        outPattern_(ReportOptions(a).OutPattern) {}

  void Write(int j) {
    PageText& out = *out_;
    gap_ = 0;
    out += "<TR>";
    for (int g = 1; g <= 6; ++g) {
      g = LaidOutGeneration(j, g);
      if (g == kFifth && j % 4 == 0) {
        Flush();
        CountAndWriteMarkedCell(badPos_[j / 4]);
      }
    }
    Flush();
    WriteOuterGenerations(j);
    out += "</TR>\r\n";
  }

 private:
  // Writes generation g's part of row j; returns g, or g + 1 when a cell of ColSpan 3 covers
  // the next generation's columns.
  int LaidOutGeneration(int j, int g) {
    const PatternCell& L = LayoutCell(outPattern_, g);
    int pos = j % L.Period;
    bool coversNext = L.ColSpan == 3;
    if (pos == L.Start) {
      Flush();
      *out_ += "\r\n\t";
      Cell(g, j / L.Period);
      return coversNext ? g + 1 : g;
    }
    if (pos < L.Start || pos >= L.Start + L.RowSpan) {
      gap_ += 2;
      return g;
    }
    Flush();
    return coversNext ? g + 1 : g;
  }

  void WriteOuterGenerations(int j) {
    PageText& out = *out_;
    out += "\r\n\t";
    Cell(7, j);
    out += "<TD></TD>\r\n\t";
    Cell(8, 2 * j);
    out += "\r\n\t";
    Cell(8, 2 * j + 1);
    out += "<TD></TD>\r\n";
    for (int m = 0; m < 4; ++m) {
      out += '\t';
      Cell(9, 4 * j + m);
      out += "\r\n";
    }
  }

  void Cell(int g, int k) { cells_.Append(g, k); }

  void CountAndWriteMarkedCell(int badPos) {
    if (badPos == 1) ++counts_.Defect;
    if (badPos == 2) ++counts_.Weak;
    *out_ += MarkedPositionCell(badPos);
  }

  void Flush() {
    if (gap_ == 0) return;
    *out_ += "\t<TD COLSPAN=";
    AppendNumber(*out_, gap_);
    *out_ += "></TD>";
    gap_ = 0;
  }

  PageText* out_;
  PedigreeCellWriter cells_;
  const std::array<int, 32>& badPos_;
  BadPosCounts& counts_;
  int outPattern_;
  int gap_ = 0;
};

}  // namespace

void AppendPedigreeTableRows(PageText& out, const CorvaneAnalyze& a,
                             const SlotCrossNumbers& crossNumbers, BadPosCounts& counts) {
  counts = {};
  AppendHeaderRows(out, ReportOptions(a).OutPattern);
  std::array<int, 32> badPos = ComputeBadPos(a);
  BodyRowWriter rows(out, a, crossNumbers, badPos, counts);
  for (int j = 0; j < kBodyRows; ++j) rows.Write(j);
  out += "</TABLE>\r\n";
}

std::string PedigreeTableRows(const CorvaneAnalyze& a, BadPosCounts& counts) {
  PageText out(64 * 1024);
  AppendPedigreeTableRows(out, a, CrossNumbersOfSlots(a), counts);
  return WithLfLineEnds(out.View());
}
