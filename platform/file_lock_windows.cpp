#include <windows.h>

#include <cerrno>
#include <string>
#include <string_view>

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

// The lock file, opened without following a link: created when missing, else opened for
// writing or, where this process may not write it, for reading alone.
HANDLE OpenLockFile(const std::string& path, bool& existed) {
  constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
  std::wstring wide = WideOf(path);
  existed = ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
  HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShare, nullptr,
                              OPEN_ALWAYS, kFlags, nullptr);
  if (file == INVALID_HANDLE_VALUE && existed && ::GetLastError() == ERROR_ACCESS_DENIED) {
    file =
        ::CreateFileW(wide.c_str(), GENERIC_READ, kShare, nullptr, OPEN_EXISTING, kFlags, nullptr);
  }
  return file;
}

// Whether the file open as `file` has the name that `path` ends in. Wine shows a link of the
// Unix file system as the file it leads to, not as a link; the name of what was opened tells.
bool HasTheNameOf(HANDLE file, const std::string& path) {
  std::wstring opened(32768, L'\0');
  DWORD length =
      ::GetFinalPathNameByHandleW(file, opened.data(), static_cast<DWORD>(opened.size()), 0);
  if (length == 0 || length >= opened.size()) return true;  // nothing to tell by
  opened.resize(length);
  std::wstring wanted = WideOf(path);
  std::wstring_view openedName(opened);
  std::wstring_view wantedName(wanted);
  openedName.remove_prefix(openedName.find_last_of(L"\\/") + 1);
  wantedName.remove_prefix(wantedName.find_last_of(L"\\/") + 1);
  return ::CompareStringOrdinal(openedName.data(), static_cast<int>(openedName.size()),
                                wantedName.data(), static_cast<int>(wantedName.size()),
                                TRUE) == CSTR_EQUAL;
}

// A link or a folder is not locked: the lock is emptied at its start and end.
bool IsPlainFile(HANDLE file, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(file, &info)) return false;
  constexpr DWORD kNotPlain = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY;
  return (info.dwFileAttributes & kNotPlain) == 0 && ::GetFileType(file) == FILE_TYPE_DISK &&
         HasTheNameOf(file, path);
}

}  // namespace

// Files have no permission bits of their own here, so `model` has nothing to give.
std::unique_ptr<FileLock> FileLock::TryTake(const std::string& path, const std::string&,
                                            Held& held) {
  HANDLE file = OpenLockFile(path, held.Existed);
  if (file == INVALID_HANDLE_VALUE) {
    throw FileError::FromErrno(ErrnoOfWindowsError(::GetLastError()), path);
  }
  if (!IsPlainFile(file, path)) {
    ::CloseHandle(file);
    throw FileError(FileCause::NotRegularFile, ELOOP, path,
                    "a symbolic link or no regular file, which is not opened as a lock");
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
