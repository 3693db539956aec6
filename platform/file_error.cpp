#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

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

FileError::FileError(FileCause cause, int osError, std::string path, const std::string& message)
    : std::runtime_error(message), cause_(cause), osError_(osError), path_(std::move(path)) {}

FileError FileError::FromErrno(int osError, const std::string& path) {
  return FileError(CauseOf(osError), osError, path, path + ": " + std::strerror(osError));
}
