// io-floor: the file work of a batch run and nothing else, as the floor its time is measured
// against. It reads every PED file of a folder and the register the way a run reads them
// (the register into memory that may come in large pages), then writes files of exactly the sizes
// of a finished run's output folder the way a run writes them: each new report as a file without a
// name in its folder, named when it is written (one that is there already under a temporary name
// beside it, renamed); the index files and the register under temporary names, synced to the disk
// and renamed (the register in writes of 256 KiB from one buffer: a run writes the part of a loaded
// register it left as it was from the bytes it read, but writing those, in one write, is no
// faster); then the folders synced.
//
//   io-floor --peds FOLDER --sizes-of RUN_OUTPUT --out FOLDER [--writers N]
//            [--register-in FILE] [--register-out FILE --register-size BYTES]
//
// The files of RUN_OUTPUT named "index*" are written as index files, the rest as reports.
// One process, one thread: run it on the same core as the run it is compared with. With
// --writers N, N threads share the reading of the PED files and then the writing of the
// reports, file i going to thread i mod N, as a run on N workers shares them: the floor of a
// run on N cores.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "platform/large_blocks.h"

namespace {

struct Options {
  std::string Peds;
  std::string SizesOf;
  std::string Out;
  std::string RegisterIn;
  std::string RegisterOut;
  long long RegisterSize = -1;
  int Writers = 1;
};

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "io-floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

[[noreturn]] void Usage(const char* text) {
  std::fprintf(stderr, "io-floor: %s\n", text);
  std::exit(2);
}

Options ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 >= argc) Usage("every option takes a value");
    std::string value = argv[++i];
    if (option == "--peds") {
      options.Peds = value;
    } else if (option == "--sizes-of") {
      options.SizesOf = value;
    } else if (option == "--out") {
      options.Out = value;
    } else if (option == "--register-in") {
      options.RegisterIn = value;
    } else if (option == "--register-out") {
      options.RegisterOut = value;
    } else if (option == "--register-size") {
      options.RegisterSize = std::atoll(value.c_str());
    } else if (option == "--writers") {
      options.Writers = std::max(1, std::atoi(value.c_str()));
    } else {
      Usage("unknown option");
    }
  }
  if (options.Peds.empty() || options.SizesOf.empty() || options.Out.empty()) {
    Usage("--peds, --sizes-of and --out are needed");
  }
  if (options.RegisterOut.empty() != (options.RegisterSize < 0)) {
    Usage("--register-out and --register-size go together");
  }
  return options;
}

constexpr off_t kRegisterPiece = 256 * 1024;

struct Entry {
  std::string Name;
  off_t Size = 0;
};

std::vector<Entry> RegularFiles(const std::string& folder, bool pedOnly) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) Die(folder);
  std::vector<Entry> files;
  while (const dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (pedOnly && (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".PED") != 0)) {
      continue;
    }
    struct stat st;
    if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      files.push_back({name, st.st_size});
    }
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end(),
            [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
  return files;
}

// One open, one fstat, one read of the whole file into a buffer kept from file to file.
template <typename Buffer>
void ReadWhole(const std::string& path, Buffer& buffer) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Die(path);
  struct stat st;
  if (::fstat(fd, &st) != 0) Die(path);
  if (buffer.size() < static_cast<size_t>(st.st_size)) buffer.resize(st.st_size);
  if (::read(fd, buffer.data(), st.st_size) != st.st_size) Die(path);
  ::close(fd);
}

// Writes `size` bytes in writes of at most bytes.size() each.
void WriteAll(int fd, const std::string& bytes, size_t size, const std::string& path) {
  for (size_t done = 0; done < size;) {
    size_t piece = std::min(size - done, bytes.size());
    if (::write(fd, bytes.data(), piece) != static_cast<ssize_t>(piece)) Die(path);
    done += piece;
  }
}

void WriteReplacing(const std::string& path, const std::string& bytes, size_t size, bool sync) {
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Die(temp);
  WriteAll(fd, bytes, size, temp);
  if (sync && ::fsync(fd) != 0) Die(temp);
  if (::close(fd) != 0) Die(temp);
  if (::rename(temp.c_str(), path.c_str()) != 0) Die(path);
}

std::string FolderOf(const std::string& path);

// A report: written as a file without a name and named, as long as no file has that name.
void WriteReport(const std::string& path, const std::string& bytes, size_t size) {
  int fd = -1;
  if (::access(path.c_str(), F_OK) != 0) {
    fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    WriteReplacing(path, bytes, size, false);
    return;
  }
  if (::write(fd, bytes.data(), size) != static_cast<ssize_t>(size)) Die(path);
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) Die(path);
  if (::close(fd) != 0) Die(path);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Die(folder);
  if (::fsync(fd) != 0) Die(folder);
  ::close(fd);
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// `work(i, buffer)` for every i below `count`, on `threads` threads, each with a buffer of
// its own.
template <typename Work>
void OnThreads(int threads, size_t count, Work work) {
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([t, threads, count, &work] {
      std::string buffer;
      for (size_t i = static_cast<size_t>(t); i < count; i += static_cast<size_t>(threads)) {
        work(i, buffer);
      }
    });
  }
  for (std::thread& thread : running) thread.join();
}

int RunFloor(int argc, char** argv) {
  Options options = ParseArguments(argc, argv);
  // Into memory that may come in large pages, as a run reads the register: fewer pages to
  // fault in are faster for the floor as well.
  std::vector<char, LargeBlockAllocator<char>> registerBytes;
  if (!options.RegisterIn.empty() && ::access(options.RegisterIn.c_str(), F_OK) == 0) {
    ReadWhole(options.RegisterIn, registerBytes);
  }
  const std::vector<Entry> peds = RegularFiles(options.Peds, true);
  OnThreads(options.Writers, peds.size(),
            [&](size_t i, std::string& own) { ReadWhole(options.Peds + "/" + peds[i].Name, own); });
  std::vector<Entry> outputs = RegularFiles(options.SizesOf, false);
  // The run writes the register in pieces of 256 KiB, the other files whole.
  off_t largest = std::min<off_t>(std::max<off_t>(0, options.RegisterSize), kRegisterPiece);
  for (const Entry& e : outputs) largest = std::max(largest, e.Size);
  std::string bytes(static_cast<size_t>(largest), 'x');
  ::mkdir(options.Out.c_str(), 0777);
  OnThreads(options.Writers, outputs.size(), [&](size_t i, std::string&) {
    const Entry& e = outputs[i];
    if (e.Name.rfind("index", 0) != 0) {
      WriteReport(options.Out + "/" + e.Name, bytes, static_cast<size_t>(e.Size));
    }
  });
  for (const Entry& e : outputs) {
    if (e.Name.rfind("index", 0) == 0) {
      WriteReplacing(options.Out + "/" + e.Name, bytes, static_cast<size_t>(e.Size), true);
    }
  }
  SyncFolder(options.Out);
  if (!options.RegisterOut.empty()) {
    WriteReplacing(options.RegisterOut, bytes, static_cast<size_t>(options.RegisterSize), true);
    SyncFolder(FolderOf(options.RegisterOut));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunFloor(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "io-floor: %s\n", e.what());
    return 1;
  }
}
