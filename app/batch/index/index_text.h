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

// The two texts of a pedigree name that the index shows, both UTF-8.
struct IndexNameText {
  std::string Page;  // escaped as the reports escape it
  std::string Plain;
};

// The texts of the cross horses of one row, one per name, in the order of the row's crosses
// and of each cross's HorseNames.
using IndexRowNames = std::vector<const IndexNameText*>;

// The texts of the pedigree's names, converted once per name and run: the popular ancestors
// are cross horses in most rows of a run. An entry stays where it is for the whole run.
class IndexNameTexts {
 public:
  const IndexNameText& Of(const std::string& sjis);
  // Each name of the row looked up once, for both files.
  void OfRow(const IndexRow& row, IndexRowNames& names);

 private:
  std::unordered_map<std::string, IndexNameText> texts_;
};

// Takes a writer's text in pieces, with bare LF line ends.
using IndexTextSink = std::function<void(std::string_view)>;

// A cross horse of the run: the name it counts under, its report names in the order first
// met, and the rows of the horses in which it is a cross.
struct CrossHorse {
  std::string Head;
  std::vector<const IndexNameText*> HorseNames;
  std::vector<size_t> Rows;
};

// Gathers the cross horses row by row.
class CrossHorseTally {
 public:
  // Failed rows have no crosses to count.
  void Add(const IndexRow& row, const IndexRowNames& names, size_t rowIndex);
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
  explicit IndexPageWriter(IndexTextSink sink);
  // `names` from IndexNameTexts::OfRow.
  void AddRow(const IndexRow& row, const IndexRowNames& names);
  void Finish();

 private:
  void AppendHorseRow(const IndexRow& row, const IndexRowNames& names, const std::string& link,
                      size_t number);
  void AppendCrossesCell(const std::vector<IndexCross>& crosses, const IndexRowNames& names);
  const IndexNameText* const* AppendCrossText(const IndexCross& cross,
                                              const IndexNameText* const* names);
  void AppendPageNames(const IndexNameText* const* names, size_t count);
  void AppendCrossHorseTable();
  void FlushWhenFull();

  IndexTextSink sink_;
  std::string out_;
  // Each row's name as the tables show it, a link where the report was written; failed rows
  // keep an empty one, as the cross horse table never shows them.
  std::vector<std::string> links_;
  CrossHorseTally crossHorses_;
};

// index.csv: the byte-order mark and the heading line as soon as it is made, a line per AddRow.
class IndexCsvWriter {
 public:
  explicit IndexCsvWriter(IndexTextSink sink);
  // `names` from IndexNameTexts::OfRow.
  void AddRow(const IndexRow& row, const IndexRowNames& names);
  void Finish();

 private:
  void AppendCrossesField(const std::vector<IndexCross>& crosses, const IndexRowNames& names);
  void FlushWhenFull();

  IndexTextSink sink_;
  std::string out_;
  std::string field_;  // the crosses of one row before they are quoted
  size_t rowCount_ = 0;
};

// "index", or as many "_" before it as keep "<name>.html" from being one of `reportFiles`.
std::string IndexBaseNameAmong(const std::vector<std::string>& reportFiles);
