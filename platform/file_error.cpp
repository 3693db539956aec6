/*
 * Sorts errno values into the program's own causes and builds the exception that carries cause,
 * errno, path and the system's text.
 */
#include "platform/file_error.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace {

FileCause CauseOf(int osError) {
  switch (osError) {
    case ENOENT:
    case ENOTDIR:
      return FileCause::FileNotFound;
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL:
      return FileCause::BadPath;
    case EACCES:
    case EPERM:
    case EROFS:
      return FileCause::AccessDenied;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT  // Windows has no disk quotas in errno
    case EDQUOT:
#endif
      return FileCause::DiskFull;
    default:
      return FileCause::Generic;
  }
}

}  // namespace

// The base class is initialised first, so the message is built from path and reason before they
// are moved into the fields.
FileError::FileError(FileCause cause, int osError, std::string path, std::string reason)
    : std::runtime_error(path + ": " + reason),
      cause_(cause),
      osError_(osError),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

FileError FileError::FromErrno(int osError, const std::string& path) {
  return FileError(CauseOf(osError), osError, path, std::strerror(osError));
}

FileError FileError::WriteFailure(const std::string& path) {
  // The system's text for 0 speaks of success, so EIO stands in for it.
  int osError = errno ? errno : EIO;
  return FileError(FileCause::DiskFull, osError, path, std::strerror(osError));
}
