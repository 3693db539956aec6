// What tests ask of the system they run on. Each system answers in a file of its own
// (test_system_posix.cpp, test_system_windows.cpp); a test of behaviour that only one
// system has skips itself where the answer is no.
#pragma once

#include <cstdint>
#include <string>

// Files carry permission bits that a new file can be given and a program can read back.
bool FilesHavePermissionBits();
// A file whose permission bits forbid reading or writing is refused to this process (not so
// for root, nor where files have no such bits).
bool PermissionBitsAreEnforced();

// Two names that differ only in case name two files.
bool FileNamesAreCaseSensitive();

// A symbolic link to itself can be made, and opening it fails with ELOOP: a file that is there
// and cannot be opened, whoever runs the test.
bool LinksCanLoop();

// The system's reason, as FileError gives it, for a path that goes on through a plain file as
// if it were a folder.
std::string FileAsFolderReason();

// Makes a named pipe at `path`; false where the system has none.
bool MakeFifo(const std::string& path);

// `value` null: the variable is removed.
void SetEnvironment(const std::string& name, const char* value);

// A limit on the size of the files the process writes, so that writes fail as on a full
// disk; only where the system has one (FileSizeCanBeLimited). Undone by the destructor.
bool FileSizeCanBeLimited();
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  uint64_t saved_ = 0;
};
