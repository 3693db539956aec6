/*
 * Turns a register's path into its lock file's, "EqualData.dat" into "EqualData.dat.lock", and
 * tries to lock that.
 */
#include "app/batch/register_lock.h"

std::string RegisterLockFile(const std::string& registerFile) { return registerFile + ".lock"; }

std::unique_ptr<FileLock> LockRegister(const std::string& registerFile, FileLock::Held& held) {
  return FileLock::TryTake(RegisterLockFile(registerFile), registerFile, held);
}
