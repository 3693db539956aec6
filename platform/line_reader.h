// Text files read line by line as a C text-mode stream with a 255-byte buffer yields them.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// One line of a text held whole, as LineReader cuts it, found without changing the text.
struct TextLine {
  size_t Start = 0;
  // The bytes the line delivers: its text and its LF, a CR LF joined into that LF.
  size_t Size = 0;
  // Where the next line starts: after the line's LF, or at the text's end.
  size_t Next = 0;
  // The line ends with an LF, rather than with the text.
  bool EndsWithLf = false;
  // The line's LF stands for a CR LF: the text holds the CR at Start + Size - 1.
  bool JoinsCrLf = false;
};

// The first LF of [from, end), or null. Most lines are a few dozen bytes, too short for the
// library's search to pay for its start.
inline const char* FindLf(const char* from, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - from >= 16; from += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, lf)));
    if (found != 0) return from + std::countr_zero(found);
  }
#endif
  return static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
}

// The line of `text` that starts at `start`, which is below the text's size.
inline TextLine LineAt(std::string_view text, size_t start) {
  TextLine line;
  line.Start = start;
  const char* from = text.data() + start;
  const char* lf = FindLf(from, text.data() + text.size());
  if (lf == nullptr) {
    line.Size = text.size() - start;
    line.Next = text.size();
    return line;
  }
  line.Next = static_cast<size_t>(lf - text.data()) + 1;
  line.Size = line.Next - start;
  line.EndsWithLf = true;
  line.JoinsCrLf = lf != from && lf[-1] == '\r';
  if (line.JoinsCrLf) --line.Size;
  return line;
}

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
  // Finds the end of the line that starts at next_, and joins its CR LF.
  void FindLineEnd() {
    const TextLine line = LineAt(Input(), next_);
    lineStop_ = line.Start + line.Size;
    lineNext_ = line.Next;
    if (line.JoinsCrLf) text_[lineStop_ - 1] = '\n';  // the line now ends one byte earlier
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
