// Pieces that the index page and the index table share, and the two writers that build them a
// row at a time: a run of thousands of horses never holds every row, nor a whole page, at once.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/batch/index/batch_index.h"

// & < > and the double quote of a UTF-8 text (a file name, a failure) as entities.
void AppendEscapedUtf8Html(std::string& out, std::string_view utf8);
// A file name as a relative link: every byte but letters, digits and - . _ ~ as %XX.
void AppendPercentEncoded(std::string& out, std::string_view name);

// The texts of the pedigree's names, converted once per name and run: the popular ancestors
// are cross horses in most rows of a run.
class IndexNameTexts {
 public:
  // Escaped as the reports escape it, in UTF-8.
  const std::string& Page(const std::string& sjis);
  // In UTF-8.
  const std::string& Plain(const std::string& sjis);

 private:
  std::unordered_map<std::string, std::string> page_;
  std::unordered_map<std::string, std::string> plain_;
};

// Takes a writer's text in pieces, with bare LF line ends.
using IndexTextSink = std::function<void(std::string_view)>;

// A cross horse of the run: the name it counts under, its report names in the order first
// met, and the rows of the horses in which it is a cross.
struct CrossHorse {
  std::string Head;
  std::vector<std::string> HorseNames;
  std::vector<size_t> Rows;
};

// Gathers the cross horses row by row.
class CrossHorseTally {
 public:
  // Failed rows have no crosses to count.
  void Add(const IndexRow& row, size_t rowIndex);
  // Every cross horse, the one in most horses first; ties in the order the run first met them.
  std::vector<CrossHorse> Ranked();

 private:
  std::vector<CrossHorse> horses_;
  std::unordered_map<std::string, size_t> byHead_;
};

// index.html: the head and the horse table's first rows as soon as it is made, a row per
// AddRow, the rest of the page at Finish.
class IndexPageWriter {
 public:
  IndexPageWriter(IndexTextSink sink, IndexNameTexts& names);
  void AddRow(const IndexRow& row);
  void Finish();

 private:
  void AppendHorseRow(const IndexRow& row, const std::string& link, size_t number);
  void AppendCrossesCell(const std::vector<IndexCross>& crosses);
  void AppendCrossText(const IndexCross& cross);
  void AppendPageNames(const std::vector<std::string>& sjisNames);
  void AppendCrossHorseTable();
  void FlushWhenFull();

  IndexTextSink sink_;
  IndexNameTexts& names_;
  std::string out_;
  // Each row's name as the tables show it, a link where the report was written; failed rows
  // keep an empty one, as the cross horse table never shows them.
  std::vector<std::string> links_;
  CrossHorseTally crossHorses_;
};

// index.csv: the byte-order mark and the heading line as soon as it is made, a line per AddRow.
class IndexCsvWriter {
 public:
  IndexCsvWriter(IndexTextSink sink, IndexNameTexts& names);
  void AddRow(const IndexRow& row);
  void Finish();

 private:
  void AppendCrossesField(const std::vector<IndexCross>& crosses);
  void FlushWhenFull();

  IndexTextSink sink_;
  IndexNameTexts& names_;
  std::string out_;
  std::string field_;  // the crosses of one row before they are quoted
  size_t rowCount_ = 0;
};

// "index", or as many "_" before it as keep "<name>.html" from being one of `reportFiles`.
std::string IndexBaseNameAmong(const std::vector<std::string>& reportFiles);
