#include "platform/text_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"
#include "platform/file_system.h"

namespace {
constexpr size_t kFlushSize = 1 << 16;

// `text` with every LF as CR LF, from `to` on, which has room for twice the text; returns the
// end of what was written. Lines are found with memchr and copied whole.
char* CopyWithCrLf(std::string_view text, char* to) {
  const char* from = text.data();
  const char* const end = from + text.size();
  while (from != end) {
    const auto* lineEnd =
        static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
    if (lineEnd == nullptr) return std::copy(from, end, to);
    to = std::copy(from, lineEnd, to);
    *to++ = '\r';
    *to++ = '\n';
    from = lineEnd + 1;
  }
  return to;
}

}  // namespace

TextFileWriter::TextFileWriter(const std::string& path) : path_(path), file_(OpenFile(path, "wb")) {
  if (file_ == nullptr) throw FileError::FromErrno(errno, path_);
}

TextFileWriter::~TextFileWriter() {
  if (file_ == nullptr) return;
  if (used_ > 0) std::fwrite(buffer_.get(), 1, used_, file_);
  std::fclose(file_);
}

void AppendWithCrLf(std::string& out, std::string_view text) {
  // Copied a line at a time: pages are tens of kilobytes and written for every horse.
  while (!text.empty()) {
    size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) {
      out.append(text);
      break;
    }
    out.append(text.substr(0, lineEnd)).append("\r\n");
    text.remove_prefix(lineEnd + 1);
  }
}

// The buffer has room for twice what comes, the most that CR LF can make of it, so that the
// copying needs no checks of the room; a whole page comes in one piece. The buffer is never
// cleared before use: of a page's 150 kilobytes that would be all the work of a string's
// resize.
void TextFileWriter::Write(std::string_view text) {
  const size_t room = 2 * text.size();
  if (capacity_ - used_ < room) {
    if (used_ > 0) Flush();
    if (capacity_ < room) {
      capacity_ = std::max(room, kFlushSize + 1024);
      buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
  }
  used_ = static_cast<size_t>(CopyWithCrLf(text, buffer_.get() + used_) - buffer_.get());
  if (used_ >= kFlushSize) Flush();
}

void TextFileWriter::WriteAsIs(std::string_view text) {
  Flush();
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    throw FileError::WriteFailure(path_);
}

void TextFileWriter::Flush() {
  if (used_ == 0) return;
  errno = 0;
  size_t written = std::fwrite(buffer_.get(), 1, used_, file_);
  if (written != used_) {
    used_ = 0;
    throw FileError::WriteFailure(path_);
  }
  used_ = 0;
}

void TextFileWriter::Close() {
  if (file_ == nullptr) return;
  Flush();
  errno = 0;
  bool failed = std::fflush(file_) != 0;
  failed = std::fclose(file_) != 0 || failed;
  file_ = nullptr;
  if (failed) throw FileError::WriteFailure(path_);
}
