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
  NotRegularFile,  // a FIFO, a device or a socket where a file is to be read
  TooLarge,        // a file larger than any file of its kind is
};

// The message shown to a person is the path and the reason: "reports/X.html: Permission denied".
class FileError : public std::runtime_error {
 public:
  FileError(FileCause cause, int osError, std::string path, std::string reason);

  // The cause derived from an errno value, with the system's text for it as the reason.
  static FileError FromErrno(int osError, const std::string& path);
  // A write, flush or close that failed: the disk is full or the file too large, whatever
  // errno says; its reason is the system's text for errno (EIO when errno is not set).
  static FileError WriteFailure(const std::string& path);

  FileCause Cause() const { return cause_; }
  int OsError() const { return osError_; }
  const std::string& Path() const { return path_; }
  // What went wrong, without the path.
  const std::string& Reason() const { return reason_; }

 private:
  FileCause cause_;
  int osError_;
  std::string path_;
  std::string reason_;
};
