// The exception for every file failure: what went wrong, the system's error code and the path.
#pragma once

#include <stdexcept>
#include <string>

enum class FileCause {
  Generic,         // any failure without a more specific cause
  FileNotFound,    // the file or a folder of its path does not exist
  BadPath,         // the path names no file (empty, a folder, too long)
  AccessDenied,    // no right to read or write it
  DiskFull,        // a write or the close failed: the disk is full or the file too large
  EndOfFile,       // a binary file ended before a field was complete
  Damaged,         // a binary file holds what its format does not allow
};

class FileError : public std::runtime_error {
 public:
  // `message` is the whole text shown to a person, `path` and `osError` the details.
  FileError(FileCause cause, int osError, std::string path, const std::string& message);

  // The cause derived from an errno value, with the system's text for it in the message:
  // "reports/X.html: Permission denied".
  static FileError FromErrno(int osError, const std::string& path);

  FileCause Cause() const { return cause_; }
  int OsError() const { return osError_; }
  const std::string& Path() const { return path_; }

 private:
  FileCause cause_;
  int osError_;
  std::string path_;
};
