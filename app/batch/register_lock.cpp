/*
 * Locks the register through a separate file named after it, and reports a holder's process id
 * only when the lock is not obtained.
 */
#include "app/batch/register_lock.h"

std::string RegisterLockFile(const std::string& registerFile) { return registerFile + ".lock"; }

std::unique_ptr<FileLock> LockRegister(const std::string& registerFile, long& holderPid) {
  FileLock::Held held;
  std::unique_ptr<FileLock> lock = FileLock::TryTake(RegisterLockFile(registerFile), held);
  holderPid = lock ? 0 : held.HolderPid;
  return lock;
}
