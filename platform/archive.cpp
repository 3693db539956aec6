#include "platform/archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/codepage.h"

namespace {

constexpr unsigned kWideMark = 0xFF;     // a longer prefix follows
constexpr unsigned kUtf16Mark = 0xFFFE;  // after FF: the text is UTF-16
constexpr unsigned kLongMark = 0xFFFF;   // after FF: a 32-bit length follows
constexpr uint64_t kLargest16 = 0xFFFD;  // the longest text with a 16-bit length

// "none remain", "only 1 remains", "only 12 remain".
std::string RemainPhrase(uint64_t count) {
  if (count == 0) return "none remain";
  if (count == 1) return "only 1 remains";
  return "only " + std::to_string(count) + " remain";
}

std::string LittleEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

FileError WriteFailure(const std::string& path) {
  int osError = errno ? errno : EIO;
  FileError cause = FileError::FromErrno(osError, path);
  return FileError(FileCause::DiskFull, osError, path, cause.what());
}

}  // namespace

Archive::Archive(Direction direction, std::string path, std::string fileKind)
    : direction_(direction), path_(std::move(path)), fileKind_(std::move(fileKind)) {}

Archive::Archive(Direction direction, std::FILE* file, std::string path, std::string fileKind)
    : Archive(direction, std::move(path), std::move(fileKind)) {
  file_ = file;
  struct stat st;
  if (IsLoading() && ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode)) {
    size_ = static_cast<uint64_t>(st.st_size);
  }
  buffer_.reserve(kBufferSize);
}

Archive Archive::LoadingFrom(std::string bytes, std::string path, std::string fileKind) {
  Archive ar(Direction::Load, std::move(path), std::move(fileKind));
  ar.size_ = bytes.size();
  ar.buffer_ = std::move(bytes);
  return ar;
}

Archive Archive::StoringToMemory() { return Archive(Direction::Store, "", ""); }

// ---- Loading ----

uint64_t Archive::Remaining() const {
  return size_ == kUnknownSize ? kUnknownSize : size_ - std::min(size_, offset_);
}

bool Archive::Refill() {
  if (file_ == nullptr) return false;
  buffer_.resize(kBufferSize);
  errno = 0;
  size_t got = std::fread(buffer_.data(), 1, kBufferSize, file_);
  buffer_.resize(got);
  pos_ = 0;
  if (got == 0 && std::ferror(file_)) throw FileError::FromErrno(errno ? errno : EIO, path_);
  return got > 0;
}

// Appends up to `count` bytes to `out`, as many as the input still holds, and returns how
// many. The string grows only by bytes that were really there.
uint64_t Archive::Take(std::string& out, uint64_t count) {
  uint64_t got = 0;
  while (got < count) {
    if (pos_ == buffer_.size() && !Refill()) break;
    size_t piece = static_cast<size_t>(std::min<uint64_t>(count - got, buffer_.size() - pos_));
    out.append(buffer_, pos_, piece);
    pos_ += piece;
    got += piece;
  }
  offset_ += got;
  return got;
}

uint64_t Archive::TakeLittleEndian(int bytes, uint64_t& got) {
  std::string raw;
  got = Take(raw, static_cast<uint64_t>(bytes));
  uint64_t value = 0;
  for (size_t i = raw.size(); i-- > 0;) value = (value << 8) | static_cast<unsigned char>(raw[i]);
  return value;
}

void Archive::ThrowDamage(FileCause cause, uint64_t fieldStart, const std::string& detail) const {
  throw FileError(cause, 0, path_,
                  path_ + ": " + fileKind_ + " is damaged at byte " + std::to_string(fieldStart) +
                      ": " + detail);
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
  if (size_ != kUnknownSize) text.reserve(static_cast<size_t>(bytes));
  uint64_t got = Take(text, bytes);
  if (got < bytes) announced(got);
  return text;
}

std::string Archive::ReadCountedString(std::string_view what) {
  uint64_t start = offset_;
  bool utf16 = false;
  uint64_t length = ReadLength(start, what, true, utf16);
  if (!utf16) return ReadText(length, start, what);
  return Utf16LeToSjis(ReadText(2 * length, start, what));
}

// ---- Storing ----

void Archive::WriteBuffer() {
  if (buffer_.empty()) return;
  size_t size = buffer_.size();
  errno = 0;
  size_t written = std::fwrite(buffer_.data(), 1, size, file_);
  buffer_.clear();
  if (written != size) throw WriteFailure(path_);
}

void Archive::Put(std::string_view bytes) {
  if (file_ == nullptr) {
    buffer_.append(bytes);
    return;
  }
  while (!bytes.empty()) {
    size_t piece = std::min(bytes.size(), kBufferSize - buffer_.size());
    buffer_.append(bytes.substr(0, piece));
    bytes.remove_prefix(piece);
    if (buffer_.size() == kBufferSize) WriteBuffer();
  }
}

void Archive::WriteInt32(int32_t value) { Put(LittleEndian(static_cast<uint32_t>(value), 4)); }

void Archive::WriteCountedString(std::string_view text) {
  uint64_t length = text.size();
  if (length > UINT32_MAX) {
    throw FileError(
        FileCause::Generic, 0, path_,
        path_ + ": a text of " + std::to_string(length) + " bytes is too long to be written.");
  }
  if (length < kWideMark) {
    Put(LittleEndian(length, 1));
  } else if (length <= kLargest16) {
    Put(LittleEndian(kWideMark, 1) + LittleEndian(length, 2));
  } else {
    Put(LittleEndian(kWideMark, 1) + LittleEndian(kLongMark, 2) + LittleEndian(length, 4));
  }
  Put(text);
}

void Archive::Close() {
  if (!IsStoring() || file_ == nullptr) return;
  WriteBuffer();
  errno = 0;
  if (std::fflush(file_) != 0) throw WriteFailure(path_);
}
