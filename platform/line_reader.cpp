#include "platform/line_reader.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_error.h"
#include "platform/file_system.h"

namespace {

constexpr size_t kLeastBuffer = 64 * 1024;

// "4 MiB" for a whole number of MiB, else the bytes.
std::string SizeText(uint64_t bytes) {
  constexpr uint64_t kMiB = 1024 * 1024;
  if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

[[noreturn]] void ThrowTooLarge(const std::string& path, uint64_t maxBytes,
                                std::string_view fileKind) {
  throw FileError(
      FileCause::TooLarge, EFBIG, path,
      "Larger than " + SizeText(maxBytes) + ", more than " + std::string(fileKind) + " holds");
}

// Reads into `buffer` from `got` on until `wanted` bytes are there or the input ends; the
// buffer grows only when a file is larger than any before it. Returns the bytes held.
size_t ReadInto(RegularFileInput& file, std::string& buffer, size_t got, size_t wanted,
                const std::string& path) {
  if (buffer.size() < wanted) buffer.resize(std::max(wanted, 2 * buffer.size()));
  while (got < wanted) {
    errno = 0;
    size_t n = 0;
    if (!file.Read(buffer.data() + got, wanted - got, n)) {
      throw FileError::FromErrno(errno ? errno : EIO, path);
    }
    got += n;
    if (n == 0) break;
  }
  return got;
}

}  // namespace

bool LineReader::ReadLine(std::string& piece) {
  std::string_view view;
  bool read = ReadLine(view);
  piece.assign(view);
  return read;
}

void LineReader::SetInput(char* text, size_t size) {
  text_ = text;
  size_ = size;
  next_ = lineStop_ = lineNext_ = 0;
}

StringLineReader::StringLineReader(std::string bytes) : bytes_(std::move(bytes)) {
  SetInput(bytes_.data(), bytes_.size());
}

// A file that grows after it was opened is read as far as its size then was, so the limit
// holds for it; a file the system gives no size (such as those under /proc) is held to the
// limit while it is read.
TextFileReader::TextFileReader(const std::string& path, uint64_t maxBytes,
                               std::string_view fileKind, std::string& buffer) {
  uint64_t size = 0;
  errno = 0;
  RegularFileInput file;
  const bool open = file.Open(path, size);
  if (!open && errno == 0)
    throw FileError(FileCause::NotRegularFile, 0, path, "Not a regular file");
  if (!open) throw FileError::FromErrno(errno, path);
  if (size > maxBytes) ThrowTooLarge(path, maxBytes, fileKind);
  size_t got = 0;
  if (size > 0) {
    got = ReadInto(file, buffer, 0, static_cast<size_t>(size), path);
  } else {
    size_t wanted = std::max(buffer.size(), kLeastBuffer);
    while ((got = ReadInto(file, buffer, got, wanted, path)) == wanted) {
      if (got > maxBytes) break;
      wanted *= 2;
    }
    if (got > maxBytes) ThrowTooLarge(path, maxBytes, fileKind);
  }
  SetInput(buffer.data(), got);
}
