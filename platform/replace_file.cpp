#include "platform/replace_file.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/file_error.h"
#include "platform/file_system.h"

namespace {

constexpr std::string_view kTemporaryMark = ".corvane-tmp-";
constexpr size_t kRandomPart = 6;  // the suffix CreateTemporaryFile adds

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FileError FailureOf(const std::string& path) {
  // A stdio call may fail without setting errno; EIO then stands in, so that the error never
  // carries code 0.
  return FileError::FromErrno(errno ? errno : EIO, path);
}

// `path` split after its last folder separator: the folder text (empty, or ending with the
// separator) and the name.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  size_t separator = path.find_last_of(kFolderSeparators);
  if (separator == std::string::npos) return {"", path};
  return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// The temporary file's name without its random part: ".corvane-tmp-PID-". Short whatever the
// file's own name, so that a name as long as the folder allows still has its temporary file.
std::string TemporaryPrefix(const std::string& path) {
  return FolderAndName(path).first + std::string(kTemporaryMark) +
         std::to_string(CurrentProcessId()) + "-";
}

bool IsLetterOrDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The writer of "PID-XXXXXX", the end of a temporary file's name; 0 when `rest` is not that.
long WriterOfEnd(std::string_view rest) {
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != kRandomPart) {
    return 0;
  }
  long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1)) {
    if (!IsLetterOrDigit(c)) return 0;
  }
  return pid;
}

// The process that wrote a temporary file of the program's pattern; 0 when `entry` is no such
// file. A name "of" `name` (any name when empty) is one of the earlier pattern
// ".NAME.corvane-tmp-PID-XXXXXX" for that file, or one of today's, which names no file.
long WriterOf(std::string_view entry, std::string_view name) {
  if (entry.starts_with(kTemporaryMark)) return WriterOfEnd(entry.substr(kTemporaryMark.size()));
  if (entry.size() < 2 || entry[0] != '.') return 0;
  size_t mark = entry.rfind(kTemporaryMark);
  if (mark == std::string_view::npos || mark < 2) return 0;
  if (!name.empty() && entry.substr(1, mark - 1) != name) return 0;
  return WriterOfEnd(entry.substr(mark + kTemporaryMark.size()));
}

void RemoveStale(const std::string& folder, std::string_view name) {
  std::error_code error;
  // With an error_code, a failed open or step ends the loop instead of throwing. An empty folder
  // is opened as "." but stays empty in `folder + entry`, which is then relative too.
  std::filesystem::directory_iterator entries(PathOf(folder.empty() ? "." : folder), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::string entry = PathText(entries->path().filename());
    long writer = WriterOf(entry, name);
    if (writer > 0 && !IsProcessRunning(writer)) RemoveFile(folder + entry);
  }
}

// A new temporary file beside `path` with the permissions `path` has; its name in `temp`.
FilePtr CreateTemporary(const std::string& path, std::string& temp) {
  FilePtr file(CreateTemporaryFileLike(path, TemporaryPrefix(path), temp));
  if (!file) throw FailureOf(path);
  return file;
}

// Writes what is buffered and closes `file`, flushed through to the disk when `sync`.
void Finish(FilePtr file, const std::string& path, bool sync) {
  errno = 0;
  // ferror catches an earlier failed write whose result `write` ignored. The flush comes before
  // SyncFile, which can only reach what has left the stream's buffer.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) throw FailureOf(path);
  if (sync && SyncFile(file.get()) != 0) throw FailureOf(path);
  errno = 0;
  // fclose ends the stream even when it fails, so ownership is released first, or the deleter
  // would close it again.
  if (std::fclose(file.release()) != 0) throw FailureOf(path);
}

void Replace(const std::string& path, const std::function<void(std::FILE*)>& write, bool sync) {
  std::string temp;
  FilePtr file = CreateTemporary(path, temp);
  try {
    write(file.get());
    Finish(std::move(file), path, sync);
    if (RenameReplacing(temp, path) != 0) throw FailureOf(path);
  } catch (...) {
    // Still open only when `write` threw; once moved into Finish, the stream is closed there and
    // this does nothing.
    file.reset();
    RemoveFile(temp);
    throw;
  }
  // After the rename no temporary is left to remove, so this stands outside the try.
  if (sync && SyncFolderOf(path) != 0) throw FailureOf(path);
}

void WriteBytes(std::FILE* file, std::string_view bytes, const std::string& path) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) throw FailureOf(path);
}

}  // namespace

void ReplaceFileWith(const std::string& path, const std::function<void(std::FILE*)>& write) {
  Replace(path, write, true);
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  Replace(
      path, [&](std::FILE* file) { WriteBytes(file, bytes, path); }, true);
}

void ReplaceFileWithoutSync(const std::string& path, std::string_view bytes) {
  Replace(
      path, [&](std::FILE* file) { WriteBytes(file, bytes, path); }, false);
}

std::string FollowLinks(const std::string& path) {
  constexpr int kMostLinks = 40;  // as many as the system follows in one path
  std::string current = path;
  for (int link = 0; link < kMostLinks; ++link) {
    std::error_code error;
    std::filesystem::path at = PathOf(current);
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error)) || error) break;
    std::filesystem::path target = std::filesystem::read_symlink(at, error);
    if (error) break;
    current = PathText(target.is_absolute() ? target : at.parent_path() / target);
  }
  return current;
}

void CheckReplaceable(const std::string& path) {
  std::string temp;
  FilePtr file = CreateTemporary(path, temp);
  file.reset();
  RemoveFile(temp);
}

void RemoveStaleTemporaries(const std::string& folder) { RemoveStale(folder, ""); }

void RemoveStaleTemporariesOf(const std::string& path) {
  auto [folder, name] = FolderAndName(path);
  RemoveStale(folder, name);
}

PendingReplacement::PendingReplacement(const std::string& path, std::string_view bytes)
    : path_(path) {
  if (FilePtr unnamed{CreateUnnamedFileFor(path)}) {
    WriteBytes(unnamed.get(), bytes, path);
    errno = 0;
    if (std::fflush(unnamed.get()) != 0) throw FailureOf(path);
    unnamed_ = unnamed.release();
    return;
  }
  FilePtr file = CreateTemporary(path, temp_);
  try {
    WriteBytes(file.get(), bytes, path);
    Finish(std::move(file), path, false);
  } catch (...) {
    file.reset();
    RemoveFile(temp_);
    throw;
  }
}

PendingReplacement::~PendingReplacement() {
  if (!temp_.empty()) RemoveFile(temp_);
  if (unnamed_ != nullptr) std::fclose(unnamed_);
}

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      unnamed_(std::exchange(other.unnamed_, nullptr)) {
  other.temp_.clear();
}

PendingReplacement& PendingReplacement::operator=(PendingReplacement&& other) noexcept {
  if (this != &other) {
    if (!temp_.empty()) RemoveFile(temp_);
    if (unnamed_ != nullptr) std::fclose(unnamed_);
    path_ = std::move(other.path_);
    temp_ = std::move(other.temp_);
    unnamed_ = std::exchange(other.unnamed_, nullptr);
    other.temp_.clear();
  }
  return *this;
}

void PendingReplacement::PutInPlace() {
  if (unnamed_ != nullptr && NameUnnamed()) return;
  if (RenameReplacing(temp_, path_) != 0) {
    FileError failure = FailureOf(path_);
    RemoveFile(temp_);
    temp_.clear();
    throw failure;
  }
  temp_.clear();
}

// Names the new file `path` when no file has that name (true); otherwise names it as a
// temporary file with the permissions of the file it is to replace (false).
bool PendingReplacement::NameUnnamed() {
  FilePtr file(std::exchange(unnamed_, nullptr));
  bool named = NameFile(file.get(), path_) == 0;
  if (!named && errno != EEXIST) {
    CopyToTemporary(file.get());
    return false;
  }
  if (!named) {
    if (NameFileTemporarily(file.get(), TemporaryPrefix(path_), temp_) != 0) {
      temp_.clear();
      if (errno != EEXIST) {
        CopyToTemporary(file.get());
        return false;
      }
      throw FailureOf(path_);
    }
    if (CopyPermissions(path_, file.get()) != 0) throw FailureOf(path_);
  }
  errno = 0;
  if (std::fclose(file.release()) != 0) throw FailureOf(path_);
  return named;
}

// Where the file system makes files without a name but cannot name them: the bytes go to a
// named temporary file, as where it makes no such files.
void PendingReplacement::CopyToTemporary(std::FILE* unnamed) {
  FilePtr file = CreateTemporary(path_, temp_);
  try {
    char buffer[65536];
    long offset = 0;
    long got = 0;
    while ((got = ReadUnnamedFile(unnamed, buffer, sizeof buffer, offset)) > 0) {
      WriteBytes(file.get(), std::string_view(buffer, static_cast<size_t>(got)), path_);
      offset += got;
    }
    if (got < 0) throw FailureOf(path_);
    Finish(std::move(file), path_, false);
  } catch (...) {
    file.reset();
    RemoveFile(temp_);
    temp_.clear();
    throw;
  }
}

// The permissions are given when the name is known, at the end.
ReplacementFile::ReplacementFile(const std::string& besidePath) {
  errno = 0;
  file_ = CreateTemporaryFile(TemporaryPrefix(besidePath), temp_);
  // Kept rather than thrown: Write does nothing once error_ is set, so the null file_ is never
  // written to, and ReplaceAs raises the failure.
  if (file_ == nullptr) {
    error_ = errno ? errno : EIO;
    temp_.clear();
  }
}

ReplacementFile::~ReplacementFile() { Discard(); }

// Leaves both members empty, so it can run again: the destructor finds nothing to do after
// ReplaceAs.
void ReplacementFile::Discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) RemoveFile(temp_);
  temp_.clear();
}

void ReplacementFile::Write(std::string_view bytes) {
  if (error_ != 0) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error_ = errno ? errno : EIO;
  }
}

void ReplacementFile::ReplaceAs(const std::string& path) {
  try {
    if (error_ != 0) throw FileError::FromErrno(error_, path);
    if (CopyPermissions(path, file_) != 0) throw FailureOf(path);
    // file_ is nulled before Finish takes the stream, so that Discard cannot close it a second
    // time.
    Finish(FilePtr(std::exchange(file_, nullptr)), path, true);
    if (RenameReplacing(temp_, path) != 0) throw FailureOf(path);
    temp_.clear();
  } catch (...) {
    Discard();
    throw;
  }
  if (SyncFolderOf(path) != 0) throw FailureOf(path);
}

// The prefix of the temporary files beside `besidePath` names no file itself: the file
// without a name is made in its folder. A named file's name is kept whole, since the current
// folder may change before the file goes.
ScratchFile::ScratchFile(const std::string& besidePath) {
  const std::string prefix = TemporaryPrefix(besidePath);
  file_ = CreateUnnamedFileFor(prefix);
  if (file_ != nullptr) return;
  errno = 0;
  file_ = CreateTemporaryFile(prefix, name_);
  if (file_ == nullptr) {
    name_.clear();
    Fail();
    return;
  }
  std::error_code error;
  std::filesystem::path whole = std::filesystem::absolute(PathOf(name_), error);
  if (!error) name_ = PathText(whole);
}

ScratchFile::~ScratchFile() {
  if (reader_ != nullptr) std::fclose(reader_);
  if (file_ != nullptr) std::fclose(file_);
  if (!name_.empty()) RemoveFile(name_);
}

void ScratchFile::Fail() {
  if (error_ == 0) error_ = errno ? errno : EIO;
}

uint64_t ScratchFile::Append(std::string_view bytes) {
  const uint64_t at = size_;
  if (error_ != 0 || bytes.empty()) return at;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    Fail();
    return at;
  }
  size_ += bytes.size();
  buffered_ = true;
  return at;
}

// Offsets beyond what the system's calls take (a long) are refused rather than cut short.
bool ScratchFile::Read(uint64_t offset, size_t size, std::string& bytes) {
  bytes.resize(size);
  if (error_ != 0) return false;
  if (offset > size_ || size > size_ - offset || size_ > static_cast<uint64_t>(LONG_MAX)) {
    errno = EOVERFLOW;
    Fail();
    return false;
  }
  errno = 0;
  if (buffered_ && std::fflush(file_) != 0) Fail();
  buffered_ = false;
  if (error_ == 0 && size > 0) {
    if (name_.empty()) {
      ReadUnnamed(offset, bytes);
    } else {
      ReadNamed(offset, bytes);
    }
  }
  return error_ == 0;
}

void ScratchFile::ReadUnnamed(uint64_t offset, std::string& bytes) {
  size_t got = 0;
  while (got < bytes.size()) {
    errno = 0;
    long read = ReadUnnamedFile(file_, bytes.data() + got, static_cast<long>(bytes.size() - got),
                                static_cast<long>(offset + got));
    if (read <= 0) {
      if (read == 0) errno = EIO;  // the file is shorter than what was written to it
      Fail();
      return;
    }
    got += static_cast<size_t>(read);
  }
}

// Opened by its name, for the stream it was made with only writes.
void ScratchFile::ReadNamed(uint64_t offset, std::string& bytes) {
  errno = 0;
  if (reader_ == nullptr) reader_ = OpenFile(name_, "rb");
  if (reader_ == nullptr || std::fseek(reader_, static_cast<long>(offset), SEEK_SET) != 0) {
    Fail();
    return;
  }
  if (std::fread(bytes.data(), 1, bytes.size(), reader_) != bytes.size()) {
    if (!std::ferror(reader_)) errno = EIO;
    Fail();
  }
}
