#include "platform/line_reader.h"

#include <cerrno>

#include "platform/file_error.h"

bool LineReader::ReadLine(std::string& piece) {
  piece.clear();
  while (piece.size() < kMaxPiece) {
    int b = NextTextByte();
    if (b == kEnd) break;
    piece.push_back(static_cast<char>(b));
    if (b == '\n') break;
  }
  return !piece.empty();
}

int LineReader::NextTextByte() {
  int b;
  if (held_ >= kEnd) {
    b = held_;
    held_ = kEnd - 1;
  } else {
    b = NextByte();
  }
  if (b != '\r') return b;
  int next = NextByte();
  if (next == '\n') return '\n';
  held_ = next;
  return '\r';
}

int StringLineReader::NextByte() {
  if (pos_ >= bytes_.size()) return kEnd;
  return static_cast<unsigned char>(bytes_[pos_++]);
}

TextFileReader::TextFileReader(const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "rb")) {
  if (file_ == nullptr) throw FileError::FromErrno(errno, path_);
}

TextFileReader::~TextFileReader() { std::fclose(file_); }

int TextFileReader::NextByte() {
  if (pos_ == size_ && !Refill()) return kEnd;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

bool TextFileReader::Refill() {
  size_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  pos_ = 0;
  if (size_ == 0 && std::ferror(file_)) throw FileError::FromErrno(errno ? errno : EIO, path_);
  return size_ > 0;
}
