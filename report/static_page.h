// The pieces of the static report page, in the order ComposeHtmlReport appends them, with the
// CR LF line ends of the page's file.
#pragma once

#include <string>
#include <vector>

#include "report/page_composing.h"

// The numbers of BadPos cells the pedigree table drew, for the analysis table.
struct BadPosCounts {
  int Weak = 0;    // value 2, blue
  int Defect = 0;  // value 1, red
};

// The table of one style as the fixed texts between its cells and the cells in their order.
// All but the cells' contents and the marked positions' colours is the same on every page of
// a style: it is worked out once per style, and a page only fills in the cells.
struct TablePlan {
  // A pedigree cell, or the marked-position cell of fifth-generation position Cell.Slot.
  struct Step {
    size_t TextEnd;  // the fixed text before the step ends here in Text
    CellPlace Cell;
    bool MarkedPosition;
    // The fixed text before the step followed by the openings of the cell
    // (PedigreeCellWriter::Append), views of OpeningTexts (padded storage); a marked position has
    // the fixed text alone, without frames.
    CellOpenings Openings;
  };
  std::string Text;
  std::vector<Step> Steps;
  std::string OpeningTexts;
};
TablePlan PlanTable(const RunOptions& options, const CellFrames& frames);

// The header rows, the 128 body rows and "</TABLE>\r\n" (the opening tag is the frame's).
void AppendPedigreeTableRows(std::string& out, const CorvaneAnalyze& a, const RunOptions& options,
                             const SlotCrossNumbers& crossNumbers, PageCaches& caches,
                             BadPosCounts& counts);
// "<BR><HR>\r\n<H2>クロス馬一覧</H2>\r\n" ... "</TABLE>" without a line end.
// With a notebook, a marked horse's mark stands before its name.
void AppendStaticCrossList(std::string& out, const CorvaneAnalyze& a,
                           const SlotCrossNumbers& crossNumbers,
                           const AncestorNotebook* notebook = nullptr);
// The same with the page's CrossMembers, which its figures section shares.
void AppendStaticCrossList(std::string& out, const CorvaneAnalyze& a,
                           const SlotCrossNumbers& crossNumbers, const CrossMembers& members,
                           const AncestorNotebook* notebook);
