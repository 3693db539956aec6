// An exclusive lock on a lock file of its own, between processes and within one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class FileLock {
 public:
  // What TryTake found of the file.
  struct Held {
    long HolderPid = 0;    // of another holder; 0 when it has not written its process id yet
    bool Existed = false;  // the file was there: it was opened, not created
  };

  // Takes the lock on the file `path`, creating it when it does not exist with the permissions
  // of the file `model` (0666 under the umask when there is none), so that whoever may write
  // `model` may take its lock; and writes this process's id into it where it may. A file that
  // this process may only read is locked all the same. Null, with `held` filled in, when
  // another lock on the file is held. Raises FileError when the file cannot be created or
  // opened, and with FileCause::NotRegularFile when `path` is a symbolic link or no regular
  // file: the lock is emptied at its start and end, which must never reach another file.
  static std::unique_ptr<FileLock> TryTake(const std::string& path, const std::string& model,
                                           Held& held);

  // Empties the file and releases the lock. The file stays: removing it would let a run that
  // opened it just before take a lock that no later run sees.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(intptr_t handle) : handle_(handle) {}

  intptr_t handle_;  // the open lock file: a file descriptor, or a Windows handle
};
