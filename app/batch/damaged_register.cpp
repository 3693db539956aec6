#include "app/batch/damaged_register.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_error.h"

namespace {

constexpr int kMaxKeptNames = 1000;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  int Close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

std::string KeptName(const std::string& path, int attempt) {
  std::string name = path + ".damaged";
  if (attempt > 1) {
    name += '-';
    name += std::to_string(attempt);
  }
  return name;
}

// Creates a file under the first free kept name; O_EXCL makes sure no file is overwritten.
int CreateUnusedFile(const std::string& path, std::string& keptName) {
  for (int attempt = 1; attempt <= kMaxKeptNames; ++attempt) {
    keptName = KeptName(path, attempt);
    int fd = ::open(keptName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

void WriteAll(int fd, const char* data, size_t size, const std::string& path) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw FileError::FromErrno(errno, path);
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void CopyBytes(int from, const std::string& fromPath, int to, const std::string& toPath) {
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw FileError::FromErrno(errno, fromPath);
    if (got == 0) return;
    WriteAll(to, buffer, static_cast<size_t>(got), toPath);
  }
}

}  // namespace

std::string KeepDamagedRegister(const std::string& path) {
  FileDescriptor source(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (source.Get() < 0 && errno == ENOENT) return "";
  if (source.Get() < 0) throw FileError::FromErrno(errno, path);
  std::string keptName;
  FileDescriptor kept(CreateUnusedFile(path, keptName));
  if (kept.Get() < 0) throw FileError::FromErrno(errno, keptName);
  try {
    CopyBytes(source.Get(), path, kept.Get(), keptName);
    if (::fsync(kept.Get()) != 0) throw FileError::FromErrno(errno, keptName);
    if (kept.Close() != 0) throw FileError::FromErrno(errno, keptName);
  } catch (const FileError&) {
    ::unlink(keptName.c_str());
    throw;
  }
  return keptName;
}
