// Text files read line by line as a C text-mode stream with a 255-byte buffer yields them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// CR LF is delivered as LF (a lone CR stays as it is). A line is delivered in pieces of at
// most 254 bytes, its LF included; each piece counts as a line of its own. Bytes, NUL
// included, are passed on unchanged.
//
// The reader works on the whole input at once: a pedigree file is a few tens of kilobytes,
// read in one piece, and its lines are cut from it where they stand, with one search for
// the line ends. A CR before an LF is joined with it in place.
class LineReader {
 public:
  static constexpr size_t kMaxPiece = 254;

  virtual ~LineReader() = default;

  // The next piece into `piece`; false at the end of the input.
  bool ReadLine(std::string& piece);
  // The whole input; as it was read until the first piece is taken.
  std::string_view Input() const { return {text_, size_}; }
  // The next piece as a view into the reader's input, valid as long as the reader.
  bool ReadLine(std::string_view& piece) {
    if (next_ == size_) return false;
    if (next_ == lineNext_) FindLineEnd();
    size_t size = std::min(lineStop_ - next_, kMaxPiece);
    piece = {text_ + next_, size};
    next_ += size;
    if (next_ == lineStop_) next_ = lineNext_;
    return true;
  }

 protected:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The whole input, which the reader may change in place; it must outlive the reading.
  void SetInput(char* text, size_t size);

 private:
  // Finds the end of the line that starts at next_.
  void FindLineEnd() {
    char* start = text_ + next_;
    auto* lf = static_cast<char*>(std::memchr(start, '\n', size_ - next_));
    if (lf == nullptr) {
      lineStop_ = lineNext_ = size_;
      return;
    }
    lineNext_ = static_cast<size_t>(lf - text_) + 1;
    lineStop_ = lineNext_;
    if (lf != start && lf[-1] == '\r') {
      lf[-1] = '\n';  // the line now ends one byte earlier, with its LF
      --lineStop_;
    }
  }

  char* text_ = nullptr;
  size_t size_ = 0;
  size_t next_ = 0;      // the next byte to deliver
  size_t lineStop_ = 0;  // the end of the current line, its (joined) LF included
  size_t lineNext_ = 0;  // where the next line starts
};

// Lines of a byte string held in memory.
class StringLineReader : public LineReader {
 public:
  explicit StringLineReader(std::string bytes);

 private:
  std::string bytes_;
};

// Lines of a file, read whole at once into a buffer that the caller may keep from file to
// file, so that a batch of files reuses one piece of memory. A file is read in as many reads
// as its size needs and no more; one whose size the system does not give, until its end.
// Opening and reading failures raise FileError with the path, and so does a path that names
// no regular file (a FIFO would block the open, a device never end) and a file of more than
// `maxBytes` bytes, which `fileKind` ("a PED file") never is.
class TextFileReader : public LineReader {
 public:
  TextFileReader(const std::string& path, uint64_t maxBytes, std::string_view fileKind,
                 std::string& buffer);
  TextFileReader(const std::string& path, uint64_t maxBytes, std::string_view fileKind)
      : TextFileReader(path, maxBytes, fileKind, ownBuffer_) {}

 private:
  std::string ownBuffer_;
};
