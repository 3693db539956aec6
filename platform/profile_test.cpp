/*
 * Checks the profile code in three layers: ProfileText and ParseProfileInt on text in memory,
 * Profile on real files in a temporary folder, and UserProfilePath under altered environment
 * variables. FilesHavePermissionBits also serves to tell the platforms apart, so one of the two
 * path tests is skipped on each run. The path tests change the environment of the whole process
 * and put the old values back at their end.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file_error.h"
#include "tests/support/test_files.h"
#include "tests/support/test_system.h"

namespace {

// A fresh folder per test, removed afterwards.
class ProfileFile : public testing::Test {
 protected:
  TempFolder temp_{"profile_"};
  // Built from temp_, so it has to be declared after it: members are initialized in the order of
  // their declaration.
  const std::string folder_ = temp_.Path().string() + "/";
};

// Its oddities feed the cases below: blanks around a key, a value and a section name, a key with
// nothing after the "=", a key without "=", and a section that appears twice.
const char kSample[] =
    "; written by hand\r\n"
    "[Directory]\r\n"
    "Source = /home/me/ped/ \r\n"
    "\r\n"
    "[ options ]\r\n"
    "outpattern=2\r\n"
    "UseCSS=\r\n"
    "Flag\r\n"
    "; end of options\r\n"
    "\r\n"
    "[Directory]\r\n"
    "Destination=/second/section/is/never/read/\r\n";

}  // namespace

TEST(ProfileText, FindMatchesWithoutCaseAndTrimsBlanks) {
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"Directory", "Source", "/home/me/ped/"},
      {"DIRECTORY", "source", "/home/me/ped/"},
      {"Options", "OutPattern", "2"},
      {"Options", "UseCSS", ""},
      {"Options", "Flag", ""},
      {"Options", "Source", std::nullopt},         // keys belong to their own section
      {"Directory", "Destination", std::nullopt},  // only the first of two equal sections
      {"Missing", "Source", std::nullopt},
      {"Options", "; end of options", std::nullopt},  // comments are no keys
  };
  ProfileText text(kSample);
  for (const Case& c : cases) {
    EXPECT_EQ(text.Find(c.section, c.key), c.value) << c.section << "/" << c.key;
  }
}

TEST(ProfileText, SetChangesOnlyTheLineOfTheKey) {
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  } cases[] = {
      {"existing key keeps its spelling and line ending", "OPTIONS", "OUTPATTERN", "0",
       "[A]\nx=1\n[Options]\noutpattern=0\r\n\n; tail\n[B]\n"},
      {"new key goes after the section's last key", "Options", "NOWRAP", "1",
       "[A]\nx=1\n[Options]\noutpattern=2\r\nNOWRAP=1\n\n; tail\n[B]\n"},
      {"new section goes at the end", "Directory", "Source", "/p/",
       "[A]\nx=1\n[Options]\noutpattern=2\r\n\n; tail\n[B]\n[Directory]\nSource=/p/\n"},
      {"line breaks in a value become blanks", "A", "x", "a\nb\r",
       "[A]\nx=a b \n[Options]\noutpattern=2\r\n\n; tail\n[B]\n"},
  };
  for (const Case& c : cases) {
    // The line endings are mixed on purpose. The first line ends in LF, so added lines get LF,
    // while the changed "outpattern" line must keep its own CRLF.
    ProfileText text("[A]\nx=1\n[Options]\noutpattern=2\r\n\n; tail\n[B]\n");
    text.Set(c.section, c.key, c.value);
    EXPECT_EQ(text.Text(), c.expected) << c.name;
  }
}

TEST(ProfileText, SetOnTextWithoutFinalLineEndingUsesTheFilesLineEnding) {
  // The first line gives CRLF, which must both close the unfinished last line and end the new one.
  ProfileText crlf("[Options]\r\nUseCSS=1");
  crlf.Set("Options", "UseDHTML", "0");
  EXPECT_EQ(crlf.Text(), "[Options]\r\nUseCSS=1\r\nUseDHTML=0\r\n");

  // There is no first line to copy an ending from, so both added lines end in LF.
  ProfileText empty;
  empty.Set("Options", "NotEBCheck", "1");
  EXPECT_EQ(empty.Text(), "[Options]\nNotEBCheck=1\n");
  EXPECT_EQ(empty.Find("options", "notebcheck"), "1");
}

// Reading stops at the first byte that is no digit: "0x10" gives the 0 before the "x", and "-" has
// no digits and gives 0.
TEST(ProfileText, ParseIntReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"7", 7},          {"-3", -3},  {"+12", 12},
      {"  42  ", 42},    {"1abc", 1}, {"abc", 0},
      {"0x10", 0},       {"-", 0},    {"2147483647", 2147483647},
      {"4294967297", 1},  // wraps like a 32-bit int
  };
  for (const Case& c : cases) EXPECT_EQ(ParseProfileInt(c.text), c.value) << c.text;
}

TEST_F(ProfileFile, MissingFileGivesTheDefaults) {
  Profile profile(folder_ + "none.INI");
  EXPECT_EQ(profile.GetString("Directory", "Source"), "");
  EXPECT_EQ(profile.GetString("Directory", "Source", "dflt"), "dflt");
  EXPECT_EQ(profile.GetInt("Options", "OutPattern", 5), 5);
}

TEST_F(ProfileFile, EmptyValueGivesTheIntegerDefaultButAnEmptyString) {
  std::string path = folder_ + "p.INI";
  WriteBytes(path, "[Options]\nUseCSS=\nNOWRAP=x\n");
  Profile profile(path);
  EXPECT_EQ(profile.GetInt("Options", "UseCSS", 9), 9);
  // "x" is a value, though not a number, so it reads as 0 and the default of 9 is not used.
  EXPECT_EQ(profile.GetInt("Options", "NOWRAP", 9), 0);
  EXPECT_EQ(profile.GetString("Options", "UseCSS", "dflt"), "");
}

TEST_F(ProfileFile, WritesCreateTheFolderAndKeepTheRestOfTheFile) {
  std::string path = folder_ + "config/sub/app.INI";
  Profile profile(path);
  // The bytes 0x83 0x5C are not valid UTF-8, and 0x5C alone is a backslash; they must come back
  // unconverted and unescaped.
  profile.WriteString("Directory", "Source", "/ped/\x83\x5C/");
  profile.WriteInt("Options", "OutPattern", 2);
  profile.WriteInt("Options", "UseCSS", -1);
  // The other spelling must find the line written above: the file keeps one OutPattern line, in
  // its first spelling, with the value going from 2 to 1.
  profile.WriteInt("options", "outpattern", 1);
  EXPECT_EQ(ReadBytes(path),
            "[Directory]\nSource=/ped/\x83\x5C/\n[Options]\nOutPattern=1\nUseCSS=-1\n");
  EXPECT_EQ(profile.GetString("DIRECTORY", "SOURCE"), "/ped/\x83\x5C/");
  EXPECT_EQ(profile.GetInt("Options", "UseCSS", 0), -1);

  // Nothing but the profile is left in its folder: the temporary file was renamed.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ + "config/sub")) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(ProfileFile, WriteKeepsTheModeOfTheOldFile) {
  if (!FilesHavePermissionBits()) GTEST_SKIP() << "files have no permission bits here";
  std::string path = folder_ + "p.INI";
  WriteBytes(path, "[Options]\nNOWRAP=0\n");
  // The write puts a new file in the place of the old one, so the mode survives only if it is
  // carried over. 0640 differs from the common default of 0644, which makes a lost mode show.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  Profile(path).WriteInt("Options", "NOWRAP", 1);
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(ProfileFile, FailedWriteRaisesFileErrorAndLeavesTheOldFile) {
  std::string path = folder_ + "p.INI";
  WriteBytes(path, "[Options]\nNOWRAP=0\n");
  // A folder where the profile's folder should be: the write cannot even start.
  Profile blocked(path + "/app.INI");
  // The parent of "p.INI/app.INI" is a regular file. On POSIX the open then fails with an error
  // other than ENOENT, so the write stops at its read instead of starting from an empty text.
  EXPECT_THROW(blocked.WriteInt("Options", "NOWRAP", 1), FileError);
  EXPECT_EQ(ReadBytes(path), "[Options]\nNOWRAP=0\n");

  if (PermissionBitsAreEnforced()) {
    // Mode 0200 allows writing but not reading. If the failed read passed for an empty file, the
    // write would replace the profile and lose NOWRAP.
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    EXPECT_THROW(Profile(path).WriteInt("Options", "UseCSS", 1), FileError);
    // Readable again, so that the check below can compare the bytes.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(path), "[Options]\nNOWRAP=0\n");
  }
}

TEST(UserProfilePath, FollowsXdgConfigHomeElseHome) {
  if (!FilesHavePermissionBits()) GTEST_SKIP() << "the settings live under %APPDATA% here";
  // Copied into strings because a pointer from getenv may no longer be valid once the environment
  // is changed.
  std::string oldXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  } cases[] = {
      {"/x/conf", "/x/conf/prog.INI"},
      {"/x/conf/", "/x/conf/prog.INI"},
      {nullptr, "/home/u/.config/prog.INI"},
      {"", "/home/u/.config/prog.INI"},
      {"relative/conf", "/home/u/.config/prog.INI"},  // only absolute folders count
  };
  SetEnvironment("HOME", "/home/u");
  for (const Case& c : cases) {
    SetEnvironment("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(UserProfilePath("prog"), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  SetEnvironment("HOME", oldHome.c_str());
  // An empty old value is put back as unset; UserProfilePath treats the two alike.
  SetEnvironment("XDG_CONFIG_HOME", oldXdg.empty() ? nullptr : oldXdg.c_str());
}

TEST(UserProfilePath, OnWindowsLivesInTheCorvaneFolderOfAppData) {
  if (FilesHavePermissionBits()) GTEST_SKIP() << "the settings follow XDG here";
  std::string old = std::getenv("APPDATA") ? std::getenv("APPDATA") : "";
  // Set to a fixed folder so that the expected path does not depend on the account that runs the
  // test.
  SetEnvironment("APPDATA", "C:\\Users\\u\\AppData\\Roaming");
  EXPECT_EQ(UserProfilePath("prog"), "C:\\Users\\u\\AppData\\Roaming\\Corvane\\prog.INI");
  SetEnvironment("APPDATA", old.c_str());
}
