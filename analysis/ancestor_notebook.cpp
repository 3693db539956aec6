// The ancestor notebook: its encodings, its lines and fields, and how a pedigree name finds
// its entry.
#include "analysis/ancestor_notebook.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "analysis/corvane_analyze.h"
#include "platform/codepage.h"
#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/sjis_bytes.h"
#include "platform/visible_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kFullWidthSpace = "\x81\x40";    // 　
constexpr std::string_view kIdeographicComma = "\x81\x41";  // 、
// A notebook is a few hundred lines; a larger file is no notebook.
constexpr uint64_t kMaxNotebookBytes = 16 * 1024 * 1024;

// Valid UTF-8 with at least one character beyond ASCII: pure ASCII reads the same either way,
// and Shift-JIS text of a few names is hardly ever valid UTF-8.
bool ReadsAsUtf8(std::string_view bytes) {
  const bool beyondAscii = std::any_of(
      bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return beyondAscii && IsValidUtf8(bytes);
}

// The length of the Shift-JIS character at the start of `s`, or 0 when the bytes are none.
size_t SjisCharLength(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  if (!IsSjisLeadByte(b)) return b == 0x80 || b == 0xA0 || b >= 0xFD ? 0 : 1;
  return s.size() >= 2 && IsSjisTrailByte(static_cast<unsigned char>(s[1])) ? 2 : 0;
}

// Text is characters of the encoding without control characters; a TAB separates fields.
bool IsSjisText(std::string_view s) {
  while (!s.empty()) {
    size_t n = SjisCharLength(s);
    if (n == 0) return false;
    auto b = static_cast<unsigned char>(s[0]);
    if (n == 1 && (b < 0x20 || b == 0x7F) && b != '\t') return false;
    s.remove_prefix(n);
  }
  return true;
}

// A UTF-8 line in Shift-JIS; false when it holds bytes that are not UTF-8 or a character that
// Shift-JIS has not (the conversion writes "?" for both).
bool ConvertUtf8Line(std::string_view line, std::string& sjis) {
  sjis = Utf8ToSjis(line);
  return std::count(sjis.begin(), sjis.end(), '?') == std::count(line.begin(), line.end(), '?');
}

size_t SjisCharCount(std::string_view s) {
  size_t count = 0;
  while (!s.empty()) {
    s.remove_prefix(std::max<size_t>(1, SjisCharLength(s)));
    ++count;
  }
  return count;
}

// Without the spaces, half or full width, at both ends; walked a character at a time, so that
// the second byte of a character is never taken for a space.
std::string_view TrimSpaces(std::string_view s) {
  size_t first = std::string_view::npos;
  size_t last = 0;  // the end of the last character that is no space
  for (size_t i = 0; i < s.size();) {
    size_t n = std::max<size_t>(1, SjisCharLength(s.substr(i)));
    std::string_view c = s.substr(i, n);
    if (c != " " && c != kFullWidthSpace) {
      if (first == std::string_view::npos) first = i;
      last = i + n;
    }
    i += n;
  }
  return first == std::string_view::npos ? std::string_view() : s.substr(first, last - first);
}

// Tags are words between spaces (half or full width) and "、", taken a character at a time so
// that no second byte is mistaken for a separator.
std::vector<std::string> SplitTags(std::string_view field) {
  std::vector<std::string> tags;
  std::string word;
  auto endWord = [&] {
    if (!word.empty() && std::find(tags.begin(), tags.end(), word) == tags.end()) {
      tags.push_back(word);
    }
    word.clear();
  };
  while (!field.empty()) {
    size_t n = std::max<size_t>(1, SjisCharLength(field));
    std::string_view c = field.substr(0, n);
    if (c == " " || c == kFullWidthSpace || c == kIdeographicComma) {
      endWord();
    } else {
      word += c;
    }
    field.remove_prefix(n);
  }
  endWord();
  return tags;
}

// The fields of a line: name, mark, tags and note; the note takes the rest of the line.
std::array<std::string_view, 4> SplitFields(std::string_view line) {
  std::array<std::string_view, 4> fields{};
  for (size_t i = 0; i < 3; ++i) {
    size_t tab = line.find('\t');
    fields[i] = line.substr(0, tab);
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
  fields[3] = line;
  return fields;
}

bool SameContents(const NotebookEntry& a, const NotebookEntry& b) {
  return a.Mark == b.Mark && a.Tags == b.Tags && a.Note == b.Note;
}

// The fixed tags in the order the README lists them.
const std::vector<std::pair<std::string, NotebookRow>>& FixedTags() {
  static const std::vector<std::pair<std::string, NotebookRow>> tags = [] {
    std::vector<std::pair<std::string, NotebookRow>> t;
    auto add = [&t](NotebookRow row, std::initializer_list<const char*> words) {
      for (const char* w : words) t.emplace_back(Utf8ToSjis(w), row);
    };
    add(NotebookRow::Speed, {"スピード", "スタミナ", "パワー"});
    add(NotebookRow::Growth, {"早熟", "晩成", "持続"});
    add(NotebookRow::Distance, {"短距離", "マイル", "中距離", "長距離"});
    add(NotebookRow::Japan, {"日本向き", "欧州型", "米国型"});
    return t;
  }();
  return tags;
}

}  // namespace

NotebookRow RowOfTag(std::string_view tag) {
  for (const auto& [fixed, row] : FixedTags()) {
    if (fixed == tag) return row;
  }
  return NotebookRow::Quality;
}

const char* NotebookFailureText(NotebookFailure failure) {
  switch (failure) {
    case NotebookFailure::Unreadable:
      return "the notebook cannot be read";
    case NotebookFailure::NoName:
      return "no name";
    case NotebookFailure::NameTwice:
      return "a name given before with other contents";
    case NotebookFailure::NotText:
      return "a field that is not text";
    case NotebookFailure::LongMark:
      return "a mark of more than two characters";
  }
  return "";
}

NotebookError::NotebookError(NotebookFailure failure, int line, std::string detail)
    : std::runtime_error(std::string(line > 0 ? "line " + std::to_string(line) + ": " : "") +
                         NotebookFailureText(failure) +
                         (detail.empty()                          ? ""
                          : failure == NotebookFailure::NameTwice ? " (line " + detail + ")"
                                                                  : ": " + detail)),
      failure_(failure),
      line_(line),
      detail_(std::move(detail)) {}

std::string NotebookKey(std::string_view name, bool withAnnotation) {
  size_t bracket = name.find('(');
  std::string key = CorvaneAnalyze::NormalizeHorseName(TrimSpaces(name.substr(0, bracket)));
  if (withAnnotation && bracket != std::string_view::npos) {
    key += '\t';
    key += name.substr(bracket);
  }
  return key;
}

AncestorNotebook AncestorNotebook::Parse(std::string_view bytes) {
  bool utf8 = bytes.starts_with(kByteOrderMark);
  if (utf8) {
    bytes.remove_prefix(kByteOrderMark.size());
  } else {
    utf8 = ReadsAsUtf8(bytes);
  }
  AncestorNotebook notebook;
  std::string converted;
  int lineNumber = 0;
  while (!bytes.empty()) {
    ++lineNumber;
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (utf8) {
      if (!ConvertUtf8Line(line, converted)) {
        throw NotebookError(NotebookFailure::NotText, lineNumber);
      }
      line = converted;
    }
    if (!IsSjisText(line)) throw NotebookError(NotebookFailure::NotText, lineNumber);
    if (line.starts_with('#') || TrimSpaces(line).empty()) continue;
    const auto fields = SplitFields(line);
    NotebookEntry entry;
    entry.Name = TrimSpaces(fields[0]);
    entry.Mark = TrimSpaces(fields[1]);
    entry.Tags = SplitTags(fields[2]);
    entry.Note = TrimSpaces(fields[3]);
    entry.Line = lineNumber;
    if (NotebookKey(entry.Name, false).empty()) {
      throw NotebookError(NotebookFailure::NoName, lineNumber);
    }
    if (SjisCharCount(entry.Mark) > 2) throw NotebookError(NotebookFailure::LongMark, lineNumber);
    const std::string key = NotebookKey(entry.Name, true);
    if (auto found = notebook.byKey_.find(key); found != notebook.byKey_.end()) {
      const NotebookEntry& earlier = notebook.entries_[found->second];
      if (!SameContents(earlier, entry)) {
        throw NotebookError(NotebookFailure::NameTwice, lineNumber, std::to_string(earlier.Line));
      }
      continue;
    }
    notebook.byKey_.emplace(key, notebook.entries_.size());
    notebook.entries_.push_back(std::move(entry));
  }
  // The fixed tags first, in their order, then the others as they come.
  std::vector<std::string> others;
  auto used = [&notebook](const std::string& tag) {
    return std::any_of(notebook.entries_.begin(), notebook.entries_.end(),
                       [&tag](const NotebookEntry& e) {
                         return std::find(e.Tags.begin(), e.Tags.end(), tag) != e.Tags.end();
                       });
  };
  for (const auto& [fixed, row] : FixedTags()) {
    if (used(fixed)) notebook.tagOrder_.push_back(fixed);
  }
  for (const NotebookEntry& e : notebook.entries_) {
    for (const std::string& tag : e.Tags) {
      if (RowOfTag(tag) == NotebookRow::Quality &&
          std::find(others.begin(), others.end(), tag) == others.end()) {
        others.push_back(tag);
      }
    }
  }
  notebook.tagOrder_.insert(notebook.tagOrder_.end(), others.begin(), others.end());
  return notebook;
}

const NotebookEntry* AncestorNotebook::Find(std::string_view pedigreeName) const {
  if (entries_.empty() || pedigreeName.empty()) return nullptr;
  if (pedigreeName.find('(') != std::string_view::npos) {
    if (auto found = byKey_.find(NotebookKey(pedigreeName, true)); found != byKey_.end()) {
      return &entries_[found->second];
    }
  }
  auto found = byKey_.find(NotebookKey(pedigreeName, false));
  return found == byKey_.end() ? nullptr : &entries_[found->second];
}

AncestorNotebook LoadAncestorNotebook(const std::string& path) {
  uint64_t size = 0;
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenRegularFile(path, size), &std::fclose);
  if (!in) {
    const int osError = errno;
    throw NotebookError(
        NotebookFailure::Unreadable, 0,
        osError == 0 ? "not a regular file" : FileError::FromErrno(osError, path).Reason());
  }
  if (size > kMaxNotebookBytes) {
    throw NotebookError(NotebookFailure::Unreadable, 0, "larger than a notebook can be");
  }
  std::string bytes;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
    bytes.append(buffer, got);
    if (bytes.size() > kMaxNotebookBytes) {
      throw NotebookError(NotebookFailure::Unreadable, 0, "larger than a notebook can be");
    }
  }
  if (std::ferror(in.get())) {
    throw NotebookError(NotebookFailure::Unreadable, 0, FileError::FromErrno(EIO, path).Reason());
  }
  return AncestorNotebook::Parse(bytes);
}
