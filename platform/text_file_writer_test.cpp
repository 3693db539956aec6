/*
 * Checks the line-end conversion, the truncation of an older file and the errors raised when
 * opening or writing fails, with the path and cause they carry.
 */
#include "platform/text_file_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/file_error.h"
#include "tests/support/test_files.h"

TEST(TextFileWriter, WritesLfAsCrLfAndReplacesTheFile) {
  TempFolder folder("text_file_writer_");
  std::string path = folder.File("report.html");
  WriteBytes(path, "an older and longer report that must disappear");
  TextFileWriter w(path);
  w << "a\n";
  // A CR already there is not recognised: only the LF is expanded, which gives CR CR LF.
  w << "b\r\n";
  w << "\x83\x5C\n";
  w.Close();
  EXPECT_EQ(ReadBytes(path), "a\r\nb\r\r\n\x83\x5C\r\n");
}

TEST(TextFileWriter, UnwritablePathRaisesFileErrorWithThePath) {
  TempFolder folder("text_file_writer_");
  std::string path = folder.File("no_such_folder/report.html");
  try {
    TextFileWriter w(path);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.Cause(), FileCause::FileNotFound);
    EXPECT_EQ(e.Reason(), "No such file or directory");
    EXPECT_EQ(std::string(e.what()), path + ": No such file or directory");
  }
}

TEST(TextFileWriter, FullDiskRaisesDiskFull) {
  // On Linux this device opens normally and fails every write with ENOSPC.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  try {
    TextFileWriter w("/dev/full");
    // 100000 bytes exceed the 65536 at which Write flushes, so the text goes to the file before
    // Close.
    w << std::string(100000, 'x');
    w.Close();
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Cause(), FileCause::DiskFull);
    EXPECT_EQ(e.Path(), "/dev/full");
  }
}
