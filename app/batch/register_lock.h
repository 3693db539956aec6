// The lock that a run which extends the register holds from its start to its end, on a lock
// file of its own beside the register ("EqualData.dat.lock"): the register itself is replaced
// by renaming, so a lock on it would not hold its successor.
#pragma once

#include <memory>
#include <string>

#include "platform/file_lock.h"

// The lock file of the register `registerFile`.
std::string RegisterLockFile(const std::string& registerFile);

// Takes the register's lock. Null when another run holds it, with `holderPid` that run's
// process id (0 when it is not known). Raises FileError when the lock file cannot be created:
// then the register could not be written either.
std::unique_ptr<FileLock> LockRegister(const std::string& registerFile, long& holderPid);
