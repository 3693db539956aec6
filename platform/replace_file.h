// Files written whole or not at all: the new bytes go to a temporary file beside the old one,
// which is renamed over it only when all of it is written. A reader finds the old file or the
// complete new one, and a failure leaves the old file as it was.
//
// The temporary file is named ".corvane-tmp-PID-XXXXXX" (PID the writing process, XXXXXX six
// letters or digits): hidden, short whatever the file's own name, and in a pattern of the
// program's own, so that cleaning up after a killed run never meets a user's file. Earlier
// builds named it ".NAME.corvane-tmp-PID-XXXXXX" (NAME the file's own name); what they left is
// cleaned up too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// `write` fills the new file; it is flushed to the disk, renamed over `path`, and the folder
// is flushed after the rename, so that the new file survives a power cut. The new file keeps
// the old one's permissions. Any failure (a FileError from `write` included) removes the new
// file and raises FileError.
void ReplaceFileWith(const std::string& path, const std::function<void(std::FILE*)>& write);

// The same with bytes at hand.
void ReplaceFile(const std::string& path, std::string_view bytes);

// The same without flushing anything to the disk, for files that are made again as easily
// as they were made (the reports): a rename costs about as much as the write, a flush many
// times more. A crash may leave the old file, the new one, or an empty one.
void ReplaceFileWithoutSync(const std::string& path, std::string_view bytes);

// A replacement made in two steps, perhaps on two threads: the new file is written now, as
// ReplaceFileWithoutSync writes it, and renamed over `path` by PutInPlace. One never put in
// place is removed. Both steps raise FileError with `path`.
//
// Where the system has files without a name and no file is named `path` yet, the new file has
// no name until PutInPlace names it `path`: a temporary file and its rename cost about as much
// as writing a report. Should a file of that name have come meanwhile, the new file is named
// as a temporary file and renamed over it.
class PendingReplacement {
 public:
  PendingReplacement(const std::string& path, std::string_view bytes);
  ~PendingReplacement();
  PendingReplacement(PendingReplacement&& other) noexcept;
  // Removes this one's new file first.
  PendingReplacement& operator=(PendingReplacement&& other) noexcept;
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;

  void PutInPlace();

 private:
  bool NameUnnamed();
  void CopyToTemporary(std::FILE* unnamed);

  std::string path_;
  std::string temp_;              // empty once put in place or moved from
  std::FILE* unnamed_ = nullptr;  // the new file while it has no name, open
};

// A new file written piece by piece long before the name it replaces is known: it is made
// beside `besidePath` under a temporary name, and ReplaceAs puts it in place as ReplaceFile
// does. A failure while writing is kept and raised by ReplaceAs, with the path given there,
// so that it reads as a failure of that file. A file never put in place is removed.
class ReplacementFile {
 public:
  explicit ReplacementFile(const std::string& besidePath);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  void Write(std::string_view bytes);
  // Gives the file the permissions of the file it replaces, flushes it to the disk, renames
  // it over `path` and flushes the folder. Raises FileError with `path`; the new file is
  // removed then.
  void ReplaceAs(const std::string& path);

 private:
  void Discard();

  std::string temp_;
  std::FILE* file_ = nullptr;
  int error_ = 0;  // the first failure, as errno
};

// A file for the program's own use while it runs, made beside `besidePath` and never left
// behind: where the system has files without a name, one without a name, which no one can
// find and which goes with its last handle; elsewhere a temporary file of the program's
// pattern, removed when the object goes, and after a killed run by RemoveStaleTemporaries.
// Bytes are appended and read back from where they were put. The first failure is kept, as
// errno, and every call after it does nothing.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& besidePath);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Where `bytes` begin in the file.
  uint64_t Append(std::string_view bytes);
  // The `size` bytes from `offset` into `bytes`; false when they cannot be read.
  bool Read(uint64_t offset, size_t size, std::string& bytes);
  // The first failure, as errno; 0 while there is none.
  int Error() const { return error_; }

 private:
  void ReadNamed(uint64_t offset, std::string& bytes);
  void ReadUnnamed(uint64_t offset, std::string& bytes);
  void Fail();

  std::FILE* file_ = nullptr;    // written, and read where it has no name
  std::FILE* reader_ = nullptr;  // the named file opened for reading
  std::string name_;             // empty where the file has no name
  uint64_t size_ = 0;
  bool buffered_ = false;  // bytes are in the stream's buffer, not yet in the file
  int error_ = 0;
};

// The file that a replacement of `path` is to replace so that a symbolic link at `path` stays
// a link: the file the link leads to, through every link; `path` itself when it is no link.
// A replacement of `path` itself replaces the link with a file of its own.
std::string FollowLinks(const std::string& path);

// Raises FileError with `path` where ReplaceFile could not make its temporary file beside
// `path`: one is made and removed at once.
void CheckReplaceable(const std::string& path);

// Removes the temporary files of the program's pattern that a process no longer running left
// in `folder` (a folder text: empty for the current folder, else ending with "/"). Files of
// other names, and those of a process that still runs, stay. Nothing is raised: a file that
// cannot be removed stays.
void RemoveStaleTemporaries(const std::string& folder);

// The same for the temporary files beside the one file `path` only: those that name `path`, of
// the earlier pattern, and those of today's, which name no file.
void RemoveStaleTemporariesOf(const std::string& path);
