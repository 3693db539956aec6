#include "platform/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

bool LineReader::ReadLine(std::string& piece) {
  std::string_view view;
  bool read = ReadLine(view);
  piece.assign(view);
  return read;
}

bool LineReader::ReadLine(std::string_view& piece) {
  FillForPiece();
  size_t size = std::min(text_.size() - next_, kMaxPiece);
  if (size == 0) return false;
  const char* start = text_.data() + next_;
  if (const void* lf = std::memchr(start, '\n', size)) {
    size = static_cast<const char*>(lf) - start + 1;
  }
  piece = {start, size};
  next_ += size;
  return true;
}

// Reads on until a whole piece lies ahead of `next_`, or the input ends. The bytes already
// given are dropped first, so the text never holds much more than a chunk.
void LineReader::FillForPiece() {
  if (text_.size() - next_ >= kMaxPiece || atEnd_) return;
  text_.erase(0, next_);
  next_ = 0;
  while (text_.size() < kMaxPiece && !atEnd_) {
    if (ReadChunk(chunk_)) {
      AppendJoined(chunk_);
    } else {
      atEnd_ = true;
      if (crHeld_) text_.push_back('\r');
    }
  }
}

// A CR at the end of a chunk waits for the next one, whose first byte decides whether it
// ends a line.
void LineReader::AppendJoined(std::string_view raw) {
  if (crHeld_ && !raw.empty()) {
    crHeld_ = false;
    if (raw[0] != '\n') text_.push_back('\r');  // else the LF is appended with the rest
  }
  for (size_t cr; (cr = raw.find('\r')) != std::string_view::npos;) {
    text_.append(raw.substr(0, cr));
    if (cr + 1 == raw.size()) {
      crHeld_ = true;
      return;
    }
    if (raw[cr + 1] != '\n') text_.push_back('\r');
    raw.remove_prefix(cr + 1);  // a joined LF stays at the front and is appended as text
  }
  text_.append(raw);
}

bool StringLineReader::ReadChunk(std::string& chunk) {
  if (given_ || bytes_.empty()) return false;
  given_ = true;
  chunk = std::move(bytes_);
  return true;
}

TextFileReader::TextFileReader(const std::string& path)
    : path_(path), file_(std::fopen(path.c_str(), "rb")) {
  if (file_ == nullptr) throw FileError::FromErrno(errno, path_);
}

TextFileReader::~TextFileReader() { std::fclose(file_); }

bool TextFileReader::ReadChunk(std::string& chunk) {
  chunk.resize(kChunkSize);
  size_t size = std::fread(chunk.data(), 1, kChunkSize, file_);
  if (size == 0 && std::ferror(file_)) throw FileError::FromErrno(errno ? errno : EIO, path_);
  chunk.resize(size);
  return size > 0;
}
