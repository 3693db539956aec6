#include "platform/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_error.h"
#include "platform/file_system.h"

bool LineReader::ReadLine(std::string& piece) {
  std::string_view view;
  bool read = ReadLine(view);
  piece.assign(view);
  return read;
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
// ends a line. The text grows once per chunk, and the bytes between CRs are copied in runs.
void LineReader::AppendJoined(std::string_view raw) {
  size_t old = text_.size();
  text_.resize(old + raw.size() + 1);  // the held CR, at most, comes on top
  char* out = text_.data() + old;
  if (crHeld_ && !raw.empty()) {
    crHeld_ = false;
    if (raw[0] != '\n') *out++ = '\r';  // else the LF is copied with the rest
  }
  const char* p = raw.data();
  const char* end = p + raw.size();
  while (p < end) {
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
    const char* runEnd = cr ? cr : end;
    std::memcpy(out, p, runEnd - p);
    out += runEnd - p;
    if (cr == nullptr) break;
    if (cr + 1 == end) {
      crHeld_ = true;
      break;
    }
    if (cr[1] != '\n') *out++ = '\r';
    p = cr + 1;  // a joined LF stays at the front and is copied as text
  }
  text_.resize(out - text_.data());
}

bool StringLineReader::ReadChunk(std::string& chunk) {
  if (given_ || bytes_.empty()) return false;
  given_ = true;
  chunk = std::move(bytes_);
  return true;
}

namespace {

// "4 MiB" for a whole number of MiB, else the bytes.
std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

TextFileReader::TextFileReader(const std::string& path, uint64_t maxBytes,
                               std::string_view fileKind)
    : path_(path), maxBytes_(maxBytes), fileKind_(fileKind) {
  uint64_t size = 0;
  file_ = OpenRegularFile(path_, size);
  if (file_ == nullptr && errno == 0) {
    throw FileError(FileCause::NotRegularFile, 0, path_, "Not a regular file");
  }
  if (file_ == nullptr) throw FileError::FromErrno(errno, path_);
  if (size > maxBytes_) {
    std::fclose(file_);
    ThrowTooLarge();
  }
}

void TextFileReader::ThrowTooLarge() const {
  throw FileError(FileCause::TooLarge, EFBIG, path_,
                  "Larger than " + SizeText(maxBytes_) + ", more than " + fileKind_ + " holds");
}

TextFileReader::~TextFileReader() { std::fclose(file_); }

// The bytes are read into a buffer that is never cleared first: a string resized to the chunk
// size would be filled with zeros for every chunk, only to be overwritten.
bool TextFileReader::ReadChunk(std::string& chunk) {
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kChunkSize);
  size_t size = std::fread(buffer_.get(), 1, kChunkSize, file_);
  if (size == 0 && std::ferror(file_)) throw FileError::FromErrno(errno ? errno : EIO, path_);
  // A file that grew after it was opened is held to the same limit.
  bytesRead_ += size;
  if (bytesRead_ > maxBytes_) ThrowTooLarge();
  chunk.assign(buffer_.get(), size);
  return size > 0;
}
