/*
 * Treats an INI text as a list of whole lines and ties it to a file on disk. Lookups and edits
 * both go through Content, SectionName and ParseKeyLine, so they agree on what is a header, a
 * comment or a key. A read loads the file, searches it and drops it; a write loads it, replaces or
 * adds lines and hands the whole text to ReplaceFile. Nothing is cached between calls, so a read
 * sees what is on disk at that moment.
 */
#include "platform/profile.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/file_error.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"

namespace {

constexpr std::string_view kBlanks = " \t";

// Copies nothing: the result points into the text behind `s` and is valid only as long as that
// text is neither changed nor freed.
std::string_view Trim(std::string_view s) {
  size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The line without its line ending.
std::string_view Content(const std::string& line) {
  std::string_view s = line;
  // The LF must go first, since a CR before it is not yet the last byte. A last line that ends in
  // a lone CR loses that CR too.
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return s;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view content) {
  std::string_view s = Trim(content);
  if (s.empty() || s.front() != '[') return std::nullopt;
  // Text after the "]" is ignored, so "[ options ] x" names the section "options". A "[" without a
  // "]" is no header.
  size_t close = s.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(s.substr(1, close - 1));
}

bool IsComment(std::string_view content) {
  std::string_view s = Trim(content);
  return s.empty() || s.front() == ';';
}

// A "key=value" line; a line without "=" is a key with an empty value.
struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view content) {
  // An unclosed "[abc" passes this test and is taken for a key of that name.
  if (IsComment(content) || SectionName(content)) return std::nullopt;
  size_t eq = content.find('=');
  if (eq == std::string_view::npos) return KeyLine{Trim(content), {}};
  // Only the first "=" divides the line: "a = b=c" gives the key "a" and the value "b=c".
  return KeyLine{Trim(content.substr(0, eq)), Trim(content.substr(eq + 1))};
}

std::string OneLine(std::string_view value) {
  std::string s(value);
  for (char& c : s) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

// The file's bytes; nothing for a missing file. A file that exists but cannot be read
// raises FileError when `mustRead` is set, so that a write never replaces what it could not
// keep.
std::string ReadWholeFile(const std::string& path, bool mustRead) {
  // Cleared so that an open that fails without setting errno is reported as EIO and not as some
  // earlier error.
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenFile(path, "rb"), &std::fclose);
  if (!in) {
    int osError = errno ? errno : EIO;
    if (mustRead && osError != ENOENT) throw FileError::FromErrno(osError, path);
    return {};
  }
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, got);
  // Without `mustRead`, a read that fails midway gives the bytes that came before the failure.
  if (std::ferror(in.get()) && mustRead) throw FileError::FromErrno(EIO, path);
  return text;
}

void CreateParentFolder(const std::string& path) {
  std::filesystem::path parent = PathOf(path).parent_path();
  if (parent.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  // The system's own error code is mapped to the portable condition first, because FromErrno takes
  // errno values. A folder that already exists sets no error.
  if (ec) throw FileError::FromErrno(ec.default_error_condition().value(), PathText(parent));
}

}  // namespace

ProfileText::ProfileText(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    // The LF stays with its line: "a\nb" becomes "a\n" and "b". Joining the lines therefore gives
    // back the same bytes, which Text relies on.
    size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines_.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
}

std::optional<size_t> ProfileText::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::optional<std::string_view> name = SectionName(Content(lines_[i]));
    if (name && EqualNoCase(*name, section)) return i;
  }
  return std::nullopt;
}

// The index of the next section's header, or the end of the text.
size_t ProfileText::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && !SectionName(Content(lines_[i]))) ++i;
  return i;
}

std::optional<std::string> ProfileText::Find(std::string_view section, std::string_view key) const {
  std::optional<size_t> header = FindSection(section);
  if (!header) return std::nullopt;
  for (size_t i = *header + 1; i < SectionEnd(*header); ++i) {
    std::optional<KeyLine> line = ParseKeyLine(Content(lines_[i]));
    if (line && EqualNoCase(line->key, key)) return std::string(line->value);
  }
  return std::nullopt;
}

// The first line decides for the whole text; a text without lines gets "\n".
std::string ProfileText::LineEnding() const {
  bool crlf = !lines_.empty() && lines_.front().ends_with("\r\n");
  return crlf ? "\r\n" : "\n";
}

void ProfileText::InsertLine(size_t at, std::string content) {
  std::string ending = LineEnding();
  // A last line without an ending is closed first, or the new line would run on from it:
  // "UseCSS=1" and "UseDHTML=0" would become one line.
  if (at > 0 && !lines_[at - 1].ends_with('\n')) lines_[at - 1] += ending;
  content += ending;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(content));
}

void ProfileText::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::optional<size_t> header = FindSection(section);
  if (!header) {
    std::string sectionHeader(1, '[');  // built in steps: GCC 12 warns falsely on "[" + ...
    sectionHeader.append(section).push_back(']');
    InsertLine(lines_.size(), std::move(sectionHeader));
    InsertLine(lines_.size(), std::string(key) + "=" + OneLine(value));
    return;
  }
  size_t end = SectionEnd(*header);
  // Starting at the header puts the first key of an empty section directly below it.
  size_t lastKey = *header;
  for (size_t i = *header + 1; i < end; ++i) {
    std::optional<KeyLine> line = ParseKeyLine(Content(lines_[i]));
    if (!line) continue;
    if (EqualNoCase(line->key, key)) {
      // What Content cuts off is the ending: "outpattern=2\r\n" has 12 bytes of content, so "\r\n"
      // is kept for the new line.
      std::string ending = lines_[i].substr(Content(lines_[i]).size());
      // line->key points into the line being replaced; this works because the new text is built in
      // full before it is assigned. The key keeps the file's spelling, but blanks around it and
      // the "=" are dropped.
      lines_[i] = std::string(line->key) + "=" + OneLine(value) + ending;
      return;
    }
    lastKey = i;
  }
  // After the section's last key, so that blank lines and comments before the next section
  // stay where they were.
  InsertLine(lastKey + 1, std::string(key) + "=" + OneLine(value));
}

std::string ProfileText::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line;
  return text;
}

int32_t ParseProfileInt(std::string_view value) {
  value = Trim(value);
  bool negative = false;
  if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  // Unsigned, so that overflow wraps instead of being undefined: "4294967297" is 2^32 + 1 and
  // comes to 1. The sign is applied at the end by subtracting from 0, also modulo 2^32.
  uint32_t magnitude = 0;
  for (char c : value) {
    if (c < '0' || c > '9') break;
    magnitude = magnitude * 10 + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
}

// With `mustRead` false, a file that cannot be opened reads as an empty text, and the callers fall
// back to their defaults.
ProfileText Profile::Read() const { return ProfileText(ReadWholeFile(path_, false)); }

std::string Profile::GetString(std::string_view section, std::string_view key,
                               std::string_view defaultValue) const {
  std::optional<std::string> value = Read().Find(section, key);
  return value ? *value : std::string(defaultValue);
}

int32_t Profile::GetInt(std::string_view section, std::string_view key,
                        int32_t defaultValue) const {
  std::optional<std::string> value = Read().Find(section, key);
  // Only an empty value counts as missing here; a value such as "x" goes on to ParseProfileInt and
  // reads as 0.
  if (!value || value->empty()) return defaultValue;
  return ParseProfileInt(*value);
}

void Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  ProfileText text(ReadWholeFile(path_, true));
  text.Set(section, key, value);
  // Comes after the read and the edit, so that an unreadable profile raises its error before
  // anything on disk is touched, and before ReplaceFile, which needs the folder for its temporary
  // file.
  CreateParentFolder(path_);
  ReplaceFile(path_, text.Text());
}

void Profile::WriteInt(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}
