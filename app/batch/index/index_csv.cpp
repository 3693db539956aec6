// index.csv: the rows of the index page's first table, one column per figure, for
// spreadsheet programs. UTF-8 with a byte-order mark, fields quoted where RFC 4180 asks.
#include <string_view>
#include <utility>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "platform/codepage.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kHeadingLine =
    "No.,馬名,種類・数,クロス,弱点・欠点,影響度バランス,PEDファイル,エラー\n";
// Between the crosses of one horse, in their one column.
constexpr std::string_view kCrossSeparator = " / ";
// The table is handed on in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

void AppendField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  // Copied from quote to quote: the crosses of a horse make a field of kilobytes.
  out += '"';
  for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
    out.append(text.substr(0, quote + 1)).append("\"");
    text.remove_prefix(quote + 1);
  }
  out.append(text).append("\"");
}

}  // namespace

IndexCsvWriter::IndexCsvWriter(IndexTextSink sink) : sink_(std::move(sink)) {
  out_.reserve(kFlushSize + kFlushSize / 4);
  out_ += kByteOrderMark;
  out_ += kHeadingLine;
}

void IndexCsvWriter::AddRow(const IndexRow& row, const IndexRowNames& names) {
  out_ += std::to_string(++rowCount_);
  out_ += ',';
  // The horse's own name is met once, so it is converted without the names' cache.
  AppendField(out_, SjisToUtf8(row.HorseName));
  out_ += ',';
  if (row.Failure.empty()) {
    out_ += std::to_string(row.Kinds);
    out_ += ',';
    AppendCrossesField(row.Crosses, names);
    out_ += ',';
    AppendField(out_, row.WeakAndDefect);
    out_ += ',';
    AppendField(out_, row.InfluenceBalance);
    out_ += ',';
  } else {
    out_ += ",,,,";
  }
  AppendField(out_, row.PedFile);
  out_ += ',';
  AppendField(out_, row.Failure);
  out_ += '\n';
  FlushWhenFull();
}

void IndexCsvWriter::Finish() {
  sink_(out_);
  out_.clear();
}

void IndexCsvWriter::AppendCrossesField(const std::vector<IndexCross>& crosses,
                                        const IndexRowNames& names) {
  field_.clear();
  auto name = names.begin();
  for (const IndexCross& cross : crosses) {
    if (!field_.empty()) field_ += kCrossSeparator;
    for (size_t i = 0; i < cross.HorseNames.size(); ++i, ++name) {
      if (i > 0) field_ += ", ";
      field_ += (*name)->Plain;
    }
    field_.append(" ").append(cross.Notation);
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
  IndexRowNames names;
  IndexCsvWriter writer([&table](std::string_view text) { table += text; });
  for (const IndexRow& row : rows) {
    texts.OfRow(row, names);
    writer.AddRow(row, names);
  }
  writer.Finish();
  return table;
}
