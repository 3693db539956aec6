// The grid of a matings' index: which horse each of the first matings has as a cross, how
// deep and how much, one table where a list per horse would repeat the matings.
#include <algorithm>
#include <utility>

#include "app/batch/index/index_text.h"

using namespace std::string_view_literals;

namespace {

void AppendCellText(std::string& out, const IndexRowText& row, const IndexRowText::Cross& cross) {
  if (!out.empty()) out += "<br>"sv;
  NotationParts parts = SplitNotation(row.NotationOf(cross));
  out.append(parts.Generations).append("<br>"sv).append(parts.Blood);
  if ((cross.Caution & kCautionHomonym) != 0) out.append("<br>"sv).append(kHomonymMark);
}

}  // namespace

void CrossGrid::Add(const IndexRowText& row, std::string_view heading) {
  if (row.Failed() || headings_.size() == kMaxColumns) return;
  const size_t column = headings_.size();
  headings_.emplace_back(heading);
  for (const IndexRowText::Cross& cross : row.Crosses) {
    auto [it, added] = byHead_.try_emplace(cross.Head, rows_.size());
    if (added) rows_.push_back({cross.Head, {}, {}, 0});
    Row& gridRow = rows_[it->second];
    for (const IndexNameText* name : row.NamesOf(cross)) {
      if (std::ranges::find(gridRow.HorseNames, name) == gridRow.HorseNames.end()) {
        gridRow.HorseNames.push_back(name);
      }
    }
    // A horse crossed in two bands of one pedigree has both in its one cell.
    if (gridRow.Cells.empty() || gridRow.Cells.back().Column != column) {
      gridRow.Cells.push_back({column, {}, false});
    }
    Cell& cell = gridRow.Cells.back();
    AppendCellText(cell.Html, row, cross);
    cell.Close = cell.Close || (cross.Caution & kCautionClose) != 0;
    gridRow.Blood = std::max(gridRow.Blood, cross.Blood);
  }
}

std::vector<CrossGrid::Row> CrossGrid::Ranked() {
  std::vector<Row> rows = std::move(rows_);
  rows_.clear();
  byHead_.clear();
  std::ranges::sort(rows, [](const Row& a, const Row& b) {
    if (a.Cells.size() != b.Cells.size()) return a.Cells.size() > b.Cells.size();
    if (a.Blood != b.Blood) return a.Blood > b.Blood;
    return a.Head->Spelling < b.Head->Spelling;
  });
  return rows;
}
