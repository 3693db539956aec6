/*
 * Checks that an errno value decides the cause in FromErrno but not in WriteFailure, with expected
 * reasons taken from strerror because its wording differs between systems.
 */
#include "platform/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

TEST(FileError, ErrnoGivesTheCauseAndTheSystemsReason) {
  struct Case {
    int osError;
    FileCause cause;
  } cases[] = {
      {ENOENT, FileCause::FileNotFound}, {ENOTDIR, FileCause::FileNotFound},
      {EISDIR, FileCause::BadPath},      {EACCES, FileCause::AccessDenied},
      {ENOSPC, FileCause::DiskFull},     {EIO, FileCause::Generic},
  };
  // EIO has no case of its own in the mapping, so it stands for the errors that fall through to
  // Generic.
  for (const Case& c : cases) {
    const std::string reason = std::strerror(c.osError);
    SCOPED_TRACE(reason);
    FileError error = FileError::FromErrno(c.osError, "out/X.html");
    EXPECT_EQ(error.Cause(), c.cause);
    EXPECT_EQ(error.OsError(), c.osError);
    EXPECT_EQ(error.Path(), "out/X.html");
    EXPECT_EQ(error.Reason(), reason);
    EXPECT_EQ(std::string(error.what()), "out/X.html: " + reason);
  }
}

// A write that failed is a full disk to the program, whatever errno says; without an errno the
// reason is still a sentence.
TEST(FileError, WriteFailureIsDiskFullWithErrnosReason) {
  // FromErrno would turn EACCES into AccessDenied, so DiskFull here shows that the errno is passed
  // over for the cause and kept for the reason.
  errno = EACCES;
  FileError denied = FileError::WriteFailure("EqualData.dat");
  EXPECT_EQ(denied.Cause(), FileCause::DiskFull);
  EXPECT_EQ(denied.Reason(), std::strerror(EACCES));
  errno = 0;
  FileError unknown = FileError::WriteFailure("EqualData.dat");
  EXPECT_EQ(unknown.Cause(), FileCause::DiskFull);
  EXPECT_EQ(unknown.OsError(), EIO);
  EXPECT_EQ(std::string(unknown.what()), "EqualData.dat: " + std::string(std::strerror(EIO)));
}

}  // namespace
