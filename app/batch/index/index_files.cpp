// Writing the two index files beside the reports.
#include <algorithm>
#include <string_view>

#include "app/batch/index/batch_index.h"
#include "platform/replace_file.h"
#include "platform/text_file_writer.h"

namespace {

bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

bool IsAReport(const std::vector<IndexRow>& rows, const std::string& name) {
  return std::any_of(rows.begin(), rows.end(), [&name](const IndexRow& row) {
    return SameNameIgnoringAsciiCase(row.ReportFile, name);
  });
}

// Written beside the file and renamed over it, so that a reader never meets half an index
// and a failed write leaves the last one as it was. Text-file line ends, as the reports have.
void WriteWhole(const std::string& path, std::string_view text) {
  std::string bytes;
  AppendWithCrLf(bytes, text);
  ReplaceFile(path, bytes);
}

}  // namespace

// A report named "index.html" (from "index.PED") is never overwritten; folders that are not
// case-sensitive are allowed for.
std::string IndexBaseName(const std::vector<IndexRow>& rows) {
  std::string base = "index";
  while (IsAReport(rows, base + ".html")) base.insert(0, "_");
  return base;
}

void WriteBatchIndex(const std::string& folder, const std::vector<IndexRow>& rows) {
  std::string base = folder + IndexBaseName(rows);
  WriteWhole(base + ".html", IndexPage(rows));
  WriteWhole(base + ".csv", IndexCsv(rows));
}
