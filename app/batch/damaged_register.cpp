/*
 * Copies a file to a name not yet in use and returns that name; when a FileError interrupts the
 * copy, the partial file is removed and the error goes on. The steps report through errno, cleared
 * beforehand and read by FailureOf right after a failure.
 */
#include "app/batch/damaged_register.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/file_error.h"
#include "platform/file_system.h"

namespace {

constexpr int kMaxKeptNames = 1000;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Must run before anything else can change errno; EIO stands in when a stdio call failed without
// setting it.
FileError FailureOf(const std::string& path) {
  return FileError::FromErrno(errno ? errno : EIO, path);
}

std::string KeptName(const std::string& path, int attempt) {
  std::string name = path + ".damaged";
  if (attempt > 1) {
    name += '-';
    name += std::to_string(attempt);
  }
  return name;
}

// Creates a file under the first free kept name; an exclusive create makes sure no file is
// overwritten.
std::FILE* CreateUnusedFile(const std::string& path, std::string& keptName) {
  for (int attempt = 1; attempt <= kMaxKeptNames; ++attempt) {
    keptName = KeptName(path, attempt);
    std::FILE* file = CreateNewFile(keptName);
    if (file != nullptr || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return nullptr;
}

void CopyBytes(std::FILE* from, const std::string& fromPath, std::FILE* to,
               const std::string& toPath) {
  char buffer[4096];
  for (;;) {
    errno = 0;
    size_t got = std::fread(buffer, 1, sizeof buffer, from);
    // The stream's error flag stays set, so a read error after a partial block is still caught
    // here on a later pass.
    if (got == 0 && std::ferror(from)) throw FailureOf(fromPath);
    if (got == 0) return;
    errno = 0;
    if (std::fwrite(buffer, 1, got, to) != got) throw FailureOf(toPath);
  }
}

// Flushes `file` through to the disk and closes it.
void Finish(FilePtr file, const std::string& path) {
  errno = 0;
  if (std::fflush(file.get()) != 0 || SyncFile(file.get()) != 0) throw FailureOf(path);
  errno = 0;
  // fclose ends the stream even when it fails, so release keeps the deleter from closing it twice.
  if (std::fclose(file.release()) != 0) throw FailureOf(path);
}

}  // namespace

std::string KeepDamagedRegister(const std::string& path) {
  errno = 0;
  FilePtr source(OpenFile(path, "rb"));
  if (!source && errno == ENOENT) return "";
  if (!source) throw FailureOf(path);
  std::string keptName;
  FilePtr kept(CreateUnusedFile(path, keptName));
  if (!kept) throw FailureOf(keptName);
  try {
    CopyBytes(source.get(), path, kept.get(), keptName);
    Finish(std::move(kept), keptName);
  } catch (const FileError&) {
    // Windows may refuse to remove an open file, so the copy is closed first; once moved into
    // Finish, the pointer is already null.
    kept.reset();
    RemoveFile(keptName);
    throw;
  }
  return keptName;
}
