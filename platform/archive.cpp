/*
 * Encodes and decodes integers and counted strings through one string buffer that serves both
 * directions. When loading, Refill replaces the buffer's contents, the readers move pos_ and
 * offset_ forward together, and a field's starting offset is kept so that ThrowDamage can name it.
 * When storing, pieces gather in the buffer and WriteBuffer empties it into the file. A memory
 * archive has no file: its buffer is the whole input or output. The tail of a stored file stays in
 * the buffer until Close, which therefore has to come last.
 */
#include "platform/archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/codepage.h"

namespace {

constexpr unsigned kWideMark = 0xFF;     // a longer prefix follows
constexpr unsigned kUtf16Mark = 0xFFFE;  // after FF: the text is UTF-16
constexpr unsigned kLongMark = 0xFFFF;   // after FF: a 32-bit length follows
// The 16-bit values FFFE and FFFF are taken by the two marks, so a text of 65534 bytes already
// needs the 32-bit form.
constexpr uint64_t kLargest16 = 0xFFFD;  // the longest text with a 16-bit length

// "none remain", "only 1 remains", "only 12 remain".
std::string RemainPhrase(uint64_t count) {
  if (count == 0) return "none remain";
  if (count == 1) return "only 1 remains";
  return "only " + std::to_string(count) + " remain";
}

}  // namespace

Archive::Archive(Direction direction, std::string path, std::string fileKind)
    : direction_(direction), path_(std::move(path)), fileKind_(std::move(fileKind)) {}

Archive::Archive(Direction direction, std::FILE* file, std::string path, std::string fileKind)
    : Archive(direction, std::move(path), std::move(fileKind)) {
  file_ = file;
  struct stat st;
  // Only a regular file has a size to trust here; a pipe keeps kUnknownSize. The size counts from
  // the start of the file and offset_ from 0, so Remaining is right only if the file is positioned
  // at its start.
  if (IsLoading() && ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
    size_ = static_cast<uint64_t>(st.st_size);
  }
  buffer_.reserve(kBufferSize);
}

Archive Archive::LoadingFrom(std::string bytes, std::string path, std::string fileKind) {
  Archive ar(Direction::Load, std::move(path), std::move(fileKind));
  // Taken before the move, after which `bytes` no longer has a dependable size.
  ar.size_ = bytes.size();
  ar.buffer_ = std::move(bytes);
  return ar;
}

Archive Archive::StoringToMemory() { return Archive(Direction::Store, "", ""); }

// ---- Loading ----

uint64_t Archive::Remaining() const {
  // The minimum keeps the subtraction from wrapping when a file has grown since its size was taken
  // and offset_ has passed size_.
  return size_ == kUnknownSize ? kUnknownSize : size_ - std::min(size_, offset_);
}

// Call this only when the buffer is used up: its contents are overwritten, and views into it go
// stale.
bool Archive::Refill() {
  if (file_ == nullptr) return false;
  buffer_.resize(kBufferSize);
  errno = 0;
  size_t got = std::fread(buffer_.data(), 1, kBufferSize, file_);
  buffer_.resize(got);
  pos_ = 0;
  // Bytes that arrived before a read error are handed out first; the error is raised by a call
  // that gets none. EIO stands in when the system left errno unset.
  if (got == 0 && std::ferror(file_)) throw FileError::FromErrno(errno ? errno : EIO, path_);
  return got > 0;
}

// Appends up to `count` bytes to `out`, as many as the input still holds, and returns how
// many. The string grows only by bytes that were really there.
uint64_t Archive::Take(std::string& out, uint64_t count) {
  uint64_t got = 0;
  while (got < count) {
    if (pos_ == buffer_.size() && !Refill()) break;
    // With 10 bytes left in the buffer and 25 wanted, the first piece is 10 and the next turn
    // refills for the other 15.
    size_t piece = static_cast<size_t>(std::min<uint64_t>(count - got, buffer_.size() - pos_));
    out.append(buffer_.data() + pos_, piece);
    pos_ += piece;
    got += piece;
  }
  offset_ += got;
  return got;
}

// The next byte of the input, or -1 at its end.
int Archive::NextByte() {
  if (pos_ == buffer_.size() && !Refill()) return -1;
  ++offset_;
  // Without the unsigned cast a byte FF could come out as -1 and pass for the end of the input.
  return static_cast<unsigned char>(buffer_[pos_++]);
}

uint64_t Archive::TakeLittleEndian(int bytes, uint64_t& got) {
  uint64_t value = 0;
  for (got = 0; got < static_cast<uint64_t>(bytes); ++got) {
    int byte = NextByte();
    if (byte < 0) break;
    // The bytes 2C 01 give 0x2C + (0x01 << 8) = 300. If the input ends early, `got` tells the
    // caller how many bytes the partial value holds.
    value |= static_cast<uint64_t>(byte) << (8 * got);
  }
  return value;
}

void Archive::ThrowDamage(FileCause cause, uint64_t fieldStart, const std::string& detail) const {
  throw FileError(cause, 0, path_,
                  fileKind_ + " is damaged at byte " + std::to_string(fieldStart) + ": " + detail);
}

void Archive::ExpectEnd(std::string_view what) {
  uint64_t start = offset_;
  // Taking a byte also works for an input of unknown size, where Remaining has no answer.
  if (NextByte() < 0) return;
  ThrowDamage(FileCause::Damaged, start, "bytes follow " + std::string(what) + ".");
}

int32_t Archive::ReadInt32(std::string_view what) {
  uint64_t start = offset_;
  uint64_t got = 0;
  uint64_t value = TakeLittleEndian(4, got);
  if (got == 0)
    ThrowDamage(FileCause::EndOfFile, start, "it ends before " + std::string(what) + ".");
  if (got < 4) {
    ThrowDamage(FileCause::EndOfFile, start,
                std::string(what) + " needs 4 bytes but " + RemainPhrase(got) + ".");
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

uint64_t Archive::ReadLengthPart(int bytes, uint64_t fieldStart, std::string_view what) {
  uint64_t got = 0;
  uint64_t value = TakeLittleEndian(bytes, got);
  if (got == static_cast<uint64_t>(bytes)) return value;
  // An unmoved offset means that not one byte of the field was there. After a leading FF the
  // offset has moved on, and the end lies inside the length.
  if (offset_ == fieldStart) {
    ThrowDamage(FileCause::EndOfFile, fieldStart, "it ends before " + std::string(what) + ".");
  }
  ThrowDamage(FileCause::EndOfFile, fieldStart,
              "it ends inside the length of " + std::string(what) + ".");
}

uint64_t Archive::ReadLength(uint64_t fieldStart, std::string_view what, bool allowUtf16,
                             bool& utf16) {
  uint64_t length = ReadLengthPart(1, fieldStart, what);
  if (length < kWideMark) return length;
  length = ReadLengthPart(2, fieldStart, what);
  // The mark counts once. In the nested call FFFE is an ordinary length of 65534, which also
  // limits the recursion to one level. fieldStart is passed on unchanged, so errors still point at
  // the first FF.
  if (allowUtf16 && length == kUtf16Mark) {
    utf16 = true;
    return ReadLength(fieldStart, what, false, utf16);
  }
  if (length < kLongMark) return length;
  return ReadLengthPart(4, fieldStart, what);
}

std::string Archive::ReadText(uint64_t bytes, uint64_t fieldStart, std::string_view what) {
  auto announced = [&](uint64_t remaining) {
    ThrowDamage(FileCause::Damaged, fieldStart,
                std::string(what) + " of " + std::to_string(bytes) + " bytes is announced but " +
                    RemainPhrase(remaining) + ".");
  };
  if (bytes > Remaining()) announced(Remaining());
  std::string text;
  // With an unknown size the check above cannot refuse anything, so no memory is set aside on the
  // word of the prefix; the text grows as bytes arrive.
  if (size_ != kUnknownSize) text.reserve(static_cast<size_t>(bytes));
  uint64_t got = Take(text, bytes);
  if (got < bytes) announced(got);
  return text;
}

std::string Archive::ReadCountedString(std::string_view what) {
  std::string scratch;
  std::string_view text = ReadCountedView(what, scratch);
  // An empty scratch means that the text lies in the buffer or is itself empty; copying the view
  // is right for both.
  return scratch.empty() ? std::string(text) : scratch;
}

std::string_view Archive::ReadCountedView(std::string_view what, std::string& scratch) {
  scratch.clear();
  // Most texts are short and lie whole in the buffer, one-byte length and all.
  if (pos_ < buffer_.size()) {
    size_t length = static_cast<unsigned char>(buffer_[pos_]);
    // The comparison is strict because the prefix takes a byte too: 02 41 42 has 3 bytes left and
    // 2 < 3, while 02 41 fails and goes the long way, which can refill.
    if (length < kWideMark && length < buffer_.size() - pos_) {
      std::string_view text(buffer_.data() + pos_ + 1, length);
      pos_ += 1 + length;
      offset_ += 1 + length;
      return text;
    }
  }
  uint64_t start = offset_;
  bool utf16 = false;
  uint64_t length = ReadLength(start, what, true, utf16);
  // UTF-16 lengths count code units, so 2 units are 4 bytes. Doubling the largest 32-bit length
  // still fits 64 bits.
  scratch = ReadText(utf16 ? 2 * length : length, start, what);
  if (utf16) scratch = Utf16LeToSjis(scratch);
  return scratch;
}

std::string_view Archive::PeekCountedView(int ahead) const {
  size_t at = pos_;
  for (int i = 0;; ++i) {
    if (at >= buffer_.size()) return {};
    size_t length = static_cast<unsigned char>(buffer_[at]);
    if (length >= kWideMark || length >= buffer_.size() - at) return {};
    // In 01 78 02 41 42 with `ahead` 1, the first turn hops 2 bytes and the second returns "AB".
    // An empty result may also be a real empty string, so it can serve only as a hint.
    if (i == ahead) return {buffer_.data() + at + 1, length};
    at += 1 + length;
  }
}

// ---- Storing ----

void Archive::WriteBuffer() {
  if (buffer_.empty()) return;
  size_t size = buffer_.size();
  errno = 0;
  size_t written = std::fwrite(buffer_.data(), 1, size, file_);
  // Emptied before the result is checked, so a later Close does not write the same bytes again
  // after a failure.
  buffer_.clear();
  if (written != size) throw FileError::WriteFailure(path_);
}

void Archive::Put(std::string_view bytes) {
  // Most pieces fit into what the buffer has left, and a memory archive holds everything.
  if (file_ == nullptr || bytes.size() < kBufferSize - buffer_.size()) {
    buffer_.append(bytes);
    return;
  }
  while (!bytes.empty()) {
    size_t piece = std::min(bytes.size(), kBufferSize - buffer_.size());
    buffer_.append(bytes.substr(0, piece));
    bytes.remove_prefix(piece);
    // Emptying the buffer as soon as it is full leaves room for the next turn; with no room, the
    // piece would be 0 bytes and the loop would not end.
    if (buffer_.size() == kBufferSize) WriteBuffer();
  }
}

void Archive::PutLittleEndian(uint64_t value, int bytes) {
  char raw[8];
  for (int i = 0; i < bytes; ++i) raw[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  Put(std::string_view(raw, static_cast<size_t>(bytes)));
}

void Archive::WriteInt32(int32_t value) { PutLittleEndian(static_cast<uint32_t>(value), 4); }

void Archive::WriteCountedString(std::string_view text) {
  uint64_t length = text.size();
  // Most texts are short: prefix and text go into the buffer at once.
  if (length < kWideMark && (file_ == nullptr || length + 1 < kBufferSize - buffer_.size())) {
    buffer_.push_back(static_cast<char>(length));
    buffer_.append(text);
    return;
  }
  // Checked before any prefix byte is put, so a refused text leaves the archive as it was.
  if (length > UINT32_MAX) {
    throw FileError(FileCause::Generic, 0, path_,
                    "a text of " + std::to_string(length) + " bytes is too long to be written.");
  }
  // The prefix as one little-endian number: FF in its lowest byte, then the longer parts.
  if (length < kWideMark) {
    // A short text comes here when the file buffer is nearly full.
    PutLittleEndian(length, 1);
  } else if (length <= kLargest16) {
    // For 300 the number is 0x012CFF, which goes out as FF 2C 01.
    PutLittleEndian(kWideMark | length << 8, 3);
  } else {
    // The length starts above three FF bytes: 70000 is 0x11170 and gives FF FF FF 70 11 01 00.
    PutLittleEndian(kWideMark | kLongMark << 8 | length << 24, 7);
  }
  Put(text);
}

void Archive::Close() {
  if (!IsStoring() || file_ == nullptr) return;
  WriteBuffer();
  errno = 0;
  // The C library buffers as well, so a full disk may show only at this flush. The file stays open
  // for the caller to close.
  if (std::fflush(file_) != 0) throw FileError::WriteFailure(path_);
}
