// index.csv: the rows of the index page's first table, one column per figure, for
// spreadsheet programs. UTF-8 with a byte-order mark, fields quoted where RFC 4180 asks.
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

void AppendPlainNames(std::string& out, std::span<const IndexNameText* const> names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", "sv;
    out += names[i]->Plain;
  }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The other parent's column of a matings' index comes between the two.
constexpr std::string_view kNameHeadings = "No.,馬名,";
constexpr std::string_view kFigureHeadings =
    "種類・数,クロス,弱点・欠点,影響度バランス,近交係数,充実度,不明,最も濃いクロス,注意,"
    "PEDファイル,エラー\n";
constexpr std::string_view kFailedFigures = ",,,,,,,,,";
// The crosses table's columns after the mating's.
constexpr std::string_view kCrossHeadings = "クロス馬,クロス,血量,注意\n";
// Between the crosses of one horse, in their one column.
constexpr std::string_view kCrossSeparator = " / ";
// The table is handed on in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

// A spreadsheet takes a field that starts with one of these as a formula and runs it.
bool StartsLikeAFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
}

// One pass over the bytes: a search for each of the four would read the text four times.
bool NeedsQuotes(std::string_view text) {
  for (char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

void AppendField(std::string& out, std::string_view text) {
  bool formula = StartsLikeAFormula(text);
  if (!formula && !NeedsQuotes(text)) {
    out += text;
    return;
  }
  // Copied from quote to quote: the crosses of a horse make a field of kilobytes. The
  // apostrophe after the opening quote makes a spreadsheet show a formula as text.
  out += formula ? "\"'" : "\"";
  for (size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"')) {
    out.append(text.substr(0, quote + 1)).append("\""sv);
    text.remove_prefix(quote + 1);
  }
  out.append(text).append("\""sv);
}

void AppendCrossesField(std::string& out, std::string& field, const IndexRowText& row) {
  field.clear();
  for (const IndexRowText::Cross& cross : row.Crosses) {
    if (!field.empty()) field += kCrossSeparator;
    AppendPlainNames(field, row.NamesOf(cross));
    field.append(" "sv).append(row.NotationOf(cross));
  }
  AppendField(out, field);
}

// The figures bare: "3.13,61.4,3,".
void AppendFigureFields(std::string& out, std::string& field, const IndexRowText& row) {
  out.append(row.InbreedingText).append(","sv).append(row.CompletenessText).append(","sv);
  AppendNumber(out, row.Unknown);
  out += ',';
  field.clear();
  if (const IndexRowText::Cross* strongest = row.StrongestCross()) {
    const IndexRowText::Cross& cross = *strongest;
    AppendPlainNames(field, row.NamesOf(cross));
    field.append(" "sv).append(row.NotationOf(cross));
    if ((cross.Caution & kCautionHomonym) != 0) field.append(" "sv).append(kHomonymMark);
  }
  AppendField(out, field);
  out += ',';
  AppendCautionText(out, row.Caution);
  out += ',';
}

}  // namespace

IndexCsvWriter::IndexCsvWriter(IndexTextSink sink, const MatingIndexText* matings, bool notedColumn,
                               LineEnds ends)
    : sink_(std::move(sink)), matings_(matings != nullptr), notedColumn_(notedColumn), ends_(ends) {
  out_.reserve(kFlushSize + kFlushSize / 4);
  out_ += kByteOrderMark;
  out_ += kNameHeadings;
  if (matings != nullptr) out_.append(matings->OtherParentHeading).append(","sv);
  out_ += kFigureHeadings;
  if (notedColumn_) out_.insert(out_.size() - 1, ",注目馬");
  if (ends_ == LineEnds::CrLf) {
    line_.clear();
    AppendWithCrLf(line_, out_);
    out_.swap(line_);
  }
}

void IndexCsvWriter::AddRow(const IndexRowText& row) {
  ++rowCount_;
  AppendNumber(out_, static_cast<int64_t>(row.Number != 0 ? row.Number : rowCount_));
  if (ends_ == LineEnds::CrLf) {
    line_.clear();
    AppendTableFields(line_, field_, row, matings_, notedColumn_);
    AppendWithCrLf(out_, line_);
  } else {
    AppendTableFields(out_, field_, row, matings_, notedColumn_);
  }
  FlushWhenFull();
}

void IndexCsvWriter::AddRow(const RenderedIndexRow& row) {
  ++rowCount_;
  AppendNumber(out_, static_cast<int64_t>(rowCount_));
  out_ += row.Table;
  FlushWhenFull();
}

void IndexCsvWriter::Finish() {
  sink_(out_);
  out_.clear();
}

void AppendTableFields(std::string& out, std::string& field, const IndexRowText& row, bool matings,
                       bool notedColumn) {
  out += ',';
  AppendField(out, row.HorseName.Plain);
  out += ',';
  if (matings) {
    AppendField(out, row.OtherParent.Plain);
    out += ',';
  }
  if (!row.Failed()) {
    AppendNumber(out, row.Kinds);
    out += ',';
    AppendCrossesField(out, field, row);
    out += ',';
    AppendField(out, row.WeakAndDefect);
    out += ',';
    AppendField(out, row.InfluenceBalance);
    out += ',';
    AppendFigureFields(out, field, row);
  } else {
    out += kFailedFigures;
  }
  AppendField(out, FileNameText(row.PedFile));
  out += ',';
  AppendField(out, row.Failure);
  if (notedColumn) {
    out += ',';
    AppendField(out, row.Noted);
  }
  out += '\n';
}

void IndexCsvWriter::FlushWhenFull() {
  if (out_.size() < kFlushSize) return;
  sink_(out_);
  out_.clear();
}

std::string IndexCsv(const std::vector<IndexRow>& rows, const IndexMatings* matings) {
  std::string table;
  IndexNameTexts texts;
  IndexRowText rowText;
  std::optional<MatingIndexText> matingText;
  if (matings != nullptr) matingText = MatingIndexTextOf(*matings, texts);
  IndexCsvWriter writer([&table](std::string_view text) { table += text; },
                        matingText ? &*matingText : nullptr);
  for (const IndexRow& row : rows) {
    ReadRowText(row, texts, rowText);
    writer.AddRow(rowText);
  }
  writer.Finish();
  return table;
}

IndexCrossesCsvWriter::IndexCrossesCsvWriter(IndexTextSink sink, const MatingIndexText& matings)
    : sink_(std::move(sink)) {
  out_.reserve(kFlushSize + kFlushSize / 4);
  out_.append(kByteOrderMark).append(kNameHeadings).append(matings.OtherParentHeading);
  out_.append(","sv).append(kCrossHeadings);
}

// The blood quantity bare, as the index's other numbers: "18.750".
void IndexCrossesCsvWriter::AddRow(const IndexRowText& row) {
  ++rowCount_;
  if (row.Failed()) return;
  for (const IndexRowText::Cross& cross : row.Crosses) {
    AppendNumber(out_, static_cast<int64_t>(row.Number != 0 ? row.Number : rowCount_));
    out_ += ',';
    AppendField(out_, row.HorseName.Plain);
    out_ += ',';
    AppendField(out_, row.OtherParent.Plain);
    out_ += ',';
    field_.clear();
    AppendPlainNames(field_, row.NamesOf(cross));
    AppendField(out_, field_);
    NotationParts parts = SplitNotation(row.NotationOf(cross));
    out_.append(","sv).append(parts.Generations).append(","sv);
    std::string_view blood = parts.Blood;
    if (blood.ends_with(" %")) blood.remove_suffix(2);
    out_.append(blood).append(","sv);
    AppendCautionText(out_, cross.Caution);
    out_ += '\n';
  }
  if (out_.size() >= kFlushSize) {
    sink_(out_);
    out_.clear();
  }
}

void IndexCrossesCsvWriter::Finish() {
  sink_(out_);
  out_.clear();
}

std::string IndexCrossesCsv(const std::vector<IndexRow>& rows, const IndexMatings& matings) {
  std::string table;
  IndexNameTexts texts;
  IndexRowText rowText;
  const MatingIndexText matingText = MatingIndexTextOf(matings, texts);
  IndexCrossesCsvWriter writer([&table](std::string_view text) { table += text; }, matingText);
  for (const IndexRow& row : rows) {
    ReadRowText(row, texts, rowText);
    writer.AddRow(rowText);
  }
  writer.Finish();
  return table;
}
