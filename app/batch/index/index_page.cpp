// index.html: the horses of the run in run order, then every cross horse of the run with the
// horses in which it is a cross. Plain HTML that reads without scripting; a few lines of
// script sort a table by the column whose header is clicked.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "report/page_rules.h"

namespace {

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
    "td.n { text-align: right; }\n"
    "td.failure { color: #C00000; }\n"
    "td.file { overflow-wrap: anywhere; }\n"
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
// rest as Japanese text; a second click reverses. Ties keep their order.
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
    "  Array.prototype.forEach.call(document.querySelectorAll('thead th'), function (th) {\n"
    "    th.className = 'sortable';\n"
    "    th.addEventListener('click', function () {\n"
    "      var table = th.closest('table'), body = table.tBodies[0], i = th.cellIndex;\n"
    "      var up = th.getAttribute('aria-sort') !== 'ascending';\n"
    "      Array.prototype.forEach.call(table.querySelectorAll('th'), function (h) {\n"
    "        h.removeAttribute('aria-sort');\n"
    "      });\n"
    "      th.setAttribute('aria-sort', up ? 'ascending' : 'descending');\n"
    "      var rows = Array.prototype.slice.call(body.rows);\n"
    "      rows.sort(function (r, s) {\n"
    "        var d = compare(key(r, i), key(s, i));\n"
    "        return up ? d : -d;\n"
    "      });\n"
    "      rows.forEach(function (r) { body.appendChild(r); });\n"
    "    });\n"
    "  });\n"
    "})();\n"
    "</script>\n";

// The page is handed on in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

void AppendHeaderRow(std::string& out, std::initializer_list<std::string_view> headings) {
  out += "<thead><tr>";
  for (std::string_view heading : headings) out.append("<th>").append(heading).append("</th>");
  out += "</tr></thead>\n<tbody>\n";
}

void AppendNumberCell(std::string& out, std::string_view number, std::string_view key) {
  out.append("<td class=\"n\" data-key=\"").append(key).append("\">").append(number);
  out += "</td>";
}

void AppendNumberCell(std::string& out, long long number) {
  std::string text = std::to_string(number);
  AppendNumberCell(out, text, text);
}

void AppendEscapedCell(std::string& out, std::string_view utf8) {
  out += "<td>";
  AppendEscapedUtf8Html(out, utf8);
  out += "</td>";
}

// The four counts of "10-8-8-5" as one number, three digits each, so that the column sorts
// by the first count, then the second, and so on.
std::string BalanceKey(std::string_view balance) {
  std::string key;
  while (true) {
    size_t dash = balance.find('-');
    std::string_view count = balance.substr(0, dash);
    if (count.empty() || count.size() > 3 ||
        count.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::string(balance);
    }
    key.append(3 - count.size(), '0').append(count);
    if (dash == std::string_view::npos) return key;
    balance.remove_prefix(dash + 1);
  }
}

}  // namespace

MatingIndexText MatingIndexTextOf(const IndexMatings& matings, IndexNameTexts& texts) {
  return {texts.Of(matings.FixedParent).Text->Page + " の配合一覧",
          matings.FixedIsSire ? "繁殖牝馬" : "種牡馬"};
}

IndexPageWriter::IndexPageWriter(IndexTextSink sink, const MatingIndexText* matings)
    : sink_(std::move(sink)), matings_(matings) {
  out_.reserve(kFlushSize + kFlushSize / 4);
  std::string_view heading = matings_ != nullptr ? matings_->Heading : kPlainHeading;
  out_.append(kPageHeadToTitle).append(heading).append(kPageHeadToHeading);
  out_.append(heading).append("</h1>\n");
  out_ += "<h2>馬一覧</h2>\n<table id=\"horses\">\n";
  if (matings_ != nullptr) {
    AppendHeaderRow(out_, {"No.", "馬名", matings_->OtherParentHeading, "種類・数", "クロス",
                           "弱点・欠点", "影響度バランス", "PEDファイル"});
  } else {
    AppendHeaderRow(
        out_, {"No.", "馬名", "種類・数", "クロス", "弱点・欠点", "影響度バランス", "PEDファイル"});
  }
}

void IndexPageWriter::AddRow(const IndexRowText& row) {
  size_t index = linkEnds_.size();
  size_t linkStart = links_.size();
  AppendLink(row);
  AppendHorseRow(row, std::string_view(links_).substr(linkStart),
                 row.Number != 0 ? row.Number : index + 1);
  if (row.Failed()) {
    links_.resize(linkStart);
  } else {
    crossHorses_.Add(row, index);
  }
  linkEnds_.push_back(links_.size());
  FlushWhenFull();
}

void IndexPageWriter::Finish() {
  out_ += "</tbody>\n</table>\n";
  AppendCrossHorseTable();
  out_ += kSortScript;
  out_ += ClosingComment();
  out_ += "</body>\n</html>\n";
  sink_(out_);
  out_.clear();
}

// The row's name as the tables show it; a horse without a name shows its file's.
void IndexPageWriter::AppendLink(const IndexRowText& row) {
  std::string href;
  if (!row.ReportFile.empty()) {
    AppendPercentEncoded(href, row.ReportFile);
    links_ += "<a href=\"";
    AppendEscapedUtf8Html(links_, href);
    links_ += "\">";
  }
  if (row.HorseName->Page.empty()) {
    AppendEscapedUtf8Html(links_, row.PedFile);
  } else {
    links_ += row.HorseName->Page;
  }
  if (!row.ReportFile.empty()) links_ += "</a>";
}

std::string_view IndexPageWriter::LinkOf(size_t row) const {
  size_t start = row == 0 ? 0 : linkEnds_[row - 1];
  return std::string_view(links_).substr(start, linkEnds_[row] - start);
}

void IndexPageWriter::AppendHorseRow(const IndexRowText& row, std::string_view link,
                                     size_t number) {
  out_ += "<tr>";
  AppendNumberCell(out_, static_cast<long long>(number));
  out_.append("<td>").append(link).append("</td>");
  if (matings_ != nullptr) {
    out_.append("<td>").append(row.OtherParent != nullptr ? row.OtherParent->Page : "");
    out_ += "</td>";
  }
  if (row.Failed()) {
    // Failed rows sort below every analysed horse by their count.
    AppendNumberCell(out_, "", "-1");
    out_ += "<td class=\"failure\">";
    AppendEscapedUtf8Html(out_, row.Failure);
    out_ += "</td><td></td><td data-key=\"-1\"></td>";
  } else {
    AppendNumberCell(out_, row.Kinds);
    AppendCrossesCell(row);
    if (matings_ != nullptr) {
      // Sorted as the page opens: by the two counts together.
      out_.append("<td data-key=\"").append(std::to_string(row.Weak + row.Defect)).append("\">");
      AppendEscapedUtf8Html(out_, row.WeakAndDefect);
      out_ += "</td>";
    } else {
      AppendEscapedCell(out_, row.WeakAndDefect);
    }
    out_.append("<td data-key=\"").append(BalanceKey(row.InfluenceBalance)).append("\">");
    out_.append(row.InfluenceBalance).append("</td>");
  }
  out_ += "<td class=\"file\">";
  AppendEscapedUtf8Html(out_, row.PedFile);
  out_ += "</td>";
  out_ += "</tr>\n";
}

void IndexPageWriter::AppendCrossesCell(const IndexRowText& row) {
  const std::vector<IndexRowText::Cross>& crosses = row.Crosses;
  out_ += "<td>";
  for (size_t i = 0; i < crosses.size() && i < kShownCrosses; ++i) {
    if (i > 0) out_ += "<br>";
    AppendCrossText(row, crosses[i]);
  }
  if (crosses.size() > kShownCrosses) {
    out_ += "<details><summary>…</summary>";
    for (size_t i = kShownCrosses; i < crosses.size(); ++i) {
      if (i > kShownCrosses) out_ += "<br>";
      AppendCrossText(row, crosses[i]);
    }
    out_ += "</details>";
  }
  out_ += "</td>";
}

void IndexPageWriter::AppendCrossText(const IndexRowText& row, const IndexRowText::Cross& cross) {
  AppendPageNames(row.NamesOf(cross));
  out_.append(" ").append(row.NotationOf(cross));
}

void IndexPageWriter::AppendPageNames(std::span<const IndexNameText* const> names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out_ += ", ";
    out_ += names[i]->Page;
  }
}

void IndexPageWriter::AppendCrossHorseTable() {
  out_ += "<h2>クロス馬一覧</h2>\n<table id=\"crosses\">\n";
  AppendHeaderRow(out_, {"クロス馬", "頭数", "クロスを持つ馬"});
  for (const CrossHorse& cross : crossHorses_.Ranked()) {
    out_ += "<tr><td>";
    AppendPageNames(cross.HorseNames);
    out_ += "</td>";
    AppendNumberCell(out_, static_cast<long long>(cross.Rows.size()));
    out_ += "<td>";
    for (size_t i = 0; i < cross.Rows.size(); ++i) {
      if (i > 0) out_ += ", ";
      out_ += LinkOf(cross.Rows[i]);
    }
    out_ += "</td></tr>\n";
    FlushWhenFull();
  }
  out_ += "</tbody>\n</table>\n";
}

void IndexPageWriter::FlushWhenFull() {
  if (out_.size() < kFlushSize) return;
  sink_(out_);
  out_.clear();
}

std::string IndexPage(const std::vector<IndexRow>& rows) {
  std::string page;
  IndexNameTexts texts;
  IndexRowText rowText;
  IndexPageWriter writer([&page](std::string_view text) { page += text; });
  for (const IndexRow& row : rows) {
    ReadRowText(row, texts, rowText);
    writer.AddRow(rowText);
  }
  writer.Finish();
  return page;
}
