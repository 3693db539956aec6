// Text files read line by line as a C text-mode stream with a 255-byte buffer yields them.
#pragma once

#include <cstdio>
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

 protected:
  // Points [next_, end_) at the following bytes of the input; false, with nothing more to
  // give, at its end. Lines are copied in runs from this window, not byte by byte.
  virtual bool Refill() = 0;
  const char* next_ = nullptr;
  const char* end_ = nullptr;

 private:
  static constexpr int kEnd = -1;
  static constexpr int kNothingHeld = kEnd - 1;
  void AppendPlainRun(std::string& piece);
  int NextByte();  // the next raw byte (0 to 255), or kEnd
  int NextTextByte();
  int held_ = kNothingHeld;  // a byte read ahead after a lone CR, kEnd included, or none
};

// Lines of a byte string held in memory.
class StringLineReader : public LineReader {
 public:
  explicit StringLineReader(std::string bytes) : bytes_(std::move(bytes)) {}

 protected:
  bool Refill() override;

 private:
  std::string bytes_;
  bool given_ = false;
};

// Lines of a file. Opening and reading failures raise FileError with the path.
class TextFileReader : public LineReader {
 public:
  explicit TextFileReader(const std::string& path);
  ~TextFileReader() override;
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

 protected:
  bool Refill() override;

 private:
  std::string path_;
  std::FILE* file_;
  char buffer_[4096];
};
