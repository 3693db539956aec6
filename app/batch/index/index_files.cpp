// Writing the two index files beside the reports.
#include <algorithm>
#include <optional>
#include <string_view>

#include "app/batch/index/batch_index.h"
#include "app/batch/index/index_text.h"
#include "app/batch/index/mating_rows.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "platform/text_file_writer.h"

namespace {

bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// Text-file line ends, as the reports have, written as the writer hands its text on.
IndexTextSink SinkTo(ReplacementFile& file, std::string& lines) {
  return [&file, &lines](std::string_view text) {
    lines.clear();
    AppendWithCrLf(lines, text);
    file.Write(lines);
  };
}

}  // namespace

// A report named "index.html" (from "index.PED") is never overwritten; folders that are not
// case-sensitive are allowed for.
IndexFileBaseFinder::IndexFileBaseFinder(const IndexMatings* matings) : page_("index") {
  if (matings != nullptr) {
    std::string_view name = matings->FixedParentFile;
    size_t slash = name.find_last_of(kFolderSeparators);
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    name.remove_suffix(std::min<size_t>(name.size(), 4));
    page_ = std::string(name) + "-matings";
  }
  page_ += ".html";
}

// A report takes the name with k "_" when it is the page's name after k "_" of its own.
void IndexFileBaseFinder::AddReport(std::string_view reportFile) {
  if (reportFile.size() < page_.size() ||
      !SameNameIgnoringAsciiCase(reportFile.substr(reportFile.size() - page_.size()), page_)) {
    return;
  }
  const size_t underscores = reportFile.size() - page_.size();
  if (reportFile.substr(0, underscores).find_first_not_of('_') != std::string_view::npos) return;
  if (taken_.size() <= underscores) taken_.resize(underscores + 1);
  taken_[underscores] = true;
}

std::string IndexFileBaseFinder::Base() const {
  size_t underscores = 0;
  while (underscores < taken_.size() && taken_[underscores]) ++underscores;
  return std::string(underscores, '_') + page_.substr(0, page_.size() - 5);
}

std::string IndexFileBase(const std::vector<std::string>& reportFiles,
                          const IndexMatings* matings) {
  IndexFileBaseFinder finder(matings);
  for (const std::string& report : reportFiles) finder.AddReport(report);
  return finder.Base();
}

std::string IndexBaseName(const std::vector<IndexRow>& rows) {
  std::vector<std::string> reportFiles;
  reportFiles.reserve(rows.size());
  for (const IndexRow& row : rows) reportFiles.push_back(row.ReportFile);
  return IndexFileBase(reportFiles);
}

namespace {

// Each file is written beside its name and renamed over it, so that a reader never meets half
// an index and a failed write leaves the last one as it was. Each goes to its new file as it is
// made, so that no file waits whole in memory; the page is put in place first, so that a page
// that cannot be written leaves the old tables as they were too. `readRow(i, texts, row)`
// makes row i, once per row and in order.
template <typename ReadRow>
std::string WriteIndexFiles(const std::string& base, size_t rowCount, ReadRow readRow,
                            const IndexMatings* matings = nullptr, bool notedColumn = false) {
  std::string pagePath = base + ".html";
  const std::string tablePath = base + ".csv";
  IndexNameTexts texts;
  std::optional<MatingIndexText> matingText;
  if (matings != nullptr) matingText = MatingIndexTextOf(*matings, texts);
  const MatingIndexText* matingTextOrNull = matingText ? &*matingText : nullptr;
  std::string lines;
  ReplacementFile pageFile(pagePath);
  ReplacementFile tableFile(tablePath);
  std::optional<ReplacementFile> crossesFile;
  IndexPageWriter page(SinkTo(pageFile, lines), matingTextOrNull, notedColumn);
  IndexCsvWriter csv(SinkTo(tableFile, lines), matingTextOrNull, notedColumn);
  std::optional<IndexCrossesCsvWriter> crossesCsv;
  if (matingText) {
    crossesFile.emplace(CrossesTableName(tablePath));
    crossesCsv.emplace(SinkTo(*crossesFile, lines), *matingText);
  }
  IndexRowText row;
  for (size_t i = 0; i < rowCount; ++i) {
    readRow(i, texts, row);
    page.AddRow(row);
    csv.AddRow(row);
    if (crossesCsv) crossesCsv->AddRow(row);
  }
  page.Finish();
  csv.Finish();
  if (crossesCsv) crossesCsv->Finish();
  pageFile.ReplaceAs(pagePath);
  tableFile.ReplaceAs(tablePath);
  if (crossesFile) crossesFile->ReplaceAs(CrossesTableName(tablePath));
  return pagePath;
}

}  // namespace

std::string WriteBatchIndex(const std::string& folder, const std::vector<IndexRow>& rows) {
  return WriteIndexFiles(folder + IndexBaseName(rows), rows.size(),
                         [&rows](size_t i, IndexNameTexts& texts, IndexRowText& row) {
                           ReadRowText(rows[i], texts, row);
                         });
}

std::string CrossesTableName(std::string_view tableName) {
  if (tableName.ends_with(".csv")) tableName.remove_suffix(4);
  return std::string(tableName) + "-crosses.csv";
}

// Each row is read back once, in the order of the index: only the row at hand is in memory.
std::string WriteMatingIndex(const std::string& base, KeptMatingRows& rows,
                             const IndexMatings& matings, bool notedColumn) {
  const std::string pagePath = base + ".html";
  rows.Check(pagePath);
  const std::vector<size_t> order = MatingOrder(rows.Ranks());
  return WriteIndexFiles(
      base, order.size(),
      [&rows, &order, &pagePath](size_t i, IndexNameTexts& texts, IndexRowText& row) {
        ReadRowText(rows.Read(order[i], pagePath), texts, row);
        row.Number = order[i] + 1;
      },
      &matings, notedColumn);
}

// The page and the table go to new files beside the old ones as the rows come, each row in
// CR LF line ends as the reports have them, so that a run of any size holds no row for long.
// The rows come with those line ends from where they were made, and the writers' own text is
// given them as it is made: the run's thread only copies the rows to the files.
struct BatchIndexBuilder::Rows {
  Rows(const std::string& folder, bool notedColumn)
      : pageFile(folder + "index.html"),
        tableFile(folder + "index.csv"),
        pageWriter(WriterTo(pageFile), nullptr, notedColumn, LineEnds::CrLf),
        csvWriter(WriterTo(tableFile), nullptr, notedColumn, LineEnds::CrLf) {}

  static IndexTextSink WriterTo(ReplacementFile& file) {
    return [&file](std::string_view text) { file.Write(text); };
  }

  ReplacementFile pageFile;
  ReplacementFile tableFile;
  IndexPageWriter pageWriter;
  IndexCsvWriter csvWriter;
  IndexFileBaseFinder base;
};

BatchIndexBuilder::BatchIndexBuilder(const std::string& folder, bool notedColumn)
    : folder_(folder), rows_(std::make_unique<Rows>(folder, notedColumn)) {}

BatchIndexBuilder::~BatchIndexBuilder() = default;

void BatchIndexBuilder::AddRow(const RenderedIndexRow& row) {
  rows_->pageWriter.AddRow(row);
  rows_->csvWriter.AddRow(row);
  rows_->base.AddReport(row.ReportFile);
}

// The page first, then the table: a page that cannot be written leaves the old table too.
std::string BatchIndexBuilder::Write() {
  rows_->pageWriter.Finish();
  rows_->csvWriter.Finish();
  std::string base = folder_ + rows_->base.Base();
  rows_->pageFile.ReplaceAs(base + ".html");
  rows_->tableFile.ReplaceAs(base + ".csv");
  return base + ".html";
}
