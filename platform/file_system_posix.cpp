#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"

std::filesystem::path PathOf(std::string_view utf8) { return std::filesystem::path(utf8); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

namespace {

// The descriptor of `path` open for reading when it is a regular file, else -1 with errno set
// as OpenRegularFile sets it.
int OpenRegularDescriptor(const std::string& path, uint64_t& size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  int osError = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (osError != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = osError;
    return -1;
  }
  size = static_cast<uint64_t>(st.st_size);
  return fd;
}

}  // namespace

std::FILE* OpenRegularFile(const std::string& path, uint64_t& size) {
  uint64_t regularSize = 0;
  int fd = OpenRegularDescriptor(path, regularSize);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    int osError = errno;
    ::close(fd);
    errno = osError;
    return nullptr;
  }
  size = regularSize;
  return file;
}

RegularFileInput::~RegularFileInput() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFileInput::Open(const std::string& path, uint64_t& size) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = OpenRegularDescriptor(path, size);
  return fd_ >= 0;
}

bool RegularFileInput::Read(char* to, size_t count, size_t& got) {
  ssize_t n;
  do {
    n = ::read(fd_, to, count);
  } while (n < 0 && errno == EINTR);
  got = n < 0 ? 0 : static_cast<size_t>(n);
  return n >= 0;
}

namespace {

// The file open as `fd` (-1: none) for writing; null with errno set, `fd` closed, on failure.
std::FILE* WritingTo(int fd) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    int fdError = errno;
    ::close(fd);
    errno = fdError;
  }
  return file;
}

// The folder that holds `path`: "." or a folder text ending with "/".
std::string FolderOf(const std::string& path) {
  size_t separator = path.rfind('/');
  return separator == std::string::npos ? "." : path.substr(0, separator + 1);
}

// The name under which the system's process file system shows the open file `file`.
std::string OpenFilePath(std::FILE* file) {
  return "/proc/self/fd/" + std::to_string(::fileno(file));
}

}  // namespace

namespace {

// The test switches of SetFileSystemFeatures.
std::atomic<bool> unnamedFilesUsable{true};
std::atomic<bool> namingByLinkUsable{true};

constexpr int kTemporaryNameAttempts = 100;

// `prefix` and six random letters or digits; false with errno set when the system gives no
// random bytes.
bool RandomName(const std::string& prefix, std::string& name) {
  static constexpr std::string_view kLettersAndDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
  name = prefix;
  for (unsigned char r : random) name.push_back(kLettersAndDigits[r % kLettersAndDigits.size()]);
  return true;
}

// A new file of a name made from `prefix`, made with `mode` under the umask: the kernel
// applies the umask, which the process never changes, so threads making files at once all
// get what the user asked for.
std::FILE* CreateTemporaryWithMode(const std::string& prefix, std::string& name, mode_t mode) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    if (!RandomName(prefix, name)) return nullptr;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return WritingTo(fd);
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

std::FILE* CreateNewFile(const std::string& path) {
  return WritingTo(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
}

std::FILE* CreateTemporaryFile(const std::string& prefix, std::string& name) {
  return CreateTemporaryWithMode(prefix, name, 0666);
}

std::FILE* CreateTemporaryFileLike(const std::string& model, const std::string& prefix,
                                   std::string& name) {
  struct stat st;
  if (::stat(model.c_str(), &st) != 0) return CreateTemporaryFile(prefix, name);
  std::FILE* file = CreateTemporaryWithMode(prefix, name, 0600);
  if (file != nullptr && ::fchmod(::fileno(file), st.st_mode & 07777) != 0) {
    int error = errno;
    std::fclose(file);
    ::unlink(name.c_str());
    errno = error;
    return nullptr;
  }
  return file;
}

// A file is named through its entry in /proc: a file system with unnamed files but without a
// /proc to name them by gets a named file instead. Opened for reading too, so that its bytes
// can be copied where it cannot be named.
std::FILE* CreateUnnamedFileFor(const std::string& path) {
#ifdef O_TMPFILE
  if (::access(path.c_str(), F_OK) == 0) {
    errno = EEXIST;
    return nullptr;
  }
  if (!unnamedFilesUsable.load()) {
    errno = EOPNOTSUPP;
    return nullptr;
  }
  std::FILE* file = WritingTo(::open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (file == nullptr) return nullptr;
  if (::access(OpenFilePath(file).c_str(), F_OK) != 0) {
    std::fclose(file);
    errno = ENOTSUP;
    return nullptr;
  }
  return file;
#else
  (void)path;
  errno = ENOTSUP;
  return nullptr;
#endif
}

int NameFile(std::FILE* file, const std::string& path) {
  if (!namingByLinkUsable.load()) {
    errno = EPERM;
    return -1;
  }
  return ::linkat(AT_FDCWD, OpenFilePath(file).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

int NameFileTemporarily(std::FILE* file, const std::string& prefix, std::string& name) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    if (!RandomName(prefix, name)) return -1;
    if (NameFile(file, name) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

long ReadUnnamedFile(std::FILE* file, char* bytes, long size, long offset) {
  return static_cast<long>(::pread(::fileno(file), bytes, static_cast<size_t>(size), offset));
}

int CopyPermissions(const std::string& model, std::FILE* file) {
  struct stat st;
  if (::stat(model.c_str(), &st) != 0) return 0;
  return ::fchmod(::fileno(file), st.st_mode & 07777);
}

void SetFileSystemFeatures(const FileSystemFeatures& features) {
  unnamedFilesUsable.store(features.UnnamedFiles);
  namingByLinkUsable.store(features.NamingByLink);
}

int SyncFile(std::FILE* file) { return ::fsync(::fileno(file)); }

int RenameReplacing(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str());
}

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()); }

std::string CurrentFolder() {
  std::error_code error;
  std::string folder = std::filesystem::current_path(error).string();
  if (error || folder.empty()) return "";
  return folder.back() == '/' ? folder : folder + "/";
}

int ChangeFolder(const std::string& folder) { return ::chdir(folder.c_str()); }

// File systems that cannot flush a folder say EINVAL; for them there is nothing more to do.
int SyncFolderOf(const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (rc != 0 && error == EINVAL) return 0;
  errno = error;
  return rc;
}

void IgnoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

long CurrentProcessId() { return static_cast<long>(::getpid()); }

// Signal 0 sends nothing and only checks the target; EPERM means that the process exists but may
// not be signalled. Zero and negative ids would address process groups.
bool IsProcessRunning(long pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}
