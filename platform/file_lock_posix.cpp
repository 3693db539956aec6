#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_error.h"

namespace {

// The process id at the start of the file, 0 when there is none.
long ReadPid(int fd) {
  char text[32];
  ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  long pid = 0;
  for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9' && pid < 100000000; ++i) {
    pid = pid * 10 + (text[i] - '0');
  }
  return pid;
}

// The lock file, opened without following a link: created when missing, else opened for
// writing or, where this process may not write it, for reading alone (flock needs no more).
int OpenLockFile(const std::string& path, const std::string& model, bool& existed) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
  existed = fd < 0 && errno == EEXIST;
  if (!existed) {
    struct stat st;
    if (fd >= 0 && ::stat(model.c_str(), &st) == 0) {
      [[maybe_unused]] int rc = ::fchmod(fd, st.st_mode & 0666);
    }
    return fd;
  }
  fd = ::open(path.c_str(), O_RDWR | kFlags);
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
  }
  return fd;
}

FileError NotRegularFile(const std::string& path) {
  return FileError(FileCause::NotRegularFile, ELOOP, path,
                   "a symbolic link or no regular file, which is not opened as a lock");
}

}  // namespace

// flock() locks belong to the open file, so a second lock fails within one process too.
std::unique_ptr<FileLock> FileLock::TryTake(const std::string& path, const std::string& model,
                                            Held& held) {
  int fd = OpenLockFile(path, model, held.Existed);
  if (fd < 0 && errno == ELOOP) throw NotRegularFile(path);
  if (fd < 0) throw FileError::FromErrno(errno, path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw NotRegularFile(path);
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    if (error == EWOULDBLOCK) held.HolderPid = ReadPid(fd);
    ::close(fd);
    if (error == EWOULDBLOCK) return nullptr;
    throw FileError::FromErrno(error, path);
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  // The id is for the user's eyes only; a lock without it is still the lock.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  return std::unique_ptr<FileLock>(new FileLock(fd));
}

FileLock::~FileLock() {
  int fd = static_cast<int>(handle_);
  [[maybe_unused]] int rc = ::ftruncate(fd, 0);
  ::close(fd);
}
