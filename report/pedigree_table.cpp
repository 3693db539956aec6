// The pedigree table of the static page: header rows and 128 body rows, one per
// seventh-generation ancestor.
#include <vector>

#include "platform/codepage.h"
#include "report/page_composing.h"
#include "report/static_page.h"

namespace {

constexpr int kBodyRows = 128;
constexpr int kFifth = 5;

void AppendHeaderRows(std::string& out, int outPattern) {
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

std::string_view MarkedPositionCell(int badPos) {
  switch (badPos) {
    case 1:
      return "<TD ROWSPAN=4 WIDTH=3 BGCOLOR=\"#FF0000\">&nbsp;</TD>";
    case 2:
      return "<TD ROWSPAN=4 WIDTH=3 BGCOLOR=\"#0000FF\">&nbsp;</TD>";
    default:
      return "<TD ROWSPAN=4 WIDTH=3>&nbsp;</TD>";
  }
}

// Lays out the body rows. Columns of generations that have no cell in a row wait
// as a gap and are written as one empty cell before the next cell that is written.
class BodyRowPlanner {
 public:
  BodyRowPlanner(TablePlan& plan, int outPattern) : plan_(plan), outPattern_(outPattern) {}

  void Write(int j) {
    gap_ = 0;
    Text() += "<TR>";
    for (int g = 1; g <= 6; ++g) {
      g = LaidOutGeneration(j, g);
      if (g == kFifth && j % 4 == 0) {
        Flush();
        MarkedCell(j / 4);
      }
    }
    Flush();
    WriteOuterGenerations(j);
    Text() += "</TR>\r\n";
  }

 private:
  std::string& Text() { return plan_.Text; }

  // Lays out generation g's part of row j; returns g, or g + 1 when a cell of ColSpan 3
  // covers the next generation's columns.
  int LaidOutGeneration(int j, int g) {
    const PatternCell& L = LayoutCell(outPattern_, g);
    int pos = j % L.Period;
    bool coversNext = L.ColSpan == 3;
    if (pos == L.Start) {
      Flush();
      Text() += "\r\n\t";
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
    Text() += "\r\n\t";
    Cell(7, j);
    Text() += "<TD></TD>\r\n\t";
    Cell(8, 2 * j);
    Text() += "\r\n\t";
    Cell(8, 2 * j + 1);
    Text() += "<TD></TD>\r\n";
    for (int m = 0; m < 4; ++m) {
      Text() += '\t';
      Cell(9, 4 * j + m);
      Text() += "\r\n";
    }
  }

  void Cell(int g, int k) {
    plan_.Steps.push_back({Text().size(), CellPlaceOf(g, k), false, {{}, nullptr}});
  }

  void MarkedCell(int fifth) {
    CellPlace place{static_cast<uint16_t>(fifth), kFifth, false};
    plan_.Steps.push_back({Text().size(), place, true, {{}, nullptr}});
  }

  void Flush() {
    if (gap_ == 0) return;
    Text() += "\t<TD COLSPAN=";
    AppendNumber(Text(), gap_);
    Text() += "></TD>";
    gap_ = 0;
  }

  TablePlan& plan_;
  int outPattern_;
  int gap_ = 0;
};

}  // namespace

namespace {

// Each opening is the step's fixed text and the frame's BeforeName; the views are made once
// every text is in place, in padded storage.
void AddOpenings(TablePlan& plan, const CellFrames& frames) {
  std::vector<size_t> ends;
  size_t textAt = 0;
  for (const TablePlan::Step& step : plan.Steps) {
    const std::string_view before =
        std::string_view(plan.Text).substr(textAt, step.TextEnd - textAt);
    textAt = step.TextEnd;
    for (int markKind = 0; markKind < CellFrames::kMarkKinds; ++markKind) {
      plan.OpeningTexts += before;
      if (!step.MarkedPosition) {
        plan.OpeningTexts +=
            frames.Of(step.Cell.Generation, step.Cell.NinthGenerationDam, markKind).BeforeName;
      }
      ends.push_back(plan.OpeningTexts.size());
    }
  }
  plan.OpeningTexts.append(kPieceSlack, '\0');
  const std::string_view texts = plan.OpeningTexts;
  size_t start = 0;
  for (size_t i = 0; i < plan.Steps.size(); ++i) {
    TablePlan::Step& step = plan.Steps[i];
    if (!step.MarkedPosition) {
      step.Openings.Frames = &frames.Of(step.Cell.Generation, step.Cell.NinthGenerationDam, 0);
    }
    for (size_t m = 0; m < CellFrames::kMarkKinds; ++m) {
      const size_t end = ends[i * CellFrames::kMarkKinds + m];
      step.Openings.Texts[m] = texts.substr(start, end - start);
      start = end;
    }
  }
}

}  // namespace

TablePlan PlanTable(const RunOptions& options, const CellFrames& frames) {
  const int outPattern = options.OutPattern;
  TablePlan plan;
  AppendHeaderRows(plan.Text, outPattern);
  BodyRowPlanner rows(plan, outPattern);
  for (int j = 0; j < kBodyRows; ++j) rows.Write(j);
  plan.Text += "</TABLE>\r\n";
  AddOpenings(plan, frames);
  return plan;
}

void AppendPedigreeTableRows(std::string& out, const CorvaneAnalyze& a, const RunOptions& options,
                             const SlotCrossNumbers& crossNumbers, PageCaches& caches,
                             BadPosCounts& counts) {
  counts = {};
  const TablePlan& plan = caches.PlanFor(options);
  const std::array<int, 32> badPos = ComputeBadPos(a);
  PieceAppender pieces(out);
  PedigreeCellWriter cells(pieces, a, crossNumbers, caches.FramesFor(options), caches.Names,
                           &caches.Notes);
  PieceAppender::Room room = pieces.Open(0);
  for (const TablePlan::Step& step : plan.Steps) {
    if (!step.MarkedPosition) {
      cells.Append(room, step.Cell, step.Openings);
      continue;
    }
    int value = badPos[step.Cell.Slot];
    if (value == 1) ++counts.Defect;
    if (value == 2) ++counts.Weak;
    const std::string_view before = step.Openings.Texts[0];
    const std::string_view cell = MarkedPositionCell(value);
    if (!room.Holds(before.size() + cell.size())) {
      room = pieces.MoreRoom(room, before.size() + cell.size());
    }
    room.To = PieceAppender::Copy(PieceAppender::Copy(room.To, before), cell);
  }
  pieces.Close(room);
  pieces.Append(std::string_view(plan.Text).substr(plan.Steps.back().TextEnd));
}
