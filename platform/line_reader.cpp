#include "platform/line_reader.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_error.h"

bool LineReader::ReadLine(std::string& piece) {
  piece.clear();
  while (piece.size() < kMaxPiece) {
    AppendPlainRun(piece);
    if (piece.size() >= kMaxPiece) break;
    int b = NextTextByte();
    if (b == kEnd) break;
    piece.push_back(static_cast<char>(b));
    if (b == '\n') break;
  }
  return !piece.empty();
}

// Bytes up to the next CR or LF, as far as the piece has room and the window reaches; the
// line ends themselves take the byte-wise path, which joins CR LF.
void LineReader::AppendPlainRun(std::string& piece) {
  if (held_ != kNothingHeld) return;
  if (next_ == end_ && !Refill()) return;
  size_t room = kMaxPiece - piece.size();
  const char* stop = next_ + std::min(room, static_cast<size_t>(end_ - next_));
  const char* p = next_;
  while (p != stop && *p != '\n' && *p != '\r') ++p;
  piece.append(next_, p);
  next_ = p;
}

int LineReader::NextByte() {
  if (next_ == end_ && !Refill()) return kEnd;
  return static_cast<unsigned char>(*next_++);
}

int LineReader::NextTextByte() {
  int b;
  if (held_ != kNothingHeld) {
    b = held_;
    held_ = kNothingHeld;
  } else {
    b = NextByte();
  }
  if (b != '\r') return b;
  int next = NextByte();
  if (next == '\n') return '\n';
  held_ = next;
  return '\r';
}

bool StringLineReader::Refill() {
  if (given_ || bytes_.empty()) return false;
  given_ = true;
  next_ = bytes_.data();
  end_ = next_ + bytes_.size();
  return true;
}

TextFileReader::TextFileReader(const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "rb")) {
  if (file_ == nullptr) throw FileError::FromErrno(errno, path_);
}

TextFileReader::~TextFileReader() { std::fclose(file_); }

bool TextFileReader::Refill() {
  size_t size = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (size == 0 && std::ferror(file_)) throw FileError::FromErrno(errno ? errno : EIO, path_);
  next_ = buffer_;
  end_ = buffer_ + size;
  return size > 0;
}
