/*
 * Answers from POSIX calls or fixed values; the environment and the file size limit are changed
 * for the whole process, not one test.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/test_system.h"

bool FilesHavePermissionBits() { return true; }

bool PermissionBitsAreEnforced() { return ::geteuid() != 0; }

bool FileNamesAreCaseSensitive() { return true; }

bool LinksCanLoop() { return true; }

std::string FileAsFolderReason() { return "Not a directory"; }

// The last argument of setenv, 1, replaces a value already set.
void SetEnvironment(const std::string& name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), value, 1);
  }
}

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; }

bool FileSizeCanBeLimited() { return true; }

// Writes beyond the limit fail with EFBIG instead of raising SIGXFSZ.
FileSizeLimit::FileSizeLimit(uint64_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  saved_ = limit.rlim_cur;
  // Only the soft limit moves; the hard limit is written back as read, so the destructor can raise
  // the soft one again without privileges.
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = saved_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, SIG_DFL);
}
