#include "platform/replace_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_system.h"
#include "tests/support/test_files.h"
#include "tests/support/test_system.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = MakeTempFolder("replace_file_"); }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_)) {
      names.push_back(e.path().filename().string());
    }
    // A directory iterator gives no particular order, and ElementsAre compares position by
    // position.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  // Keeps the permission, set-id and sticky bits and drops the file type, which st_mode holds as
  // well.
  return st.st_mode & 07777;
}

TEST_F(ReplaceFileTest, BothFormsReplaceTheFileKeepingItsPermissions) {
  using Replace = void (*)(const std::string&, std::string_view);
  for (Replace replace : {Replace{ReplaceFile}, Replace{ReplaceFileWithoutSync}}) {
    // The mode set next, 0640, differs from the 0644 that a new file gets under the common umask
    // 022, so a match shows that it was carried over.
    WriteBytes(Path("X.html"), "old");
    ::chmod(Path("X.html").c_str(), 0640);
    replace(Path("X.html"), "new bytes");
    EXPECT_EQ(ReadBytes(Path("X.html")), "new bytes");
    if (FilesHavePermissionBits()) {
      EXPECT_EQ(ModeOf(Path("X.html")), 0640u);
    }
    replace(Path("Y.html"), "created");
    EXPECT_EQ(ReadBytes(Path("Y.html")), "created");
    EXPECT_THAT(Names(), ElementsAre("X.html", "Y.html"));
    // Lets the second function create Y.html afresh too, instead of replacing the one from the
    // first pass.
    fs::remove(Path("Y.html"));
  }
}

TEST_F(ReplaceFileTest, TemporaryFileIsHiddenAndOfTheProgramsOwnPattern) {
  std::vector<std::string> during;
  ReplaceFileWith(Path("EqualData.dat"), [&](std::FILE*) { during = Names(); });
  ASSERT_EQ(during.size(), 1u);
  std::regex pattern("\\.corvane-tmp-" + std::to_string(::getpid()) + "-[A-Za-z0-9]{6}");
  EXPECT_TRUE(std::regex_match(during[0], pattern)) << during[0];
}

// A folder in the file's place cannot be replaced: the failure is raised, the folder stays
// and no temporary file is left.
TEST_F(ReplaceFileTest, FailureLeavesTheOldFileAndNoTemporary) {
  fs::create_directories(folder_ / "X.html" / "inside");
  EXPECT_THROW(ReplaceFileWithoutSync(Path("X.html"), "page"), FileError);
  EXPECT_THROW(ReplaceFile(Path("X.html"), "page"), FileError);
  EXPECT_THAT(Names(), ElementsAre("X.html"));
  // Here the temporary file itself cannot be created, because its folder does not exist.
  EXPECT_THROW(ReplaceFileWithoutSync(Path("no folder/X.html"), "page"), FileError);
}

// A report is written first and put in place later: until then no reader finds it (on Linux a
// new file has not even a temporary name), and one never put in place leaves nothing. A file
// that takes the name meanwhile is replaced as one that was there before.
TEST_F(ReplaceFileTest, PendingReplacementAppearsWholeOnlyWhenPutInPlace) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  WriteBytes(Path("Old.html"), "old");
  ::chmod(Path("Old.html").c_str(), 0640);
  {
    PendingReplacement created(Path("New.html"), "new page");
    PendingReplacement replacing(Path("Old.html"), "newer page");
    PendingReplacement dropped(Path("Dropped.html"), "never shown");
    PendingReplacement overtaken(Path("Late.html"), "late page");
#ifdef __linux__
    std::vector<std::string> during = Names();
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[1], "Old.html");
    EXPECT_THAT(during[0], ::testing::StartsWith(".corvane-tmp-"));
#endif
    WriteBytes(Path("Late.html"), "someone else's");
    ::chmod(Path("Late.html").c_str(), 0600);
    created.PutInPlace();
    replacing.PutInPlace();
    overtaken.PutInPlace();
  }
  EXPECT_THAT(Names(), ElementsAre("Late.html", "New.html", "Old.html"));
  EXPECT_EQ(ReadBytes(Path("New.html")), "new page");
  EXPECT_EQ(ReadBytes(Path("Old.html")), "newer page");
  EXPECT_EQ(ReadBytes(Path("Late.html")), "late page");
  if (FilesHavePermissionBits()) {
    EXPECT_EQ(ModeOf(Path("New.html")), 0666u & ~mask);
    EXPECT_EQ(ModeOf(Path("Old.html")), 0640u);
    EXPECT_EQ(ModeOf(Path("Late.html")), 0600u);
  }

  // A folder that takes the name cannot be replaced.
  PendingReplacement blocked(Path("Folder.html"), "page");
  fs::create_directories(folder_ / "Folder.html" / "inside");
  EXPECT_THROW(blocked.PutInPlace(), FileError);
  EXPECT_THAT(Names(), ElementsAre("Folder.html", "Late.html", "New.html", "Old.html"));
}

TEST_F(ReplaceFileTest, StaleTemporariesOfDeadProcessesAreRemoved) {
  const std::string alive = std::to_string(::getpid());
  const std::string dead = "99999999";  // above any process id the system hands out
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {".A.html.corvane-tmp-" + dead + "-aB3dE9", true},
      {".EqualData.dat.corvane-tmp-" + dead + "-000000", true},
      {".A.html.corvane-tmp-" + alive + "-aB3dE9", false},  // still being written
      {"A.html", false},
      {"EqualData.dat.backup", false},
      {"EqualData.dat.aB3dE9", false},
      {".A.html.corvane-tmp-" + dead + "-aB3dE", false},
      {".A.html.corvane-tmp-" + dead + "-aB3dE9x", false},
      {".A.html.corvane-tmp-" + dead + "-aB3.E9", false},
      {".A.html.corvane-tmp--aB3dE9", false},
      {"A.html.corvane-tmp-" + dead + "-aB3dE9", false},
      {".corvane-tmp-" + dead + "-aB3dE9", true},  // today's pattern
      {".corvane-tmp-" + alive + "-aB3dE9", false},
      {".corvane-tmp-" + dead + "-aB3dE", false},
      {".corvane-tmp--aB3dE9", false},
  };
  std::vector<std::string> kept;
  for (const Case& c : cases) {
    WriteBytes(Path(c.name), "x");
    if (!c.removed) kept.push_back(c.name);
  }
  std::sort(kept.begin(), kept.end());
  RemoveStaleTemporaries(folder_.string() + "/");
  EXPECT_THAT(Names(), ElementsAreArray(kept));

  // Of one file only: today's names name no file, so they go too.
  WriteBytes(Path(".A.html.corvane-tmp-" + dead + "-aB3dE9"), "x");
  WriteBytes(Path(".EqualData.dat.corvane-tmp-" + dead + "-aB3dE9"), "x");
  WriteBytes(Path(".corvane-tmp-" + dead + "-aB3dE9"), "x");
  RemoveStaleTemporariesOf(Path("EqualData.dat"));
  EXPECT_TRUE(fs::exists(Path(".A.html.corvane-tmp-" + dead + "-aB3dE9")));
  EXPECT_FALSE(fs::exists(Path(".EqualData.dat.corvane-tmp-" + dead + "-aB3dE9")));
  EXPECT_FALSE(fs::exists(Path(".corvane-tmp-" + dead + "-aB3dE9")));
}

// A run's scratch file gives back what was appended, from anywhere and in any order, pieces
// larger than any buffer included, also when more is appended after a read. It has no name
// where the system makes files without one (on Linux), else one of the program's pattern; once
// it goes, nothing is left.
TEST_F(ReplaceFileTest, ScratchFileGivesBackWhatWasAppendedAndLeavesNothing) {
  std::string large;
  for (int i = 0; i < 100000; ++i) large.push_back(static_cast<char>('a' + i % 23));
  const std::vector<std::string> pieces = {"first", large, std::string("\0\r\n\x83\x41", 5), "x"};
  std::regex pattern("\\.corvane-tmp-" + std::to_string(::getpid()) + "-[A-Za-z0-9]{6}");
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "without a name" : "named");
    SetFileSystemFeatures({.UnnamedFiles = unnamed});
    {
      ScratchFile scratch(folder_.string() + "/");
      std::vector<uint64_t> offsets;
      for (const std::string& piece : pieces) offsets.push_back(scratch.Append(piece));
      std::string bytes;
      for (size_t i = pieces.size(); i-- > 0;) {
        ASSERT_TRUE(scratch.Read(offsets[i], pieces[i].size(), bytes));
        EXPECT_EQ(bytes, pieces[i]);
      }
      const uint64_t later = scratch.Append("later");
      ASSERT_TRUE(scratch.Read(later, 5, bytes));
      EXPECT_EQ(bytes, "later");
      ASSERT_TRUE(scratch.Read(offsets[1] + 99990, 10, bytes));
      EXPECT_EQ(bytes, large.substr(99990));
      EXPECT_EQ(scratch.Error(), 0);

      std::vector<std::string> during = Names();
#ifdef __linux__
      if (unnamed) {
        EXPECT_THAT(during, ElementsAre());
      }
#endif
      if (!during.empty()) {
        ASSERT_EQ(during.size(), 1u);
        EXPECT_TRUE(std::regex_match(during[0], pattern)) << during[0];
      }
    }
    EXPECT_THAT(Names(), ElementsAre());
  }
  SetFileSystemFeatures({});
}

// A scratch file that cannot be made, or written, or read where asked keeps the first reason,
// and every call after it fails.
TEST_F(ReplaceFileTest, ScratchFileKeepsItsFirstFailure) {
  std::string bytes;
  ScratchFile nowhere((folder_ / "missing" / "").string());
  nowhere.Append("row");
  EXPECT_FALSE(nowhere.Read(0, 3, bytes));
  EXPECT_EQ(nowhere.Error(), ENOENT);

  ScratchFile beyond(folder_.string() + "/");
  beyond.Append("row");
  EXPECT_FALSE(beyond.Read(1, 3, bytes));
  EXPECT_EQ(beyond.Error(), EOVERFLOW);
  EXPECT_FALSE(beyond.Read(0, 3, bytes));

  if (!FileSizeCanBeLimited()) GTEST_SKIP() << "no limit on the size of files here";
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "without a name" : "named");
    SetFileSystemFeatures({.UnnamedFiles = unnamed});
    ScratchFile full(folder_.string() + "/");
    {
      FileSizeLimit limit(1000);
      for (int i = 0; i < 100; ++i) full.Append(std::string(100, 'r'));
    }
    EXPECT_FALSE(full.Read(0, 100, bytes));
    EXPECT_EQ(full.Error(), EFBIG);
  }
  SetFileSystemFeatures({});
  EXPECT_THAT(Names(), ElementsAre());
}

}  // namespace
