// index.csv: the rows of the index page's first table, one column per figure, for
// spreadsheet programs. UTF-8 with a byte-order mark, fields quoted where RFC 4180 asks.
#include "app/batch/index/batch_index.h"
#include "platform/codepage.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Between the crosses of one horse, in their one column.
constexpr std::string_view kCrossSeparator = " / ";

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ",";
    out += CsvField(fields[i]);
  }
  return out + "\n";
}

std::string CrossesText(const std::vector<IndexCross>& crosses) {
  std::string out;
  for (const IndexCross& cross : crosses) {
    if (!out.empty()) out += kCrossSeparator;
    for (size_t i = 0; i < cross.HorseNames.size(); ++i) {
      out += (i > 0 ? ", " : "") + SjisToUtf8(cross.HorseNames[i]);
    }
    out += " " + cross.Notation;
  }
  return out;
}

std::vector<std::string> CsvFields(const IndexRow& row, size_t number) {
  std::vector<std::string> fields = {std::to_string(number), SjisToUtf8(row.HorseName)};
  if (row.Failure.empty()) {
    fields.insert(fields.end(), {std::to_string(row.Kinds), CrossesText(row.Crosses),
                                 row.WeakAndDefect, row.InfluenceBalance});
  } else {
    fields.insert(fields.end(), {"", "", "", ""});
  }
  fields.insert(fields.end(), {row.PedFile, row.Failure});
  return fields;
}

}  // namespace

std::string IndexCsv(const std::vector<IndexRow>& rows) {
  std::string out(kByteOrderMark);
  out += CsvLine({"No.", "馬名", "種類・数", "クロス", "弱点・欠点", "影響度バランス",
                  "PEDファイル", "エラー"});
  for (size_t i = 0; i < rows.size(); ++i) out += CsvLine(CsvFields(rows[i], i + 1));
  return out;
}
