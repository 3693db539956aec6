#include "platform/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_error.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FileError FailureOf(const std::string& path) {
  return FileError::FromErrno(errno ? errno : EIO, path);
}

// The mode the new file gets: the old file's, else what a newly created file would get.
mode_t ModeFor(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Flushes `file` through to the disk and closes it.
void Finish(FilePtr file, const std::string& path) {
  errno = 0;
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) throw FailureOf(path);
  if (::fsync(fileno(file.get())) != 0) throw FailureOf(path);
  errno = 0;
  if (std::fclose(file.release()) != 0) throw FailureOf(path);
}

}  // namespace

void ReplaceFileWith(const std::string& path, const std::function<void(std::FILE*)>& write) {
  std::string temp = path + ".XXXXXX";
  mode_t mode = ModeFor(path);
  int fd = ::mkstemp(temp.data());
  if (fd < 0) throw FailureOf(path);
  FilePtr file(::fdopen(fd, "wb"));
  try {
    if (!file) {
      int fdError = errno;
      ::close(fd);
      errno = fdError;
      throw FailureOf(path);
    }
    if (::fchmod(fd, mode) != 0) throw FailureOf(path);
    write(file.get());
    Finish(std::move(file), path);
    if (::rename(temp.c_str(), path.c_str()) != 0) throw FailureOf(path);
  } catch (...) {
    file.reset();
    ::unlink(temp.c_str());
    throw;
  }
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  ReplaceFileWith(path, [&](std::FILE* file) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) throw FailureOf(path);
  });
}
