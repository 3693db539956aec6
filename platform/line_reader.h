// Text files read line by line as a C text-mode stream with a 255-byte buffer yields them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// CR LF is delivered as LF (a lone CR stays as it is). A line is delivered in pieces of at
// most 254 bytes, its LF included; each piece counts as a line of its own. Bytes, NUL
// included, are passed on unchanged.
class LineReader {
 public:
  static constexpr size_t kMaxPiece = 254;

  virtual ~LineReader() = default;

  // The next piece into `piece`; false at the end of the input.
  bool ReadLine(std::string& piece);
  // The next piece as a view into the reader's own buffer, valid until the next call.
  bool ReadLine(std::string_view& piece) {
    if (text_.size() - next_ < kMaxPiece && !atEnd_) FillForPiece();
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

 protected:
  // Replaces `chunk` with the following bytes of the input; false, with nothing more to give,
  // at its end.
  virtual bool ReadChunk(std::string& chunk) = 0;

 private:
  void FillForPiece();
  void AppendJoined(std::string_view raw);

  // The input with CR LF already joined; the pieces are cut from it from `next_` on. It holds
  // a chunk or two at a time, so that cutting a piece is a search for LF and nothing more.
  std::string text_;
  size_t next_ = 0;
  std::string chunk_;
  bool crHeld_ = false;  // the last chunk ended in a CR that an LF may still join
  bool atEnd_ = false;
};

// Lines of a byte string held in memory.
class StringLineReader : public LineReader {
 public:
  explicit StringLineReader(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  bool ReadChunk(std::string& chunk) override;

 private:
  std::string bytes_;
  bool given_ = false;
};

// Lines of a file. Opening and reading failures raise FileError with the path, and so does a
// path that names no regular file (a FIFO would block the open, a device never end) and a
// file of more than `maxBytes` bytes, which `fileKind` ("a PED file") never is.
class TextFileReader : public LineReader {
 public:
  // Large enough for a whole pedigree file in one read.
  static constexpr size_t kChunkSize = 64 * 1024;

  TextFileReader(const std::string& path, uint64_t maxBytes, std::string_view fileKind);
  ~TextFileReader() override;
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

 protected:
  bool ReadChunk(std::string& chunk) override;

 private:
  [[noreturn]] void ThrowTooLarge() const;

  std::string path_;
  uint64_t maxBytes_;
  std::string fileKind_;
  uint64_t bytesRead_ = 0;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
};
