// Binary archives: little-endian 32-bit integers and counted strings, read from or written to
// a file through a 4096-byte buffer, or held in memory.
//
// Counted string: a length prefix, then exactly that many bytes of text, no terminator.
//
// | text length L     | prefix bytes                                      |
// |-------------------|---------------------------------------------------|
// | 0 to 254          | L                                                 |
// | 255 to 65533      | FF, then L as 16-bit little-endian                |
// | 65534 and more    | FF FF FF, then L as 32-bit little-endian          |
// | UTF-16 (read only)| FF FE FF, then one of the three prefixes above    |
// |                   | giving L code units, then 2L bytes of UTF-16LE    |
//
// "AB" is 02 41 42; 255 bytes of text start FF FF 00; the empty string is 00. UTF-16 text is
// converted to Shift-JIS when read; strings are always written in the 8-bit form.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/file_error.h"

// A loading archive raises FileError when its input ends or is damaged. The message names the
// path, the kind of file, the offset of the field and what is wrong:
//   "EqualData.dat: the register file is damaged at byte 37: a name of 200 bytes is announced
//    but only 12 remain."
// The cause is EndOfFile when the input ends inside a count or a length prefix, and Damaged
// when a length announces more bytes than remain. Read errors of the system raise FileError
// from errno. A storing archive raises FileError (cause DiskFull for a failed write).
class Archive {
 public:
  static constexpr size_t kBufferSize = 4096;
  enum class Direction { Load, Store };

  // Over a file the caller has opened ("rb" to load, "wb" to store) and closes after the
  // archive is done. `path` names the file in errors, `fileKind` says what it is ("the
  // register file").
  Archive(Direction direction, std::FILE* file, std::string path, std::string fileKind);
  // A loading archive over bytes at hand.
  static Archive LoadingFrom(std::string bytes, std::string path, std::string fileKind);
  // A storing archive that collects the bytes in memory; see StoredBytes().
  static Archive StoringToMemory();

  Archive(Archive&&) = default;
  Archive& operator=(Archive&&) = delete;

  bool IsLoading() const { return direction_ == Direction::Load; }
  bool IsStoring() const { return direction_ == Direction::Store; }

  // Loading. `what` names the field in messages: "the head count", "a name".
  int32_t ReadInt32(std::string_view what);
  std::string ReadCountedString(std::string_view what);
  // The same without a string of its own: a view into the archive's input, valid until the
  // next read, or into `scratch` when the text had to be put together or converted.
  std::string_view ReadCountedView(std::string_view what, std::string& scratch);
  // The text of the counted string `ahead` strings after the next one, without reading it,
  // when it and those before it are short and already in the buffer; else empty. For a
  // reader that prepares for what comes.
  std::string_view PeekCountedView(int ahead) const;
  // The offset of the next byte to read, from the start of the input.
  uint64_t Offset() const { return offset_; }
  // How many bytes the input still holds, or kUnknownSize when its size is not known.
  static constexpr uint64_t kUnknownSize = UINT64_MAX;
  uint64_t Remaining() const;
  // Raises FileError (cause Damaged) when the input holds bytes after `what`, the last field
  // its format has: a count lowered by damage would otherwise hide the rest of the file.
  void ExpectEnd(std::string_view what);

  // Storing.
  void WriteInt32(int32_t value);
  void WriteCountedString(std::string_view text);
  // Writes what the buffer holds and flushes the file. Without it the end stays unwritten.
  void Close();
  // What a memory archive has collected.
  const std::string& StoredBytes() const { return buffer_; }

 private:
  Archive(Direction direction, std::string path, std::string fileKind);

  // Loading internals.
  bool Refill();
  int NextByte();
  uint64_t Take(std::string& out, uint64_t count);
  uint64_t TakeLittleEndian(int bytes, uint64_t& got);
  uint64_t ReadLengthPart(int bytes, uint64_t fieldStart, std::string_view what);
  uint64_t ReadLength(uint64_t fieldStart, std::string_view what, bool allowUtf16, bool& utf16);
  std::string ReadText(uint64_t bytes, uint64_t fieldStart, std::string_view what);
  [[noreturn]] void ThrowDamage(FileCause cause, uint64_t fieldStart,
                                const std::string& detail) const;

  // Storing internals.
  void Put(std::string_view bytes);
  void PutLittleEndian(uint64_t value, int bytes);
  void WriteBuffer();

  Direction direction_;
  std::FILE* file_ = nullptr;  // null: in memory
  std::string path_;
  std::string fileKind_;
  std::string buffer_;  // loading: bytes not yet taken from pos_ on; storing: bytes to write
  size_t pos_ = 0;
  uint64_t offset_ = 0;           // loading: bytes taken so far
  uint64_t size_ = kUnknownSize;  // loading: size of the whole input when known
};
