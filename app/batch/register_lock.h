// The lock that a run which extends the register holds from its start to its end, on a lock
// file of its own beside the register ("EqualData.dat.lock"): the register itself is replaced
// by renaming, so a lock on it would not hold its successor.
#pragma once

#include <memory>
#include <string>

#include "platform/file_lock.h"

// The lock file of the register `registerFile`.
std::string RegisterLockFile(const std::string& registerFile);

// Takes the register's lock, a lock file with the register's permissions. Null when another
// run holds it, with `held` saying that run's process id (0 when it is not known). Raises
// FileError when the lock file cannot be created or opened, or is no regular file.
std::unique_ptr<FileLock> LockRegister(const std::string& registerFile, FileLock::Held& held);
