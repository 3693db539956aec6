#include "platform/replace_file.h"

#include <cerrno>
#include <memory>

#include "platform/file_error.h"
#include "platform/file_system.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FileError FailureOf(const std::string& path) {
  return FileError::FromErrno(errno ? errno : EIO, path);
}

// Flushes `file` through to the disk and closes it.
void Finish(FilePtr file, const std::string& path) {
  errno = 0;
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) throw FailureOf(path);
  if (SyncFile(file.get()) != 0) throw FailureOf(path);
  errno = 0;
  if (std::fclose(file.release()) != 0) throw FailureOf(path);
}

}  // namespace

void ReplaceFileWith(const std::string& path, const std::function<void(std::FILE*)>& write) {
  std::string temp;
  FilePtr file(CreateTemporaryFile(path + ".", temp));
  if (!file) throw FailureOf(path);
  try {
    if (CopyPermissions(path, file.get()) != 0) throw FailureOf(path);
    write(file.get());
    Finish(std::move(file), path);
    if (RenameReplacing(temp, path) != 0) throw FailureOf(path);
  } catch (...) {
    file.reset();
    RemoveFile(temp);
    throw;
  }
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
  ReplaceFileWith(path, [&](std::FILE* file) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) throw FailureOf(path);
  });
}
