// The settings profile: an INI text file with the rules of a Windows private profile.
//
//   [Directory]            sections and keys are matched without regard to ASCII case;
//   Source=/home/me/ped/   the value is the text after the first "=", without the blanks
//   [Options]              around it; numbers are decimal text
//   OutPattern=1
//
// A missing file, section or key gives the caller's default. Writing one key rewrites only
// that key's line (or adds one) and keeps every other line, comments included, byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The profile's text in memory. Each line keeps its own line ending, so that a rewrite
// changes nothing but the key that was set.
class ProfileText {
 public:
  explicit ProfileText(std::string_view text = {});

  // The value of the first such key in the first such section, or nothing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // Replaces the key's value, or adds the key at the end of its section, or adds the section
  // at the end of the text. Line breaks inside `value` become blanks: a value is one line.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;

 private:
  std::optional<size_t> FindSection(std::string_view section) const;
  size_t SectionEnd(size_t header) const;
  void InsertLine(size_t at, std::string content);
  std::string LineEnding() const;

  std::vector<std::string> lines_;  // with their "\n" or "\r\n"; the last may have none
};

// The decimal reading of a profile value: an optional sign and the digits that follow it,
// anything after them ignored; text without digits reads as 0. Wraps like a 32-bit int.
int32_t ParseProfileInt(std::string_view value);

// A profile file. Every read reads the file anew and every write rewrites it whole, through
// a temporary file in the same folder renamed over the old one, so that a crash never leaves
// half a profile behind.
class Profile {
 public:
  explicit Profile(std::string path) : path_(std::move(path)) {}

  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue = {}) const;
  // A missing key or an empty value gives the default.
  int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const;

  // Creates the file and its folder when they are missing. Raises FileError on failure and
  // then leaves the old file as it was.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInt(std::string_view section, std::string_view key, int32_t value);

  const std::string& Path() const { return path_; }

 private:
  ProfileText Read() const;

  std::string path_;
};

// Where the settings of the program `executableName` live, in the file
// "<executableName>.INI": on Windows in %APPDATA%\Corvane\, elsewhere in $XDG_CONFIG_HOME
// when it is set to an absolute folder, else in ~/.config.
std::string UserProfilePath(std::string_view executableName);
