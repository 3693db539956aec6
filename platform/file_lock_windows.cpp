#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/file_error.h"
#include "platform/file_lock.h"
#include "platform/wide_text_windows.h"

namespace {

// Windows locks keep other handles from reading what they cover, so the lock lies on one
// byte far behind the process id, which a second taker can then still read.
constexpr DWORD kLockOffsetHigh = 0x40000000;

OVERLAPPED LockPlace() {
  OVERLAPPED place{};
  place.OffsetHigh = kLockOffsetHigh;
  return place;
}

long ReadPid(HANDLE file) {
  char text[32];
  DWORD got = 0;
  OVERLAPPED start{};
  if (!::ReadFile(file, text, sizeof text - 1, &got, &start)) return 0;
  long pid = 0;
  for (DWORD i = 0; i < got && text[i] >= '0' && text[i] <= '9' && pid < 100000000; ++i) {
    pid = pid * 10 + (text[i] - '0');
  }
  return pid;
}

}  // namespace

std::unique_ptr<FileLock> FileLock::TryTake(const std::string& path, Held& held) {
  HANDLE file = ::CreateFileW(WideOf(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw FileError::FromErrno(ErrnoOfWindowsError(::GetLastError()), path);
  }
  OVERLAPPED place = LockPlace();
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION) held.HolderPid = ReadPid(file);
    ::CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION) return nullptr;
    throw FileError::FromErrno(ErrnoOfWindowsError(error), path);
  }
  // The id is for the user's eyes only; a lock without it is still the lock.
  // The same bytes as the POSIX build writes, so that either system reads the other's lock.
  std::string pid = std::to_string(::GetCurrentProcessId()) + "\n";
  DWORD written = 0;
  OVERLAPPED start{};
  if (::SetEndOfFile(file)) {
    ::WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, &start);
  }
  return std::unique_ptr<FileLock>(new FileLock(reinterpret_cast<intptr_t>(file)));
}

FileLock::~FileLock() {
  HANDLE file = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER start{};
  if (::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
  OVERLAPPED place = LockPlace();
  ::UnlockFileEx(file, 0, 1, 0, &place);
  ::CloseHandle(file);
}
