/*
 * Takes real locks in temporary folders and checks what a second taker sees, what the file holds
 * before and after release, and how a failed creation is reported.
 */
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/file_error.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

namespace {

TEST(FileLock, SecondTakerLearnsTheHoldersProcessIdUntilTheLockIsReleased) {
  fs::path folder = MakeTempFolder("file_lock_");
  const std::string path = (folder / "EqualData.dat.lock").string();
  const std::string ownPid = std::to_string(::getpid()) + "\n";
  FileLock::Held held;
  {
    std::unique_ptr<FileLock> first = FileLock::TryTake(path, "", held);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ReadBytes(path), ownPid);
    // Each TryTake opens the file anew, so this process is refused its own lock and reads back its
    // own id.
    EXPECT_EQ(FileLock::TryTake(path, "", held), nullptr);
    EXPECT_EQ(held.HolderPid, ::getpid());
  }
  EXPECT_EQ(ReadBytes(path), "");  // released: the file stays, empty
  // The returned lock is a temporary, released at the end of this statement, before the folder is
  // removed.
  EXPECT_NE(FileLock::TryTake(path, "", held), nullptr);
  fs::remove_all(folder);
}

TEST(FileLock, LockFileThatCannotBeCreatedRaisesFileError) {
  fs::path folder = MakeTempFolder("file_lock_");
  FileLock::Held held;
  try {
    FileLock::TryTake((folder / "missing" / "EqualData.dat.lock").string(), "", held);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Cause(), FileCause::FileNotFound);
  }
  fs::remove_all(folder);
}

}  // namespace
