// Writing the two index files beside the reports.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "app/batch/index/batch_index.h"
#include "platform/file_error.h"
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

// The message of a failure of `temporary`, saying `path` instead.
std::string NamedFor(const std::string& path, const std::string& temporary,
                     const FileError& error) {
  std::string message = error.what();
  if (message.starts_with(temporary)) message.replace(0, temporary.size(), path);
  return message;
}

// Written beside the file and renamed over it, so that a reader never meets half an index
// and a failed write leaves the last one as it was.
void WriteWhole(const std::string& path, const std::string& text) {
  std::string temporary = path + ".tmp";
  try {
    TextFileWriter file(temporary);
    file << text;
    file.Close();
  } catch (const FileError& error) {
    std::remove(temporary.c_str());
    throw FileError(error.Cause(), error.OsError(), path, NamedFor(path, temporary, error));
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    int osError = errno;
    std::remove(temporary.c_str());
    throw FileError::FromErrno(osError, path);
  }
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
