// An exclusive lock on a lock file of its own, between processes and within one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class FileLock {
 public:
  // What TryTake found when another holder has the lock.
  struct Held {
    long HolderPid = 0;  // 0 when the holder has not written its process id yet
  };

  // Takes the lock on the file `path`, creating it when it does not exist, and writes this
  // process's id into it. Null, with `held` filled in, when another lock on the file is held;
  // raises FileError when the file cannot be created or opened.
  static std::unique_ptr<FileLock> TryTake(const std::string& path, Held& held);

  // Empties the file and releases the lock. The file stays: removing it would let a run that
  // opened it just before take a lock that no later run sees.
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  explicit FileLock(intptr_t handle) : handle_(handle) {}

  intptr_t handle_;  // the open lock file: a file descriptor, or a Windows handle
};
