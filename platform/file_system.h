// Files and folders named by UTF-8 paths, the way every part of the program holds them.
// The system's own calls are made here alone: on Windows through the wide API, so that any
// name opens whatever the system code page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#ifdef _WIN32
// A path may be written with either slash; the program writes backslashes.
inline constexpr std::string_view kFolderSeparators = "\\/";
inline constexpr char kFolderSeparator = '\\';
#else
inline constexpr std::string_view kFolderSeparators = "/";
inline constexpr char kFolderSeparator = '/';
#endif

inline bool IsFolderSeparator(char c) {
  return kFolderSeparators.find(c) != std::string_view::npos;
}

// The path of a UTF-8 text, and the UTF-8 text of a path.
std::filesystem::path PathOf(std::string_view utf8);
std::string PathText(const std::filesystem::path& path);

// std::fopen for a UTF-8 path, always in binary mode: `mode` is "rb", "wb" or "ab". On
// failure null, with errno set.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Opens `path` for reading when it is a regular file, without waiting for a writer (a FIFO
// would hold a plain open until one comes); `size` receives its size. Null with errno set on
// failure (EISDIR for a folder), and null with errno 0 when `path` names no regular file: a
// FIFO, a device or a socket.
std::FILE* OpenRegularFile(const std::string& path, uint64_t& size);

// A regular file opened as OpenRegularFile opens it, read into the caller's own memory: on
// POSIX straight from its descriptor, with no stream and no stream buffer made and freed for
// each of the thousands of files a run reads. Closed with itself.
class RegularFileInput {
 public:
  RegularFileInput() = default;
  ~RegularFileInput();
  RegularFileInput(const RegularFileInput&) = delete;
  RegularFileInput& operator=(const RegularFileInput&) = delete;

  // False as OpenRegularFile gives null, with errno set the same way; `size` receives the
  // file's size.
  bool Open(const std::string& path, uint64_t& size);
  // Up to `count` bytes into `to`; `got` receives how many, 0 at the end of the file. False
  // with errno set on a failure to read.
  bool Read(char* to, size_t count, size_t& got);

 private:
#ifdef _WIN32
  std::FILE* file_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// Creates `path` for writing only when no file of that name exists; null with errno set
// (EEXIST when the name is taken) otherwise.
std::FILE* CreateNewFile(const std::string& path);

// Creates a new file with a name of its own, `prefix` and six letters or digits, in the folder
// of `prefix`; `name` receives it. Made as any new file is (0666 under the umask). Null with
// errno set on failure.
std::FILE* CreateTemporaryFile(const std::string& prefix, std::string& name);

// The same for a file that is to replace `model`: it gets the permissions of `model`, made
// for its owner alone until it has them, so that nobody whom `model` keeps out opens it
// meanwhile; as CreateTemporaryFile when there is no `model`.
std::FILE* CreateTemporaryFileLike(const std::string& model, const std::string& prefix,
                                   std::string& name);

// Creates a file without a name in the folder of `path`, open for writing, for NameFile to
// name `path` once it is whole: until then no reader can find it, and a run killed before
// leaves nothing behind. Null with errno set when a file is named `path` already (EEXIST: a
// rename over it needs a named file) and where the system or the folder's file system has no
// files without a name.
std::FILE* CreateUnnamedFileFor(const std::string& path);

// Gives the file made by CreateUnnamedFileFor the name `path`, when no file has that name. 0, or
// -1 with errno set (EEXIST when the name is taken; another errno where the file system makes
// files without a name but cannot name them).
int NameFile(std::FILE* file, const std::string& path);

// Gives that file a name of its own that starts with `prefix`, as CreateTemporaryFile makes
// one; `name` receives it. 0, or -1 with errno set.
int NameFileTemporarily(std::FILE* file, const std::string& prefix, std::string& name);

// Reads the file made by CreateUnnamedFileFor, which has been flushed, from its start: up to
// `size` bytes into `bytes` from `offset`. The count read, 0 at its end, or -1 with errno set.
long ReadUnnamedFile(std::FILE* file, char* bytes, long size, long offset);

// Gives the file open as `file` the permissions of the file `model`; when there is none, the
// file keeps those it was made with. 0, or -1 with errno set. Nothing to do where files have
// no permission bits of their own.
int CopyPermissions(const std::string& model, std::FILE* file);

// The features of the file system that the functions above may use. Every run uses all that
// the system has; a test turns some off, before a run and back after it, to take the path that
// file systems without them (network and user-space file systems, older kernels) take. Only
// tests call SetFileSystemFeatures, and never while a run is under way.
struct FileSystemFeatures {
  bool UnnamedFiles = true;  // files made without a name (O_TMPFILE)
  bool NamingByLink = true;  // an open file named by a hard link (linkat)
};
void SetFileSystemFeatures(const FileSystemFeatures& features);

// Flushes what was written to `file` through to the disk. 0, or -1 with errno set.
int SyncFile(std::FILE* file);

// Renames `from` to `to`, replacing a file `to`. 0, or -1 with errno set.
int RenameReplacing(const std::string& from, const std::string& to);

// Flushes the folder that holds `path` to the disk, so that a rename in it survives a power
// cut. 0, or -1 with errno set; 0 where the system flushes folders of its own accord or its
// file system cannot flush a folder.
int SyncFolderOf(const std::string& path);

// Makes a write beyond the process's file size limit (ulimit -f) fail with EFBIG, to be named
// as any failed write, instead of ending the process by a signal. For the program's start.
void IgnoreFileSizeSignal();

// The id of this process, and whether a process of that id is running.
long CurrentProcessId();
bool IsProcessRunning(long pid);

// 0, or -1 with errno set.
int RemoveFile(const std::string& path);

// The process's current folder, ending with a folder separator; empty when it is unknown.
std::string CurrentFolder();
// 0, or -1 with errno set.
int ChangeFolder(const std::string& folder);
