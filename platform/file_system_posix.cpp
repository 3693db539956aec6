/*
 * Carries out the file operations with POSIX calls, handing paths to the system byte for byte.
 * Where fopen lacks a flag or a check, a descriptor is opened first and then wrapped in a FILE
 * that owns it. Failures are left in errno, which is saved across cleanup calls that may change
 * it.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/file_system.h"

std::filesystem::path PathOf(std::string_view utf8) { return std::filesystem::path(utf8); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::FILE* OpenRegularFile(const std::string& path, uint64_t& size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The type is read from the open descriptor, so it belongs to the very file that will be read,
  // even if the name is changed meanwhile.
  struct stat st;
  int osError = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  bool regular = osError == 0 && S_ISREG(st.st_mode);
  std::FILE* file = regular ? ::fdopen(fd, "rb") : nullptr;
  if (file == nullptr) {
    if (regular) osError = errno;
    ::close(fd);
    errno = osError;
    return nullptr;
  }
  size = static_cast<uint64_t>(st.st_size);
  return file;
}

std::FILE* CreateNewFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    int fdError = errno;
    ::close(fd);
    errno = fdError;
  }
  return file;
}

std::FILE* CreateTemporaryFile(const std::string& prefix, std::string& name) {
  name = prefix + "XXXXXX";
  // mkstemp writes the letters it chose over the six X, so `name` then holds the real file name.
  int fd = ::mkstemp(name.data());
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    int fdError = errno;
    ::close(fd);
    ::unlink(name.c_str());
    errno = fdError;
  }
  return file;
}

int CopyPermissions(const std::string& model, std::FILE* file) {
  struct stat st;
  mode_t mode;
  if (::stat(model.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so the old one is put back at once; a mask of 022
    // gives the mode 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  return ::fchmod(::fileno(file), mode);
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
  size_t separator = path.rfind('/');
  // "out/X.html" gives "out/", "/X.html" gives "/", and a bare "X.html" gives the current folder.
  std::string folder = separator == std::string::npos ? "." : path.substr(0, separator + 1);
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = ::fsync(fd);
  int error = errno;
  ::close(fd);
  if (rc != 0 && error == EINVAL) return 0;
  errno = error;
  return rc;
}

long CurrentProcessId() { return static_cast<long>(::getpid()); }

// Signal 0 sends nothing and only checks the target; EPERM means that the process exists but may
// not be signalled. Zero and negative ids would address process groups.
bool IsProcessRunning(long pid) {
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}
