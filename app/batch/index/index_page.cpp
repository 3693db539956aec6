// index.html: the horses of the run in run order, then every cross horse of the run with the
// horses in which it is a cross. Plain HTML that reads without scripting; a few lines of
// script sort a table by the column whose header is clicked.
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "platform/file_name_text.h"
#include "platform/text_file_writer.h"
#include "report/page_rules.h"

using namespace std::string_view_literals;

namespace {

// Between the links of the rows in which a horse is a cross.
constexpr std::string_view kLinkSeparator = ", ";

// The crosses shown at once; the rest wait behind "…".
constexpr size_t kShownCrosses = 3;

// The page's heading goes into its title and before the first heading.
constexpr std::string_view kPageHeadToTitle =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>";
constexpr std::string_view kPageHeadToHeading =
    "</title>\n"
    "<style>\n"
    "body { font-family: sans-serif; margin: 1em; }\n"
    "table { border-collapse: collapse; margin-bottom: 1.5em; }\n"
    "th, td { border: 1px solid #999; padding: 2px 6px; vertical-align: top; }\n"
    "th { background: #DFDFDF; white-space: nowrap; }\n"
    "th.sortable { cursor: pointer; }\n"
    "th[aria-sort=ascending]::after { content: \" \\25B2\"; }\n"
    "th[aria-sort=descending]::after { content: \" \\25BC\"; }\n"
    "td.n { text-align: right; white-space: nowrap; }\n"
    "td.failure { color: #C00000; }\n"
    "td.file { overflow-wrap: anywhere; }\n"
    "td.caution, span.caution { color: #C00000; }\n"
    "tbody.group th { text-align: left; background: #F4E0E0; }\n"
    "table.grid td { text-align: center; white-space: nowrap; }\n"
    "table.grid td.close { color: #C00000; font-weight: bold; }\n"
    "summary { cursor: pointer; }\n"
    // Printed: landscape, the header on every page, no row cut in two.
    "@media print {\n"
    "@page { size: A4 landscape; margin: 10mm; }\n"
    "body { margin: 0; font-size: 9pt; }\n"
    "thead { display: table-header-group; }\n"
    "tr { break-inside: avoid; page-break-inside: avoid; }\n"
    "}\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>";
constexpr std::string_view kPlainHeading = "解析一覧";

// Sorts the body rows of the clicked header's table by that column: numbers as numbers, the
// rest as Japanese text; a second click reverses. Ties keep their order. Each group of rows
// (a tbody) is sorted within itself, the groups' headings stay; the grid does not sort.
constexpr std::string_view kSortScript =
    "<script>\n"
    "(function () {\n"
    "  function key(row, i) {\n"
    "    var cell = row.cells[i];\n"
    "    return cell.hasAttribute('data-key') ? cell.getAttribute('data-key') : cell.textContent;\n"
    "  }\n"
    "  function compare(x, y) {\n"
    "    var a = Number(x), b = Number(y);\n"
    "    if (x !== '' && y !== '' && !isNaN(a) && !isNaN(b)) return a - b;\n"
    "    return x.localeCompare(y, 'ja');\n"
    "  }\n"
    "  Array.prototype.forEach.call(document.querySelectorAll('table:not(.grid) thead th'),\n"
    "                               function (th) {\n"
    "    th.className = 'sortable';\n"
    "    th.addEventListener('click', function () {\n"
    "      var table = th.closest('table'), i = th.cellIndex;\n"
    "      var up = th.getAttribute('aria-sort') !== 'ascending';\n"
    "      Array.prototype.forEach.call(table.querySelectorAll('th'), function (h) {\n"
    "        h.removeAttribute('aria-sort');\n"
    "      });\n"
    "      th.setAttribute('aria-sort', up ? 'ascending' : 'descending');\n"
    "      Array.prototype.forEach.call(table.tBodies, function (body) {\n"
    "        if (body.className === 'group') return;\n"
    "        var rows = Array.prototype.slice.call(body.rows);\n"
    "        rows.sort(function (r, s) {\n"
    "          var d = compare(key(r, i), key(s, i));\n"
    "          return up ? d : -d;\n"
    "        });\n"
    "        rows.forEach(function (r) { body.appendChild(r); });\n"
    "      });\n"
    "    });\n"
    "  });\n"
    "})();\n"
    "</script>\n";

// The page is handed on in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

// The columns of the pedigree's figures, after those of the analysis table.
constexpr std::string_view kFigureHeadings =
    "<th>近交係数</th><th>充実度</th><th>不明</th><th>最も濃いクロス</th><th>注意</th>";
constexpr int kFigureColumns = 5;
// No., the two names, the four of the analysis table, the figures and the file.
constexpr int kMatingColumns = 3 + 4 + kFigureColumns + 1;

// The headings of a group of matings of its own, by the group.
constexpr std::string_view kGroupHeadings[] = {"", "近親（血量が 25 % を超えるクロス）のある配合",
                                               "解析できなかった配合"};

void AppendHeaderRow(std::string& out, std::initializer_list<std::string_view> headings,
                     std::string_view more = {}) {
  out += "<thead><tr>"sv;
  for (std::string_view heading : headings) out.append("<th>"sv).append(heading).append("</th>"sv);
  out.append(more).append("</tr></thead>\n<tbody>\n"sv);
}

// `html` as a link to the report beside the index, or alone where no report was written.
void AppendLinkTo(std::string& out, std::string_view reportFile, std::string_view html) {
  if (reportFile.empty()) {
    out += html;
    return;
  }
  std::string href;
  AppendPercentEncoded(href, reportFile);
  out += "<a href=\""sv;
  AppendEscapedUtf8Html(out, href);
  out.append("\">"sv).append(html).append("</a>"sv);
}

int GroupOf(const IndexRowText& row) {
  if (row.Failed()) return 2;
  return row.Close() ? 1 : 0;
}

void AppendNumberCell(std::string& out, std::string_view number, std::string_view key) {
  out.append("<td class=\"n\" data-key=\""sv).append(key).append("\">"sv).append(number);
  out += "</td>"sv;
}

void AppendNumberCell(std::string& out, long long number) {
  std::string text = std::to_string(number);
  AppendNumberCell(out, text, text);
}

// A share in %: "3.13 %", sorted by its number.
void AppendPercentCell(std::string& out, std::string_view number) {
  out.append("<td class=\"n\" data-key=\""sv).append(number).append("\">"sv).append(number);
  if (!number.empty()) out += " %"sv;
  out += "</td>"sv;
}

void AppendEscapedCell(std::string& out, std::string_view utf8) {
  out += "<td>"sv;
  AppendEscapedUtf8Html(out, utf8);
  out += "</td>"sv;
}

// The four counts of "10-8-8-5" as one number, three digits each, so that the column sorts
// by the first count, then the second, and so on.
std::string BalanceKey(std::string_view balance) {
  // "10-8-8-5" becomes "010008008005". The script compares these keys as numbers, and twelve
  // digits still fit a JavaScript number exactly.
  std::string key;
  while (true) {
    size_t dash = balance.find('-');
    std::string_view count = balance.substr(0, dash);
    // An empty count, one of more than three digits or one with another character gives the text
    // back unchanged as its own key. So does a trailing dash, which leaves an empty last count.
    if (count.empty() || count.size() > 3 ||
        count.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::string(balance);
    }
    key.append(3 - count.size(), '0').append(count);
    if (dash == std::string_view::npos) return key;
    balance.remove_prefix(dash + 1);
  }
}

void AppendPageNames(std::string& out, std::span<const IndexNameText* const> names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", "sv;
    out += names[i]->Page;
  }
}

void AppendCrossText(std::string& out, const IndexRowText& row, const IndexRowText::Cross& cross) {
  AppendPageNames(out, row.NamesOf(cross));
  out.append(" "sv).append(row.NotationOf(cross));
}

void AppendCrossesCell(std::string& out, const IndexRowText& row) {
  const std::vector<IndexRowText::Cross>& crosses = row.Crosses;
  out += "<td>"sv;
  for (size_t i = 0; i < crosses.size() && i < kShownCrosses; ++i) {
    if (i > 0) out += "<br>"sv;
    AppendCrossText(out, row, crosses[i]);
  }
  if (crosses.size() > kShownCrosses) {
    out += "<details><summary>…</summary>"sv;
    for (size_t i = kShownCrosses; i < crosses.size(); ++i) {
      if (i > kShownCrosses) out += "<br>"sv;
      AppendCrossText(out, row, crosses[i]);
    }
    out += "</details>"sv;
  }
  out += "</td>"sv;
}

void AppendFigureCells(std::string& out, const IndexRowText& row) {
  AppendPercentCell(out, row.InbreedingText);
  AppendPercentCell(out, row.CompletenessText);
  AppendNumberCell(out, row.Unknown);
  if (const IndexRowText::Cross* strongest = row.StrongestCross()) {
    const IndexRowText::Cross& cross = *strongest;
    // Sorted by its blood quantity.
    out.append("<td data-key=\""sv).append(std::to_string(cross.Blood)).append("\">"sv);
    AppendCrossText(out, row, cross);
    if ((cross.Caution & kCautionHomonym) != 0) {
      out.append(" <span class=\"caution\">"sv).append(kHomonymMark).append("</span>"sv);
    }
    out += "</td>"sv;
  } else {
    out += "<td data-key=\"0\"></td>"sv;
  }
  out += row.Caution != kCautionNone ? "<td class=\"caution\">" : "<td>";
  AppendCautionText(out, row.Caution);
  out += "</td>"sv;
}

}  // namespace

// A horse without a name shows its file's.
void AppendRowLink(std::string& out, const IndexRowText& row) {
  std::string name;
  if (row.HorseName.Page.empty()) AppendEscapedUtf8Html(name, FileNameText(row.PedFile));
  AppendLinkTo(out, row.ReportFile,
               name.empty() ? std::string_view(row.HorseName.Page) : std::string_view(name));
}

void AppendRowCells(std::string& out, const IndexRowText& row, std::string_view link, bool matings,
                    bool notedColumn) {
  out.append("<td>"sv).append(link).append("</td>"sv);
  if (matings) {
    out.append("<td>"sv).append(row.OtherParent.Page);
    out += "</td>"sv;
  }
  if (row.Failed()) {
    // Failed rows sort below every analysed horse by their count.
    AppendNumberCell(out, "", "-1");
    out += "<td class=\"failure\">"sv;
    AppendEscapedUtf8Html(out, row.Failure);
    out += "</td><td></td><td data-key=\"-1\"></td>"sv;
    for (int i = 0; i + 1 < kFigureColumns; ++i) out += "<td data-key=\"-1\"></td>"sv;
    out += "<td></td>"sv;
    if (notedColumn) out += "<td></td>"sv;
  } else {
    AppendNumberCell(out, row.Kinds);
    AppendCrossesCell(out, row);
    if (matings) {
      // Sorted by what ranks the matings: the two counts together, less the 不明 among them.
      out.append("<td data-key=\""sv).append(std::to_string(row.Weak + row.Defect - row.Unknown));
      out += "\">"sv;
      AppendEscapedUtf8Html(out, row.WeakAndDefect);
      out += "</td>"sv;
    } else {
      AppendEscapedCell(out, row.WeakAndDefect);
    }
    out.append("<td data-key=\""sv).append(BalanceKey(row.InfluenceBalance)).append("\">"sv);
    out.append(row.InfluenceBalance).append("</td>"sv);
    AppendFigureCells(out, row);
    if (notedColumn) AppendEscapedCell(out, row.Noted);
  }
  out += "<td class=\"file\">"sv;
  AppendEscapedUtf8Html(out, FileNameText(row.PedFile));
  out += "</td>"sv;
  out += "</tr>\n"sv;
}

// The name's Page text is already escaped, so the heading can go into the title and the h1 as it
// is. The column heading names the parent that varies: mares when the fixed parent is the sire.
MatingIndexText MatingIndexTextOf(const IndexMatings& matings, IndexNameTexts& texts) {
  return {texts.Of(matings.FixedParent).Text->Page + " の配合一覧",
          matings.FixedIsSire ? "繁殖牝馬" : "種牡馬"};
}

IndexPageWriter::IndexPageWriter(IndexTextSink sink, const MatingIndexText* matings,
                                 bool notedColumn, LineEnds ends)
    : sink_(std::move(sink)), matings_(matings), notedColumn_(notedColumn), ends_(ends) {
  out_.reserve(kFlushSize + kFlushSize / 4);
  std::string_view heading = matings_ != nullptr ? matings_->Heading : kPlainHeading;
  out_.append(kPageHeadToTitle).append(heading).append(kPageHeadToHeading);
  out_.append(heading).append("</h1>\n"sv);
  out_ += "<h2>馬一覧</h2>\n<table id=\"horses\">\n"sv;
  if (matings_ != nullptr) {
    AppendHeaderRow(out_,
                    {"No.", "馬名", matings_->OtherParentHeading, "種類・数", "クロス",
                     "弱点・欠点", "影響度バランス"},
                    std::string(kFigureHeadings) + (notedColumn_ ? "<th>注目馬</th>" : "") +
                        "<th>PEDファイル</th>");
  } else {
    AppendHeaderRow(out_, {"No.", "馬名", "種類・数", "クロス", "弱点・欠点", "影響度バランス"},
                    std::string(kFigureHeadings) + (notedColumn_ ? "<th>注目馬</th>" : "") +
                        "<th>PEDファイル</th>");
  }
  if (ends_ == LineEnds::CrLf) {
    field_.clear();
    AppendWithCrLf(field_, out_);
    out_.swap(field_);
  }
}

void IndexPageWriter::AddRow(const IndexRowText& row) {
  if (matings_ == nullptr) {
    RenderIndexRow(row, notedColumn_, field_, rendered_, ends_);
    AddRow(rendered_);
    return;
  }
  size_t linkStart = links_.size();
  AppendRowLink(links_, row);
  AppendGroupHeading(row);
  out_ += "<tr>"sv;
  ++matingRows_;
  AppendNumberCell(out_, static_cast<long long>(row.Number != 0 ? row.Number : matingRows_));
  AppendRowCells(out_, row, std::string_view(links_).substr(linkStart), true, notedColumn_);
  // The grid's columns are headed by the other parent; no table lists the rows' links.
  links_.resize(linkStart);
  if (!row.Failed()) {
    AppendLinkTo(links_, row.ReportFile, row.OtherParent.Page);
    grid_.Add(row, std::string_view(links_).substr(linkStart));
    links_.resize(linkStart);
  }
  FlushWhenFull();
}

void IndexPageWriter::AddRow(const RenderedIndexRow& row) {
  size_t index = linkEnds_.size();
  out_ += "<tr>"sv;
  AppendNumberCell(out_, static_cast<long long>(index) + 1);
  out_ += row.Page;
  if (!row.Failed) {
    links_.append(kLinkSeparator).append(row.Link);
    crossHorses_.Add(row.Crosses, index);
  }
  linkEnds_.push_back(links_.size());
  FlushWhenFull();
}

void IndexPageWriter::Finish() {
  AppendOwn("</tbody>\n</table>\n"sv);
  if (matings_ != nullptr) {
    AppendCrossGrid();
  } else {
    AppendCrossHorseTable();
  }
  AppendOwn(kSortScript);
  AppendOwn(ClosingComment());
  AppendOwn("</body>\n</html>\n"sv);
  sink_(out_);
  out_.clear();
}

void IndexPageWriter::AppendOwn(std::string_view text) {
  if (ends_ == LineEnds::CrLf) {
    AppendWithCrLf(out_, text);
  } else {
    out_ += text;
  }
}

std::string_view IndexPageWriter::SeparatedLinkOf(size_t row) const {
  size_t start = row == 0 ? 0 : linkEnds_[row - 1];
  return std::string_view(links_).substr(start, linkEnds_[row] - start);
}

// A new group of matings begins with its heading, in a tbody of its own that no click sorts.
void IndexPageWriter::AppendGroupHeading(const IndexRowText& row) {
  int group = GroupOf(row);
  if (group == group_) return;
  group_ = group;
  out_ += "</tbody>\n<tbody class=\"group\"><tr><th colspan=\""sv;
  AppendNumber(out_, kMatingColumns + (notedColumn_ ? 1 : 0));
  out_.append("\">"sv).append(kGroupHeadings[group]).append("</th></tr></tbody>\n<tbody>\n"sv);
}

// The rows' links have the writer's line ends already.
void IndexPageWriter::AppendCrossHorseTable() {
  const std::string_view lineEnd = ends_ == LineEnds::CrLf ? "\r\n"sv : "\n"sv;
  AppendOwn("<h2>クロス馬一覧</h2>\n<table id=\"crosses\">\n"sv);
  field_.clear();
  AppendHeaderRow(field_, {"クロス馬", "頭数", "クロスを持つ馬"});
  AppendOwn(field_);
  for (const CrossHorse& cross : crossHorses_.Ranked()) {
    out_ += "<tr><td>"sv;
    for (size_t i = 0; i < cross.Names.size(); ++i) {
      if (i > 0) out_ += ", "sv;
      AppendOwn(crossHorses_.PageOf(cross.Names[i]));
    }
    out_ += "</td>"sv;
    AppendNumberCell(out_, static_cast<long long>(cross.Rows.size()));
    out_ += "<td>"sv;
    AppendLinks(cross.Rows);
    out_.append("</td></tr>"sv).append(lineEnd);
    FlushWhenFull();
  }
  AppendOwn("</tbody>\n</table>\n"sv);
}

// Each row's link is kept after the separator, so that a link after the first is one piece.
void IndexPageWriter::AppendLinks(const std::vector<size_t>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string_view separated = SeparatedLinkOf(rows[i]);
    out_ += i == 0 ? separated.substr(kLinkSeparator.size()) : separated;
  }
}

void IndexPageWriter::AppendCrossGrid() {
  out_ +=
      "<h2>クロス馬一覧</h2>\n<table id=\"cross-grid\" "
      "class=\"grid\">\n<thead><tr><th>クロス馬</th>";
  for (const std::string& heading : grid_.Headings()) {
    out_.append("<th>"sv).append(heading).append("</th>"sv);
  }
  out_ += "</tr></thead>\n<tbody>\n"sv;
  const size_t columns = grid_.Headings().size();
  for (const CrossGrid::Row& row : grid_.Ranked()) {
    out_ += "<tr><th>"sv;
    AppendPageNames(out_, row.HorseNames);
    out_ += "</th>"sv;
    auto cell = row.Cells.begin();
    for (size_t column = 0; column < columns; ++column) {
      if (cell != row.Cells.end() && cell->Column == column) {
        out_.append(cell->Close ? "<td class=\"close\">" : "<td>").append(cell->Html);
        out_ += "</td>"sv;
        ++cell;
      } else {
        out_ += "<td></td>"sv;
      }
    }
    out_ += "</tr>\n"sv;
    FlushWhenFull();
  }
  out_ += "</tbody>\n</table>\n"sv;
}

// Called between whole rows, so a piece can exceed the limit by one row: 65,000 bytes plus a row
// of 2,000 go out as 67,000. The sink must use or copy the text before it returns, because the
// buffer is then cleared and filled again.
void IndexPageWriter::FlushWhenFull() {
  if (out_.size() < kFlushSize) return;
  sink_(out_);
  out_.clear();
}

std::string IndexPage(const std::vector<IndexRow>& rows, const IndexMatings* matings) {
  std::string page;
  IndexNameTexts texts;
  IndexRowText rowText;
  std::optional<MatingIndexText> matingText;
  if (matings != nullptr) matingText = MatingIndexTextOf(*matings, texts);
  IndexPageWriter writer([&page](std::string_view text) { page += text; },
                         matingText ? &*matingText : nullptr);
  for (const IndexRow& row : rows) {
    ReadRowText(row, texts, rowText);
    writer.AddRow(rowText);
  }
  writer.Finish();
  return page;
}
