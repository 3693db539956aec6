// The pedigree table of the static page: header rows and 128 body rows, one per
// seventh-generation ancestor, with the CR LF line ends of the page's file.
#include <memory>
#include <vector>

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

// The table of one style as the fixed texts between its cells and the cells in their order.
// All but the cells' contents and the marked positions' colours is the same on every page of
// a style: it is worked out once per thread and style, and a page only fills in the cells.
// Each cell's openings hold the fixed text before it, so that a cell is three pieces: its
// opening, its name and its closing text.
struct TablePlan {
  // A cell, or the marked-position cell of fifth-generation position Cell.Slot, whose
  // openings are then by BadPos value 0 to 2.
  struct Step {
    CellPlace Cell;
    bool MarkedPosition;
    std::array<CellOpening, CellFrames::kMarkKinds> Openings;
  };
  PaddedTexts Texts;
  PaddedTexts::Place Last;  // the text after the last step
  std::vector<Step> Steps;
};

// The layout's fixed texts and cells in their order, as a plan is made from them.
struct TableLayout {
  struct Step {
    size_t TextEnd;  // the fixed text before the step ends here
    CellPlace Cell;
    bool MarkedPosition;
  };
  std::string Text;
  std::vector<Step> Steps;
};

// Lays out the body rows. Columns of generations that have no cell in a row wait
// as a gap and are written as one empty cell before the next cell that is written.
class BodyRowPlanner {
 public:
  BodyRowPlanner(TableLayout& layout, int outPattern) : layout_(layout), outPattern_(outPattern) {}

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
  std::string& Text() { return layout_.Text; }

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
    CellPlace place{static_cast<uint16_t>(FlatIndex({g, k})), static_cast<uint8_t>(g),
                    g == kLastGeneration && k % 2 == 1};
    layout_.Steps.push_back({Text().size(), place, false});
  }

  void MarkedCell(int fifth) {
    CellPlace place{static_cast<uint16_t>(fifth), kFifth, false};
    layout_.Steps.push_back({Text().size(), place, true});
  }

  void Flush() {
    if (gap_ == 0) return;
    Text() += "\t<TD COLSPAN=";
    AppendNumber(Text(), gap_);
    Text() += "></TD>";
    gap_ = 0;
  }

  TableLayout& layout_;
  int outPattern_;
  int gap_ = 0;
};

TableLayout LayOutTable(int outPattern) {
  TableLayout layout;
  PageText header(1024);
  AppendHeaderRows(header, outPattern);
  layout.Text = header.View();
  BodyRowPlanner rows(layout, outPattern);
  for (int j = 0; j < kBodyRows; ++j) rows.Write(j);
  layout.Text += "</TABLE>\r\n";
  return layout;
}

std::unique_ptr<TablePlan> PlanTable(const RunOptions& options) {
  const TableLayout layout = LayOutTable(options.OutPattern);
  const CellFrames& frames = CellFrames::For(options);
  auto plan = std::make_unique<TablePlan>();
  std::string_view text = layout.Text;
  size_t textAt = 0;
  auto opening = [&plan](std::string_view before, std::string_view empty, std::string_view open) {
    CellOpening o;
    o.Offset = plan->Texts.Add(before).Offset;
    plan->Texts.Add(empty);
    plan->Texts.Add(before);
    plan->Texts.Add(open);
    o.EmptySize = static_cast<uint16_t>(before.size() + empty.size());
    o.OpenSize = static_cast<uint16_t>(before.size() + open.size());
    return o;
  };
  for (const TableLayout::Step& step : layout.Steps) {
    std::string_view before = text.substr(textAt, step.TextEnd - textAt);
    textAt = step.TextEnd;
    TablePlan::Step planned{step.Cell, step.MarkedPosition, {}};
    for (int kind = 0; kind < CellFrames::kMarkKinds; ++kind) {
      if (step.MarkedPosition) {
        planned.Openings[static_cast<size_t>(kind)] = opening(before, MarkedPositionCell(kind), {});
      } else {
        const CellFrames::Frame& frame =
            frames.Of(step.Cell.Generation, step.Cell.NinthGenerationDam, kind);
        planned.Openings[static_cast<size_t>(kind)] =
            opening(before, frame.Empty, frame.BeforeName);
      }
    }
    plan->Steps.push_back(planned);
  }
  plan->Last = plan->Texts.Add(text.substr(textAt));
  plan->Texts.Seal();
  return plan;
}

// A thread plans each table style once.
const TablePlan& PlanOf(const RunOptions& options) {
  static thread_local std::array<std::unique_ptr<TablePlan>, kTableStyles> plans;
  const size_t style = TableStyleOf(options);
  if (!plans[style]) plans[style] = PlanTable(OptionsOfTableStyle(style));
  return *plans[style];
}

}  // namespace

void AppendPedigreeTableRows(PageText& out, const CorvaneAnalyze& a,
                             const SlotCrossNumbers& crossNumbers, BadPosCounts& counts) {
  counts = {};
  const RunOptions& options = ReportOptions(a);
  const TablePlan& plan = PlanOf(options);
  const std::array<int, 32> badPos = ComputeBadPos(a);
  PedigreeCellWriter cells(out, a, crossNumbers, CellFrames::For(options));
  const char* texts = plan.Texts.View({}).data();
  for (const TablePlan::Step& step : plan.Steps) {
    if (!step.MarkedPosition) {
      cells.Append(step.Cell, texts, step.Openings.data());
      continue;
    }
    int value = badPos[step.Cell.Slot];
    if (value == 1) ++counts.Defect;
    if (value == 2) ++counts.Weak;
    const CellOpening& o = step.Openings[value == 1 || value == 2 ? value : 0];
    out.AppendPadded({texts + o.Offset, o.EmptySize});
  }
  out.AppendPadded(plan.Texts.View(plan.Last));
}

std::string PedigreeTableRows(const CorvaneAnalyze& a, BadPosCounts& counts) {
  PageText out(64 * 1024);
  AppendPedigreeTableRows(out, a, CrossNumbersOfSlots(a), counts);
  return WithLfLineEnds(out.View());
}
