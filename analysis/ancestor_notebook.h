// The breeder's ancestor notebook: a text file of key ancestors, one a line,
// "name<TAB>mark<TAB>tags<TAB>note", with what each is known to pass on. The reports show
// the marks in every pedigree and fill the analysis table's rows of judgement from the tags.
// The notebook is read once per run and never written.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The analysis table's rows that the tags fill, in the table's order.
enum class NotebookRow {
  Quality,   // 質・傾向: every tag that no other row takes
  Speed,     // スピード／スタミナ
  Japan,     // 日本向き適性
  Growth,    // 成長力
  Distance,  // 距離適性
};
constexpr size_t kNotebookRows = 5;

// The row a tag (Shift-JIS) goes to.
NotebookRow RowOfTag(std::string_view tag);

struct NotebookEntry {
  std::string Name;  // as written, Shift-JIS
  std::string Mark;  // one or two characters, or empty
  std::vector<std::string> Tags;
  std::string Note;
  int Line = 0;
};

// Why a notebook cannot be used. The English texts are those of NotebookFailureText.
enum class NotebookFailure {
  Unreadable,  // the file cannot be opened or read (line 0)
  NoName,
  NameTwice,  // a name already given, after folding, with different contents
  NotText,    // a control character, or bytes that are no character of the notebook's encoding
  LongMark,   // a mark of more than two characters
};
const char* NotebookFailureText(NotebookFailure failure);

// A line that cannot be read, or a notebook file that cannot be opened or read.
class NotebookError : public std::runtime_error {
 public:
  // `detail`: the system's reason for Unreadable, the earlier line's number for NameTwice.
  NotebookError(NotebookFailure failure, int line, std::string detail = {});
  NotebookFailure Failure() const { return failure_; }
  int Line() const { return line_; }  // from 1; 0 for the file itself
  const std::string& Detail() const { return detail_; }

 private:
  NotebookFailure failure_;
  int line_;
  std::string detail_;
};

class AncestorNotebook {
 public:
  // Reads the bytes of a notebook: UTF-8 when they begin with a byte-order mark or are valid
  // UTF-8 holding a character beyond ASCII, else Shift-JIS. Raises NotebookError for the
  // first line that cannot be read.
  static AncestorNotebook Parse(std::string_view bytes);

  // The entry of a pedigree name (Shift-JIS, annotation included), or null. An entry whose
  // name has no annotation stands for every horse of that name, whatever its annotation; one
  // with an annotation only for that annotated name. Names are compared after the
  // half-width to full-width folding the reports show names with.
  const NotebookEntry* Find(std::string_view pedigreeName) const;

  const std::vector<NotebookEntry>& Entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // Every tag of the notebook: the fixed ones in the order the README lists them, then the
  // others in the order they first occur.
  const std::vector<std::string>& TagOrder() const { return tagOrder_; }

 private:
  std::vector<NotebookEntry> entries_;
  std::unordered_map<std::string, size_t> byKey_;  // NotebookKey -> place in entries_
  std::vector<std::string> tagOrder_;
};

// The key a name is found under: the head before its first "(" without the spaces at its
// end, folded to full width; for an annotated name with `withAnnotation`, then a TAB and the
// annotation from its "(" on.
std::string NotebookKey(std::string_view name, bool withAnnotation);

// Reads the notebook at `path` (UTF-8). Raises NotebookError when it cannot be opened or read
// (line 0), and for a line that cannot be read.
AncestorNotebook LoadAncestorNotebook(const std::string& path);
