#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/file_system.h"
#include "platform/wide_text_windows.h"

namespace {

constexpr int kTemporaryNameAttempts = 100;

int FailWithLastError() {
  errno = ErrnoOfWindowsError(::GetLastError());
  return -1;
}

// The wide API refuses a folder opened as a file as it refuses a file without the right to
// it; the POSIX build names it for what it is, and so does this one.
void NameFolderRefusal(const std::wstring& path) {
  // Only EACCES is reinterpreted, and the attribute query does not disturb it, since that call
  // reports through GetLastError and not errno.
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (errno == EACCES && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
  }
}

std::string RandomSuffix(std::random_device& random) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix;
  // sizeof counts the closing zero of the literal, so 37 - 1 leaves the 36 digits and letters and
  // the zero is never picked.
  for (int i = 0; i < 6; ++i) suffix.push_back(kDigits[random() % (sizeof kDigits - 1)]);
  return suffix;
}

}  // namespace

std::filesystem::path PathOf(std::string_view utf8) { return std::filesystem::path(WideOf(utf8)); }

std::string PathText(const std::filesystem::path& path) { return Utf8Of(path.native()); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::wstring wide = WideOf(path);
  std::FILE* file = ::_wfopen(wide.c_str(), WideOf(mode).c_str());
  if (file == nullptr) NameFolderRefusal(wide);
  return file;
}

// Windows has no FIFOs in the file system; a device name such as "NUL" or "CON" is no disk
// file, and a folder is refused as the POSIX build refuses it.
std::FILE* OpenRegularFile(const std::string& path, uint64_t& size) {
  std::wstring wide = WideOf(path);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return nullptr;
  }
  std::FILE* file = ::_wfopen(wide.c_str(), L"rb");
  if (file == nullptr) {
    NameFolderRefusal(wide);
    return nullptr;
  }
  HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  LARGE_INTEGER length;
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &length)) {
    std::fclose(file);
    // Set after fclose, which may change errno itself; 0 tells the caller that the name opened but
    // is no regular file.
    errno = 0;
    return nullptr;
  }
  size = static_cast<uint64_t>(length.QuadPart);
  return file;
}

RegularFileInput::~RegularFileInput() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RegularFileInput::Open(const std::string& path, uint64_t& size) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = OpenRegularFile(path, size);
  return file_ != nullptr;
}

bool RegularFileInput::Read(char* to, size_t count, size_t& got) {
  errno = 0;
  got = std::fread(to, 1, count, file_);
  if (got == 0 && std::ferror(file_)) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

std::FILE* CreateNewFile(const std::string& path) {
  int fd = ::_wopen(WideOf(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = ::_fdopen(fd, "wb");
  if (file == nullptr) {
    int fdError = errno;
    ::_close(fd);
    errno = fdError;
  }
  return file;
}

std::FILE* CreateTemporaryFile(const std::string& prefix, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    name = prefix + RandomSuffix(random);
    std::FILE* file = CreateNewFile(name);
    // Only a taken name is worth another try; another failure, such as a missing folder, is
    // returned at once. When the attempts run out, errno is still EEXIST.
    if (file != nullptr || errno != EEXIST) return file;
  }
  return nullptr;
}

// Files without a name are not made here: the caller makes a named one instead.
std::FILE* CreateUnnamedFileFor(const std::string&) {
  errno = ENOTSUP;
  return nullptr;
}

int NameFile(std::FILE*, const std::string&) {
  errno = ENOTSUP;
  return -1;
}

int NameFileTemporarily(std::FILE*, const std::string&, std::string&) {
  errno = ENOTSUP;
  return -1;
}

std::FILE* CreateTemporaryFileLike(const std::string&, const std::string& prefix,
                                   std::string& name) {
  return CreateTemporaryFile(prefix, name);
}

long ReadUnnamedFile(std::FILE*, char*, long, long) {
  errno = ENOTSUP;
  return -1;
}

int CopyPermissions(const std::string&, std::FILE*) { return 0; }

// No signal ends a process for a file's size here.
void IgnoreFileSizeSignal() {}

// Windows makes no file without a name, so there is nothing to turn off.
void SetFileSystemFeatures(const FileSystemFeatures&) {}

int SyncFile(std::FILE* file) { return ::_commit(::_fileno(file)); }

int RenameReplacing(const std::string& from, const std::string& to) {
  DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  std::wstring wideTo = WideOf(to);
  if (::MoveFileExW(WideOf(from).c_str(), wideTo.c_str(), flags)) return 0;
  // This must come first: the attribute query in NameFolderRefusal may overwrite the last error,
  // and the check there reads the errno set here.
  FailWithLastError();
  NameFolderRefusal(wideTo);
  return -1;
}

int RemoveFile(const std::string& path) { return ::_wunlink(WideOf(path).c_str()); }

std::string CurrentFolder() {
  DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return "";
  std::wstring folder(length, L'\0');
  length = ::GetCurrentDirectoryW(length, folder.data());
  // The first call counts the closing zero and a successful second one does not: C:\data gives 8
  // and then 7. A result that is not below the buffer's size means that the folder changed to one
  // with a longer path in between.
  if (length == 0 || length >= folder.size()) return "";
  folder.resize(length);
  std::string text = Utf8Of(folder);
  return IsFolderSeparator(text.back()) ? text : text + kFolderSeparator;
}

int ChangeFolder(const std::string& folder) { return ::_wchdir(WideOf(folder).c_str()); }

// A rename made with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
int SyncFolderOf(const std::string&) { return 0; }

long CurrentProcessId() { return static_cast<long>(::GetCurrentProcessId()); }

bool IsProcessRunning(long pid) {
  if (pid <= 0) return false;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // Being refused access shows that the process exists; other errors count as not running.
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}
