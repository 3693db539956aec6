// index.csv: the rows of the index page's first table, one column per figure, for
// spreadsheet programs. UTF-8 with a byte-order mark, fields quoted where RFC 4180 asks.
#include <string_view>
#include <utility>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "platform/file_name_text.h"
#include "report/page_rules.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The other parent's column of a matings' index comes between the two.
constexpr std::string_view kNameHeadings = "No.,馬名,";
constexpr std::string_view kFigureHeadings =
    "種類・数,クロス,弱点・欠点,影響度バランス,PEDファイル,エラー\n";
// Between the crosses of one horse, in their one column.
constexpr std::string_view kCrossSeparator = " / ";
// The table is handed on in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

// A spreadsheet takes a field that starts with one of these as a formula and runs it.
bool StartsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
}

void AppendField(std::string& out, std::string_view text) {
  bool formula = StartsLikeAFormula(text);
  if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  // Copied from quote to quote: the crosses of a horse make a field of kilobytes. The
  // apostrophe after the opening quote makes a spreadsheet show a formula as text.
  out += formula ? "\"'" : "\"";
  for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
    out.append(text.substr(0, quote + 1)).append("\"");
    text.remove_prefix(quote + 1);
  }
  out.append(text).append("\"");
}

}  // namespace

IndexCsvWriter::IndexCsvWriter(IndexTextSink sink, const MatingIndexText* matings)
    : sink_(std::move(sink)), matings_(matings != nullptr) {
  out_.reserve(kFlushSize + kFlushSize / 4);
  out_ += kByteOrderMark;
  out_ += kNameHeadings;
  if (matings != nullptr) out_.append(matings->OtherParentHeading).append(",");
  out_ += kFigureHeadings;
}

void IndexCsvWriter::AddRow(const IndexRowText& row) {
  ++rowCount_;
  AppendNumber(out_, static_cast<int64_t>(row.Number != 0 ? row.Number : rowCount_));
  out_ += ',';
  AppendField(out_, row.HorseName->Plain);
  out_ += ',';
  if (matings_) {
    if (row.OtherParent != nullptr) AppendField(out_, row.OtherParent->Plain);
    out_ += ',';
  }
  if (!row.Failed()) {
    AppendNumber(out_, row.Kinds);
    out_ += ',';
    AppendCrossesField(row);
    out_ += ',';
    AppendField(out_, row.WeakAndDefect);
    out_ += ',';
    AppendField(out_, row.InfluenceBalance);
    out_ += ',';
  } else {
    out_ += ",,,,";
  }
  AppendField(out_, FileNameText(row.PedFile));
  out_ += ',';
  AppendField(out_, row.Failure);
  out_ += '\n';
  FlushWhenFull();
}

void IndexCsvWriter::Finish() {
  sink_(out_);
  out_.clear();
}

void IndexCsvWriter::AppendCrossesField(const IndexRowText& row) {
  field_.clear();
  for (const IndexRowText::Cross& cross : row.Crosses) {
    if (!field_.empty()) field_ += kCrossSeparator;
    std::span<const IndexNameText* const> names = row.NamesOf(cross);
    for (size_t i = 0; i < names.size(); ++i) {
      if (i > 0) field_ += ", ";
      field_ += names[i]->Plain;
    }
    field_.append(" ").append(row.NotationOf(cross));
  }
  AppendField(out_, field_);
}

void IndexCsvWriter::FlushWhenFull() {
  if (out_.size() < kFlushSize) return;
  sink_(out_);
  out_.clear();
}

std::string IndexCsv(const std::vector<IndexRow>& rows) {
  std::string table;
  IndexNameTexts texts;
  IndexRowText rowText;
  IndexCsvWriter writer([&table](std::string_view text) { table += text; });
  for (const IndexRow& row : rows) {
    ReadRowText(row, texts, rowText);
    writer.AddRow(rowText);
  }
  writer.Finish();
  return table;
}
