// index.html: the horses of the run in run order, then every cross horse of the run with the
// horses in which it is a cross. Plain HTML that reads without scripting; a few lines of
// script sort a table by the column whose header is clicked.
#include <initializer_list>
#include <string_view>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "platform/codepage.h"
#include "report/report_parts.h"

namespace {

// The crosses shown at once; the rest wait behind "…".
constexpr size_t kShownCrosses = 3;

constexpr std::string_view kPageHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"ja\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<title>解析一覧</title>\n"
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
    "summary { cursor: pointer; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1>解析一覧</h1>\n";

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

std::string HeaderRow(std::initializer_list<const char*> headings) {
  std::string out = "<thead><tr>";
  for (const char* heading : headings) out += std::string("<th>") + heading + "</th>";
  return out + "</tr></thead>\n<tbody>\n";
}

std::string Cell(const std::string& html) { return "<td>" + html + "</td>"; }
std::string NumberCell(const std::string& number, const std::string& key) {
  return "<td class=\"n\" data-key=\"" + key + "\">" + number + "</td>";
}

std::string HorseLink(const IndexRow& row) {
  std::string name = PageHorseName(row.HorseName);
  if (row.ReportFile.empty()) return name;
  return "<a href=\"" + EscapeUtf8Html(PercentEncode(row.ReportFile)) + "\">" + name + "</a>";
}

std::string CrossText(const IndexCross& cross) {
  return PageHorseNames(cross.HorseNames) + " " + cross.Notation;
}

std::string CrossesCell(const std::vector<IndexCross>& crosses) {
  std::string out;
  for (size_t i = 0; i < crosses.size() && i < kShownCrosses; ++i) {
    if (i > 0) out += "<br>";
    out += CrossText(crosses[i]);
  }
  if (crosses.size() <= kShownCrosses) return Cell(out);
  out += "<details><summary>…</summary>";
  for (size_t i = kShownCrosses; i < crosses.size(); ++i) {
    if (i > kShownCrosses) out += "<br>";
    out += CrossText(crosses[i]);
  }
  return Cell(out + "</details>");
}

std::string HorseRow(const IndexRow& row, size_t number) {
  std::string n = std::to_string(number);
  std::string out = "<tr>" + NumberCell(n, n) + Cell(HorseLink(row));
  if (!row.Failure.empty()) {
    // Failed rows sort below every analysed horse by their count.
    out += NumberCell("", "-1") + "<td class=\"failure\">" + EscapeUtf8Html(row.Failure) + "</td>" +
           Cell("") + Cell("");
  } else {
    std::string kinds = std::to_string(row.Kinds);
    out += NumberCell(kinds, kinds) + CrossesCell(row.Crosses) +
           Cell(EscapeUtf8Html(row.WeakAndDefect)) + Cell(row.InfluenceBalance);
  }
  return out + Cell(EscapeUtf8Html(row.PedFile)) + "</tr>\n";
}

std::string HorseTable(const std::vector<IndexRow>& rows) {
  std::string out = "<h2>馬一覧</h2>\n<table id=\"horses\">\n";
  out += HeaderRow(
      {"No.", "馬名", "種類・数", "クロス", "弱点・欠点", "影響度バランス", "PEDファイル"});
  for (size_t i = 0; i < rows.size(); ++i) out += HorseRow(rows[i], i + 1);
  return out + "</tbody>\n</table>\n";
}

std::string CrossHorseRow(const CrossHorse& cross, const std::vector<IndexRow>& rows) {
  std::string horses;
  for (size_t i : cross.Rows) {
    if (!horses.empty()) horses += ", ";
    horses += HorseLink(rows[i]);
  }
  std::string count = std::to_string(cross.Rows.size());
  return "<tr>" + Cell(PageHorseNames(cross.HorseNames)) + NumberCell(count, count) + Cell(horses) +
         "</tr>\n";
}

std::string CrossHorseTable(const std::vector<IndexRow>& rows) {
  std::string out = "<h2>クロス馬一覧</h2>\n<table id=\"crosses\">\n";
  out += HeaderRow({"クロス馬", "頭数", "クロスを持つ馬"});
  for (const CrossHorse& cross : CrossHorsesOfRun(rows)) out += CrossHorseRow(cross, rows);
  return out + "</tbody>\n</table>\n";
}

}  // namespace

std::string IndexPage(const std::vector<IndexRow>& rows) {
  std::string out(kPageHead);
  out += HorseTable(rows);
  out += CrossHorseTable(rows);
  out += kSortScript;
  out += ClosingComment();
  out += "</body>\n</html>\n";
  return out;
}
