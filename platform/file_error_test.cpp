#include "platform/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

TEST(FileError, ErrnoGivesTheCauseAndTheSystemsReason) {
  struct Case {
    int osError;
    FileCause cause;
    const char* reason;
  } cases[] = {
      {ENOENT, FileCause::FileNotFound, "No such file or directory"},
      {ENOTDIR, FileCause::FileNotFound, "Not a directory"},
      {EISDIR, FileCause::BadPath, "Is a directory"},
      {EACCES, FileCause::AccessDenied, "Permission denied"},
      {ENOSPC, FileCause::DiskFull, "No space left on device"},
      {EIO, FileCause::Generic, "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    FileError error = FileError::FromErrno(c.osError, "out/X.html");
    EXPECT_EQ(error.Cause(), c.cause);
    EXPECT_EQ(error.OsError(), c.osError);
    EXPECT_EQ(error.Path(), "out/X.html");
    EXPECT_EQ(error.Reason(), c.reason);
    EXPECT_EQ(std::string(error.what()), std::string("out/X.html: ") + c.reason);
  }
}

// A write that failed is a full disk to the program, whatever errno says; without an errno the
// reason is still a sentence.
TEST(FileError, WriteFailureIsDiskFullWithErrnosReason) {
  errno = EACCES;
  FileError denied = FileError::WriteFailure("EqualData.dat");
  EXPECT_EQ(denied.Cause(), FileCause::DiskFull);
  EXPECT_EQ(denied.Reason(), "Permission denied");
  errno = 0;
  FileError unknown = FileError::WriteFailure("EqualData.dat");
  EXPECT_EQ(unknown.Cause(), FileCause::DiskFull);
  EXPECT_EQ(unknown.OsError(), EIO);
  EXPECT_EQ(std::string(unknown.what()), "EqualData.dat: Input/output error");
}

}  // namespace
