#include "platform/text_file_writer.h"

#include <cerrno>

#include "platform/file_error.h"

namespace {
constexpr size_t kFlushSize = 1 << 16;

FileError WriteFailure(const std::string& path) {
  int osError = errno ? errno : EIO;
  FileError cause = FileError::FromErrno(osError, path);
  return FileError(FileCause::DiskFull, osError, path, cause.what());
}
}  // namespace

TextFileWriter::TextFileWriter(const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "wb")) {
  if (file_ == nullptr) throw FileError::FromErrno(errno, path_);
  buffer_.reserve(kFlushSize + 1024);
}

TextFileWriter::~TextFileWriter() {
  if (file_ == nullptr) return;
  if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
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

void TextFileWriter::Write(std::string_view text) {
  // A whole page comes in one piece: room for it and its CR bytes (a line is rarely shorter
  // than eight bytes) saves regrowing the buffer on the way.
  buffer_.reserve(buffer_.size() + text.size() + text.size() / 8);
  AppendWithCrLf(buffer_, text);
  if (buffer_.size() >= kFlushSize) Flush();
}

void TextFileWriter::Flush() {
  errno = 0;
  size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  if (written != buffer_.size()) {
    buffer_.clear();
    throw WriteFailure(path_);
  }
  buffer_.clear();
}

void TextFileWriter::Close() {
  if (file_ == nullptr) return;
  Flush();
  errno = 0;
  bool failed = std::fflush(file_) != 0;
  failed = std::fclose(file_) != 0 || failed;
  file_ = nullptr;
  if (failed) throw WriteFailure(path_);
}
