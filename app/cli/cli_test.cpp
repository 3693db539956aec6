// Runs the corvane program as a child process on small folders and checks its exit status,
// its messages and the files it leaves.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "corvane_version.h"
#include "platform/visible_text.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// CORVANE_SOURCE_DIR is a string literal, so it becomes a std::string before the + can join it.
// The closing slash lets a test append a bare file name.
const std::string kTestData = std::string(CORVANE_SOURCE_DIR) + "/app/batch/testdata/";
// The line that follows every usage error, status 2. Failures with status 1 or 3 are expected
// without it, so the tests add it to the expected text only where a refusal is the command line's
// fault.
const std::string kTryHelp = "Try 'corvane --help' for more information.\n";
const std::string kJapanese = "ja_JP.UTF-8";

// The folder separator with which the program under test joins a folder and a file name:
// CORVANE_PROGRAM_SEPARATOR, for corvane.exe a backslash.
std::string Sep() {
  // A variable that is set but empty counts as unset and gives "/", so a script can pass it on
  // without checking it.
  const char* separator = std::getenv("CORVANE_PROGRAM_SEPARATOR");
  return separator != nullptr && *separator != '\0' ? separator : "/";
}

struct Finished {
  // Stays -1 until Child::Wait fills it in. A child that SIGTERM (15) ends gives 143; a program
  // that exits with 130 of its own accord and one that SIGINT (2) ends look the same here.
  int status = -1;  // the exit status, or 128 + the signal that ended the child
  std::string out;
  std::string err;
};

// One child process with its standard output and error read through pipes (or standard
// error through a terminal).
class Child {
 public:
  // Only standard error can be a terminal; standard output is a pipe in both cases. Terminal is
  // for the progress line, which the program draws in another way when someone can watch it.
  enum class ErrorTo { Pipe, Terminal };

  // `locale` is the child's LANG; the other locale variables are taken away.
  // `prepare` runs in the child just before the program starts: a limit, another user.
  Child(const std::vector<std::string>& args, const fs::path& cwd, ErrorTo errorTo = ErrorTo::Pipe,
        const std::string& locale = "C", const std::function<void()>& prepare = {}) {
    int out[2];
    int err[2];
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    if (errorTo == ErrorTo::Terminal) {
      EXPECT_EQ(::openpty(&err[0], &err[1], nullptr, nullptr, nullptr), 0);
    } else {
      EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
      // A small pipe makes the child wait for the reader, so that a test can stop it midway.
      ::fcntl(err[0], F_SETPIPE_SZ, 4096);
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      if (prepare) prepare();
      Exec(args, cwd, out[1], err[1], locale);
    }
    ::close(out[1]);
    ::close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }

  // Reads until standard error holds `text`; false when the child ended first.
  bool ReadErrorUntil(const std::string& text) {
    // Searches all the text collected so far after each read, so a match split over two reads is
    // found, and one that has already arrived needs no read at all. The collected text may run on
    // beyond the match.
    while (finished_.err.find(text) == std::string::npos) {
      // Standard output is collected on the way as well, so the child cannot get stuck on a full
      // output pipe while the test watches only its errors.
      if (!ReadSome()) return false;
    }
    return true;
  }

  // Call it before Wait: Wait reaps the child, and after that the system may give the same process
  // number to another process.
  void Signal(int signal) { ::kill(pid_, signal); }
  // exec keeps the process number of the fork, so this is also the number that the program sees as
  // its own and can print in a message.
  pid_t Pid() const { return pid_; }

  Finished Wait() {
    while (ReadSome()) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    finished_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    PassOnWineRunLines(finished_.err);
    return finished_;
  }

 private:
  // Runs in the forked copy of the test program. It leaves through _exit, not exit or return, so
  // that the copy neither runs the remaining tests nor flushes buffers that belong to the parent.
  // Status 127, as in a shell, shows that the program never started.
  [[noreturn]] static void Exec(const std::vector<std::string>& args, const fs::path& cwd, int out,
                                int err, const std::string& locale) {
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // The tests name files relative to this folder, and the program repeats those names in its
    // messages, so the expected texts stay free of the temporary folder's path.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    // These variables take precedence over LANG. If one were left over from the environment of the
    // test run, it would decide the language in place of `locale`.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LC_NUMERIC"}) {
      ::unsetenv(name);
    }
    ::setenv("LANG", locale.c_str(), 1);
    // CORVANE_PROGRAM runs the tests against another build of the program, such as
    // corvane.exe under wine (tools/corvane-under-wine).
    const char* program = std::getenv("CORVANE_PROGRAM");
    // execv does not search PATH, and the working folder has already changed, so a relative path
    // would be looked up from the test's folder. An empty variable counts as unset.
    if (program == nullptr || *program == '\0') program = CORVANE_BINARY;
    // execv wants pointers to non-const char for historical reasons but does not write through
    // them, so the casts are harmless. The strings outlive the call, and argv[0] is the program's
    // own path.
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    // execv is given no count; it finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }

  // The lines in which tools/wine-run says that it started the program once more are its own,
  // not the program's: they go to the test's output.
  static void PassOnWineRunLines(std::string& err) {
    constexpr std::string_view kMark = "wine-run: ";
    for (size_t at = err.find(kMark); at != std::string::npos; at = err.find(kMark, at)) {
      if (at > 0 && err[at - 1] != '\n') {
        at += kMark.size();
        continue;
      }
      size_t end = err.find('\n', at);
      end = end == std::string::npos ? err.size() : end + 1;
      std::fprintf(stderr, "%s", err.substr(at, end - at).c_str());
      err.erase(at, end - at);
    }
  }

  // Reads what either stream has; false when both have ended.
  bool ReadSome() {
    // poll skips an entry with a negative descriptor and sets its revents to 0. A stream that has
    // ended can therefore keep its place in the array while the other is still read.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (out_ < 0 && err_ < 0) return false;
    // A timeout of -1 waits without limit: a silent child holds the test until it writes or closes
    // a stream.
    if (::poll(fds, 2, -1) < 0) return false;
    Drain(fds[0], out_, finished_.out);
    Drain(fds[1], err_, finished_.err);
    // True even if this round only met the end of a stream. The call after both have ended is the
    // one that returns false.
    return true;
  }

  // Does a single read, which cannot block because poll has just reported something for the
  // stream. Any event counts, not only POLLIN: a closed writer may be reported as POLLHUP alone,
  // and ignoring that would make ReadSome spin without end.
  static void Drain(const pollfd& fd, int& stream, std::string& into) {
    if (stream < 0 || fd.revents == 0) return;
    char buffer[4096];
    ssize_t got = ::read(stream, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<size_t>(got));
    } else {  // the end, or EIO from a terminal whose other side has closed
      ::close(stream);
      // `stream` refers to out_ or err_ itself, so -1 here is what tells ReadSome that the stream
      // is over and keeps the descriptor from being closed twice.
      stream = -1;
    }
  }

  pid_t pid_ = -1;
  // The reading ends, owned by this object from the constructor until Drain meets the end of the
  // stream and sets them to -1.
  int out_ = -1;
  int err_ = -1;
  // Grows with each read. ReadErrorUntil and Wait share it, so what the first has read is still
  // part of the result of the second.
  Finished finished_;
};

// A working folder with a folder "in" of two PED files and a text file.
class CommandLineTest : public ::testing::Test {
 protected:
  // The two PED files differ in the case of their extension, and both count as PED files. The
  // horse of A.PED is ホース and that of b.ped is H2. Many tests list the folder or count its horses,
  // so a file added here changes their expected texts.
  void SetUp() override {
    dir_ = MakeTempFolder("cli_");
    fs::create_directories(dir_ / "in");
    fs::create_directories(dir_ / "empty");
    fs::copy_file(kTestData + "earlier.PED", dir_ / "in" / "A.PED");
    fs::copy_file(kTestData + "later.PED", dir_ / "in" / "b.ped");
    WriteBytes(dir_ / "notes.txt", "not a pedigree");
    WriteBytes(dir_ / "in" / "notes.txt", "not a pedigree");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The child works in dir_, with LANG=C and hence English messages. The call blocks until the
  // child has ended and both its streams are read.
  Finished Run(const std::vector<std::string>& args) { return Child(args, dir_).Wait(); }
  Finished RunJapanese(const std::vector<std::string>& args) {
    return Child(args, dir_, Child::ErrorTo::Pipe, kJapanese).Wait();
  }

  // The names are sorted because directory_iterator promises no order. The sort goes by bytes, so
  // capitals come before small letters and C.html stands before b.html in the expected lists.
  // Subfolders are listed like files, and a missing folder throws.
  std::vector<std::string> FilesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// The register that earlier.PED and later.PED make: head X, member Y.
const std::string kRegisterXY(
    "\x03"
    "0.3\x01\x00\x00\x00\x01X\x01\x00\x00\x00\x01X\x01Y",
    18);

TEST_F(CommandLineTest, HelpAndVersion) {
  for (const char* option : {"-h", "--help"}) {
    Finished f = Run({option});
    EXPECT_EQ(f.status, 0);
    EXPECT_THAT(f.out, StartsWith("Usage: corvane [OPTIONS] PATH...\n"));
    EXPECT_EQ(f.err, "");
  }
  Finished f = Run({"--version"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.out, CORVANE_VERSION_TEXT "\n");
}

// `message` leaves out the leading "corvane: " and the last line break, which the tests add. When
// a message has several lines, the later ones carry their own "corvane: ", as in the case of the
// folder "empty".
struct RefusalCase {
  std::vector<std::string> args;
  std::string message;
};

TEST_F(CommandLineTest, UsageErrorsComeBeforeAnythingRuns) {
  const RefusalCase cases[] = {
      {{}, "no PATH given"},
      {{"--bogus", "in"}, "unknown option --bogus"},
      {{"in", "-o"}, "option -o needs a value"},
      {{"--layout", "4", "in"}, "--layout must be 1, 2 or 3, not '4'"},
      {{"--format=fancy", "in"}, "--format must be plain, css or script, not 'fancy'"},
      {{"--nowrap=1", "in"}, "option --nowrap takes no value"},
      {{"-j", "0", "in"}, "--jobs must be a number from 1 to 9999, not '0'"},
      {{"-j0", "in"}, "--jobs must be a number from 1 to 9999, not '0'"},
      {{"--jobs=many", "in"}, "--jobs must be a number from 1 to 9999, not 'many'"},
      {{"--jobs", "10000", "in"}, "--jobs must be a number from 1 to 9999, not '10000'"},
      {{"empty"},
       "empty: not taken: the folder holds no *.PED file\ncorvane: no PATH gives a PED file"},
      {{"notes.txt", "missing.PED"},
       "notes.txt: not taken: only *.PED files and folders are taken\n"
       "corvane: missing.PED: not taken: No such file or directory\n"
       "corvane: no PATH gives a PED file"},
  };
  fs::create_directories(dir_ / "other");
  fs::copy_file(kTestData + "earlier.PED", dir_ / "other" / "A.ped");
  for (const RefusalCase& c : cases) {
    Finished f = Run(c.args);
    EXPECT_EQ(f.status, 2) << c.message;
    EXPECT_EQ(f.err, "corvane: " + c.message + "\n" + kTryHelp);
    EXPECT_EQ(f.out, "");
  }
  Finished f = Run({"in/A.PED", "other/A.ped"});
  EXPECT_EQ(f.status, 2);
  EXPECT_EQ(f.err,
            "corvane: in/A.PED and other/A.ped would both write the report A.html\n" + kTryHelp);
  EXPECT_THAT(FilesIn("."), ElementsAre("empty", "in", "notes.txt", "other"));
}

// Not the command line's fault: no advice to read the help. Refusals before any work, which
// leave nothing behind.
TEST_F(CommandLineTest, SetUpFailuresComeBeforeAnythingRunsWithoutTheHelpHint) {
  const RefusalCase cases[] = {
      {{"-o", "notes.txt/out", "in"},
       "The output folder notes.txt/out cannot be created (Not a directory): the run was "
       "refused before any work."},
      {{"-o", "notes.txt", "in"}, "corvane: the output folder notes.txt is not a folder"},
      {{"--register", "in", "in"}, "corvane: the register in is a folder, not a file"},
  };
  for (const RefusalCase& c : cases) {
    Finished f = Run(c.args);
    EXPECT_EQ(f.status, 3) << c.message;
    EXPECT_EQ(f.err, c.message + "\n");
    EXPECT_EQ(f.out, "");
  }
  EXPECT_THAT(FilesIn("."), ElementsAre("empty", "in", "notes.txt"));
}

TEST_F(CommandLineTest, CompletedRunWritesReportsAndRegister) {
  // in/A.PED is taken once, though named twice.
  Finished f = Run({"-o", "out", "in", "in/A.PED"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.out, "Completed.\nThe index: out" + Sep() + "index.html\n");
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "b.html", "index.csv", "index.html"));
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat"), kRegisterXY);
  // Without a terminal the progress is a line per stage, counted for the file stages.
  EXPECT_EQ(f.err,
            "Reading the register of equal-blood horses\n"
            "1/2 Reading the PED files\n"
            "2/2 Reading the PED files\n"
            "1/2 Extracting the equal-blood horses of every horse\n"
            "2/2 Extracting the equal-blood horses of every horse\n"
            "1/2 Analysing the crosses and writing the reports\n"
            "2/2 Analysing the crosses and writing the reports\n"
            "Writing the register of equal-blood horses\n");
}

// A log of a large run: a line at the first file and at every tenth of each file stage.
TEST_F(CommandLineTest, PipedProgressCountsEachTenthOfAStage) {
  fs::create_directories(dir_ / "many");
  for (int i = 0; i < 25; ++i) {
    fs::copy_file(kTestData + "earlier.PED", dir_ / "many" / ("H" + std::to_string(i) + ".PED"));
  }
  Finished f = Run({"-o", "out", "many"});
  EXPECT_EQ(f.status, 0);
  std::string expected = "Reading the register of equal-blood horses\n";
  for (const char* stage :
       {"Reading the PED files", "Extracting the equal-blood horses of every horse",
        "Analysing the crosses and writing the reports"}) {
    for (int n : {1, 3, 5, 8, 10, 13, 15, 18, 20, 23, 25}) {
      expected += std::to_string(n) + "/25 " + stage + "\n";
    }
  }
  EXPECT_EQ(f.err, expected + "Writing the register of equal-blood horses\n");
}

TEST_F(CommandLineTest, JapaneseLocaleShowsTheWindowsTexts) {
  Finished f = RunJapanese({"-o", "out", "in"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.out, "正常に終了しました。\n一覧ページ: out/index.html\n");
  EXPECT_EQ(f.err,
            "同血馬情報読み込み中\n"
            "1/2 お馬の親子ファイル読み込み中\n"
            "2/2 お馬の親子ファイル読み込み中\n"
            "1/2 指定全馬からの同血馬抽出処理\n"
            "2/2 指定全馬からの同血馬抽出処理\n"
            "1/2 クロス馬の解析とＨＴＭＬファイル出力中\n"
            "2/2 クロス馬の解析とＨＴＭＬファイル出力中\n"
            "同血馬情報書き込み中\n");

  f = RunJapanese({"--help"});
  EXPECT_THAT(f.out, StartsWith("使い方: corvane [オプション] PATH...\n"));
  f = RunJapanese({"--layout", "4", "in"});
  EXPECT_EQ(f.status, 2);
  EXPECT_EQ(f.err,
            "corvane: --layout は 1、2、3 のいずれかです（'4' は使えません）\n"
            "詳しくは 'corvane --help' を実行してください。\n");
  // The system's own reason comes in Japanese as well.
  f = RunJapanese({"-o", "notes.txt/out", "in"});
  EXPECT_EQ(f.err,
            "出力フォルダー notes.txt/out を作成できないため（ディレクトリではありません）、処理を"
            "始めずに終了しました。\n");
}

TEST_F(CommandLineTest, FileNamedThroughAnotherPathIsTakenOnce) {
  // The link's target is relative to the link's own folder, so alias is dir_/in. Each case below
  // reaches A.PED by two spellings: through the link, through "..", or by an absolute path. A
  // comparison of the texts alone would miss at least the ones through the link.
  fs::create_directory_symlink("in", dir_ / "alias");
  // Taken twice, the two would both write A.html and the run would be refused.
  const std::vector<std::vector<std::string>> cases = {
      {"in/A.PED", "alias"},
      {"alias/A.PED", "in"},
      {"in", "./alias/../in/A.PED"},
      {"in", dir_.string() + "/alias/A.PED"},
  };
  for (const std::vector<std::string>& paths : cases) {
    SCOPED_TRACE(paths[0] + " " + paths[1]);
    // Reports left by the case before would otherwise satisfy the listing even if this run wrote
    // none.
    fs::remove_all(dir_ / "out");
    Finished f = Run({"-q", "-o", "out", paths[0], paths[1]});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "b.html", "index.csv", "index.html"));
  }
}

TEST_F(CommandLineTest, IndexIsWrittenUnlessTurnedOff) {
  ASSERT_EQ(Run({"-q", "--no-index", "-o", "out", "in"}).status, 0);
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "b.html"));
  ASSERT_EQ(Run({"-q", "-o", "out", "in"}).status, 0);
  EXPECT_THAT(
      ReadBytes(dir_ / "out" / "index.csv"),
      StartsWith("\xEF\xBB\xBFNo.,馬名,種類・数,クロス,弱点・欠点,影響度バランス,"
                 "近交係数,充実度,不明,最も濃いクロス,注意,PEDファイル,エラー\r\n1,ホース,"));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.html"),
              HasSubstr("<td><a href=\"b.html\">H2</a></td>"));
}

TEST_F(CommandLineTest, QuietRunSaysNothing) {
  // Also covers the form --output=VALUE, a folder named with a closing slash, and a PATH that is a
  // file: only A.PED is run, so b.ped gets no report.
  Finished f = Run({"-q", "in/A.PED", "--output=out/"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err, "");
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "index.csv", "index.html"));
}

TEST_F(CommandLineTest, ReportOptionsReachTheWriters) {
  ASSERT_EQ(Run({"-q", "-o", "plain", "in"}).status, 0);
  const std::string plain = ReadBytes(dir_ / "plain" / "A.html");
  for (std::vector<std::string> options : {std::vector<std::string>{"--format", "css"},
                                           {"--format=script"},
                                           {"--layout", "2"},
                                           {"--layout=3"},
                                           {"--nowrap"},
                                           {"--classic"}}) {
    options.insert(options.end(), {"-q", "-o", "variant", "in"});
    ASSERT_EQ(Run(options).status, 0) << options[0];
    EXPECT_NE(ReadBytes(dir_ / "variant" / "A.html"), plain) << options[0];
  }
  ASSERT_EQ(Run({"-q", "-o", "variant", "--format", "plain", "--layout", "1", "in"}).status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "variant" / "A.html"), plain);
}

TEST_F(CommandLineTest, NoExtractReadsTheRegisterButNeverWritesIt) {
  // With no register on disk the run still succeeds, and it does not create one.
  Finished f = Run({"--no-extract", "-q", "-o", "out", "in"});
  EXPECT_EQ(f.status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "EqualData.dat"));

  fs::create_directories(dir_ / "reg");
  const std::string stored = kRegisterXY;
  WriteBytes(dir_ / "reg" / "my.dat", stored);
  // Sets the file's time back by an hour. A run that rewrote the same bytes would pass the
  // comparison of contents, but it would give the file a time clearly later than this one.
  auto written = fs::last_write_time(dir_ / "reg" / "my.dat") - std::chrono::hours(1);
  fs::last_write_time(dir_ / "reg" / "my.dat", written);
  f = Run({"--no-extract", "--register", "reg/my.dat", "-q", "-o", "out", "in"});
  EXPECT_EQ(f.status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "reg" / "my.dat"), stored);
  EXPECT_EQ(fs::last_write_time(dir_ / "reg" / "my.dat"), written);
  // Nothing else is left beside the register either, such as a lock file or a temporary copy.
  EXPECT_THAT(FilesIn("reg"), ElementsAre("my.dat"));
}

TEST_F(CommandLineTest, RegisterOptionNamesTheRegisterFile) {
  fs::create_directories(dir_ / "reg");
  // The named file takes the place of the default one: it receives what EqualData.dat would have
  // held, and EqualData.dat is not created.
  EXPECT_EQ(Run({"-q", "--register", "reg/my.dat", "-o", "out", "in"}).status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "reg" / "my.dat"), kRegisterXY);
  EXPECT_FALSE(fs::exists(dir_ / "EqualData.dat"));
}

TEST_F(CommandLineTest, FailuresAreNamedAndTheOtherFilesProcessed) {
  fs::create_symlink("nowhere.PED", dir_ / "in" / "B.PED");  // listed, cannot be opened
  fs::copy_file(kTestData + "earlier.PED", dir_ / "in" / "C.PED");
  fs::create_directories(dir_ / "out" / "C.html");  // the report cannot be created
  Finished f = Run({"-q", "-o", "out", "in"});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.out, "");
  EXPECT_EQ(f.err,
            "2 of 4 horses got their report.\n"
            "These files failed:\n"
            "in/B.PED: cannot read the PED file: No such file or directory\n"
            "out/C.html: cannot write the report: Is a directory\nThe index: out/index.html\n");
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "C.html", "b.html", "index.csv", "index.html"));
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat"), kRegisterXY);

  f = RunJapanese({"-q", "-o", "out", "in"});
  EXPECT_EQ(f.err,
            "4頭中2頭のレポートを出力しました。\n"
            "次のファイルでエラーが発生しました。\n"
            "in/B.PED: PEDファイルを読み込めません（ファイルまたはフォルダーがありません）\n"
            "out/C.html: レポートを書き込めません（ファイルを指していないパスです）\n一覧ページ: "
            "out/index.html\n");
}

// A path that gives no PED file is a failure of its own; the other paths are run.
TEST_F(CommandLineTest, PathsWithoutPedFilesAmongGoodOnesAreFailures) {
  Finished f = Run({"-q", "-o", "out", "missing.PED", "in", "notes.txt", "empty"});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err,
            "2 of 2 horses got their report.\n"
            "These files failed:\n"
            "missing.PED: not taken: No such file or directory\n"
            "notes.txt: not taken: only *.PED files and folders are taken\n"
            "empty: not taken: the folder holds no *.PED file\nThe index: out" +
                Sep() + "index.html\n");
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "b.html", "index.csv", "index.html"));
  std::string csv = ReadBytes(dir_ / "out" / "index.csv");
  EXPECT_THAT(
      csv, HasSubstr("\r\n1,,,,,,,,,,,missing.PED,処理の対象になりません（ファイルまたはフォルダー"
                     "がありません）\r\n"));
  EXPECT_THAT(csv, HasSubstr("\r\n3,,,,,,,,,,,empty,処理の対象になりません（フォルダーに *.PED "
                             "ファイルがありません）\r\n"));
}

// Files that only bear a PED file's name get no report; the run goes on with the others.
TEST_F(CommandLineTest, FilesThatAreNoPedigreesAreRefused) {
  const std::string kHeader = "\x8c\x8c\x93\x9d\x95\x5c\r\n";
  WriteBytes(dir_ / "in" / "c_empty.PED", "");
  WriteBytes(dir_ / "in" / "d_nameless.PED", kHeader + " \x96\xa2\x93\x6f\x98\x5e\r\n");
  WriteBytes(dir_ / "in" / "e_nul.PED", kHeader + std::string(" X\0\r\n", 5));
  WriteBytes(dir_ / "in" / "f_garbage.PED", kHeader + "\xff\xfe\x80\xa0\xfd\xff\xfe\x80\r\n");
  Finished f = Run({"-q", "-o", "out", "in"});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err,
            "2 of 6 horses got their report.\n"
            "These files failed:\n"
            "in" +
                Sep() + "c_empty.PED: not a PED file: the file is empty\n" + "in" + Sep() +
                "d_nameless.PED: not a PED file: it names no horse and no ancestor\n" + "in" +
                Sep() + "e_nul.PED: not a PED file: it holds NUL bytes, so it is no text\n" + "in" +
                Sep() +
                "f_garbage.PED: not a PED file: most of its bytes are not Shift-JIS text\nThe "
                "index: out" +
                Sep() + "index.html\n");
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "b.html", "index.csv", "index.html"));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.html"),
              HasSubstr("<td>f_garbage.PED</td><td class=\"n\" data-key=\"-1\"></td>"
                        "<td class=\"failure\">PEDファイルではありません（大半のバイトがシフトJISの"
                        "文字ではありません）</td>"));
}

TEST_F(CommandLineTest, FailuresOfOneCauseInOneFolderShareALine) {
  for (const char* name : {"c.PED", "d.PED", "e.PED"}) WriteBytes(dir_ / "in" / name, "");
  Finished f = RunJapanese({"-q", "-o", "out", "in"});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err,
            "5頭中2頭のレポートを出力しました。\n"
            "次のファイルでエラーが発生しました。\n"
            "in" +
                Sep() +
                " の3ファイル（c.PED、d.PED、e.PED）: "
                "PEDファイルではありません（空のファイルです）\n一覧ページ: out" +
                Sep() + "index.html\n");
}

TEST_F(CommandLineTest, FifoAmongThePedFilesIsAFailureOfItsOwn) {
  ASSERT_EQ(::mkfifo((dir_ / "in" / "X.PED").c_str(), 0644), 0);  // no writer ever comes
  Finished f = Run({"-q", "-o", "out", "in"});
  EXPECT_EQ(f.status, 1);
  EXPECT_EQ(f.err,
            "2 of 3 horses got their report.\n"
            "These files failed:\n"
            "in/X.PED: cannot read the PED file: Not a regular file\nThe index: out/index.html\n");
  EXPECT_EQ(RunJapanese({"-q", "-o", "out", "in"}).err,
            "3頭中2頭のレポートを出力しました。\n"
            "次のファイルでエラーが発生しました。\n"
            "in/X.PED: PEDファイルを読み込めません"
            "（通常のファイルではなく、FIFO・デバイス・ソケットのいずれかです）\n一覧ページ: "
            "out/index.html\n");
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "b.html", "index.csv", "index.html"));
}

// A name that would set the terminal's title, and a file name that would clear its screen,
// are shown with their control characters as symbols.
TEST_F(CommandLineTest, ControlCharactersOfNamesReachTheTerminalAsSymbols) {
  fs::create_directories(dir_ / "esc");
  // One line in ten may hold control characters and the file is still a pedigree.
  std::string ancestors;
  for (int i = 0; i < 9; ++i) ancestors += "    Sire" + std::to_string(i) + "\r\n";
  WriteBytes(dir_ / "esc" / "A.PED", "header\r\n \x1B]0;PWNED\x07\r\n" + ancestors);
  WriteBytes(dir_ / "esc" / "\x1B[2J.PED", "");
  Finished f = Child({"-o", "out", "esc"}, dir_, Child::ErrorTo::Terminal).Wait();
  EXPECT_EQ(f.status, 1);
  // No ESC but those of the program's own redrawing of the line.
  std::string shown = f.err;
  for (size_t at; (at = shown.find("\x1b[K")) != std::string::npos;) shown.erase(at, 3);
  EXPECT_EQ(shown.find('\x1B'), std::string::npos) << f.err;
  EXPECT_EQ(shown.find('\x07'), std::string::npos) << f.err;
  EXPECT_THAT(f.err, HasSubstr("\xE2\x90\x9B]0;PWNED\xE2\x90\x87"));  // ␛]0;PWNED␇
  EXPECT_THAT(f.err, HasSubstr("esc/\xE2\x90\x9B[2J.PED: "));         // ␛[2J.PED
}

TEST_F(CommandLineTest, DamagedRegisterIsKeptAndNamed) {
  const std::string damaged = kRegisterXY.substr(0, 10);
  WriteBytes(dir_ / "EqualData.dat", damaged);
  Finished f = Run({"-q", "-o", "out", "in"});
  EXPECT_EQ(f.status, 1);
  EXPECT_THAT(f.err, StartsWith("2 of 2 horses got their report.\nThese files failed:\n"
                                "EqualData.dat: cannot read the register: "));
  EXPECT_THAT(f.err, ::testing::EndsWith("\nThe damaged register was kept as "
                                         "EqualData.dat.damaged.\nThe index: out" +
                                         Sep() + "index.html\n"));
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat.damaged"), damaged);
  EXPECT_THAT(FilesIn("out"), ElementsAre("A.html", "b.html", "index.csv", "index.html"));
}

// Messages and the system's texts change with the locale; no file that the run writes does.
TEST_F(CommandLineTest, JapaneseLocaleWritesTheSameBytes) {
  const fs::path examples = fs::path(CORVANE_SOURCE_DIR) / "examples";
  for (const char* format : {"plain", "css", "script"}) {
    std::string c = std::string("c_") + format;
    std::string ja = std::string("ja_") + format;
    // Each run has its register inside its own output folder. It thus starts without the pairs of
    // another run, and the comparison of the folders covers the register as well as the reports
    // and the index.
    ASSERT_EQ(Run({"-q", "--format", format, "-o", c, "--register", c + "/EqualData.dat",
                   examples.string()})
                  .status,
              0);
    ASSERT_EQ(RunJapanese({"-q", "--format", format, "-o", ja, "--register", ja + "/EqualData.dat",
                           examples.string()})
                  .status,
              0);
    // Two empty folders would be equal and the loop below would check nothing, so the test stops
    // here if no file was written.
    ASSERT_THAT(FilesIn(c), testing::Not(testing::IsEmpty()));
    EXPECT_EQ(FilesIn(c), FilesIn(ja));
    for (const std::string& name : FilesIn(c)) {
      EXPECT_EQ(ReadBytes(dir_ / c / name), ReadBytes(dir_ / ja / name)) << format << " " << name;
    }
  }
}

TEST_F(CommandLineTest, CtrlCCancelsBetweenUnitsAndKeepsTheRegister) {
  constexpr int kFiles = 300;
  fs::create_directories(dir_ / "many");
  for (int i = 0; i < kFiles; ++i) {
    fs::copy_file(kTestData + "earlier.PED", dir_ / "many" / ("H" + std::to_string(i) + ".PED"));
  }
  const std::string stored = kRegisterXY;
  WriteBytes(dir_ / "EqualData.dat", stored);

  // On a terminal, whose small buffer makes the run wait for its reader, so that it is
  // stopped midway.
  Child child({"-o", "out", "many"}, dir_, Child::ErrorTo::Terminal);
  ASSERT_TRUE(child.ReadErrorUntil("Looking up equal-blood horses"));
  child.Signal(SIGINT);
  Finished f = child.Wait();
  EXPECT_EQ(f.status, 130);
  EXPECT_THAT(f.err, ::testing::HasSubstr("Cancelled by the user.\r\n"));
  EXPECT_EQ(f.out, "");
  EXPECT_FALSE(fs::exists(dir_ / "out" / "index.html"));
  // The reports of the units that were shown, none that a worker had written ahead; the last
  // one shown may have been cancelled before its report was put in place.
  std::vector<std::string> reports = FilesIn("out");
  const std::string lookingUp = " Looking up equal-blood horses";
  size_t last = f.err.rfind(lookingUp);
  ASSERT_NE(last, std::string::npos);
  size_t count = f.err.rfind("] ", last) + 2;
  size_t shown = std::stoul(f.err.substr(count, f.err.find('/', count) - count));
  EXPECT_LE(reports.size(), shown);
  EXPECT_GE(reports.size() + 1, shown);
  EXPECT_THAT(reports, Each(EndsWith(".html")));
  EXPECT_GE(reports.size(), 1u);
  EXPECT_LT(reports.size(), static_cast<size_t>(kFiles));
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat"), stored);
}

// The first run waits for its reader in the middle of its reports, holding the register.
TEST_F(CommandLineTest, SecondRunOnTheSameRegisterIsRefusedBeforeAnyWork) {
  fs::create_directories(dir_ / "many");
  for (int i = 0; i < 300; ++i) {
    fs::copy_file(kTestData + "earlier.PED", dir_ / "many" / ("H" + std::to_string(i) + ".PED"));
  }
  Child first({"-o", "out", "many"}, dir_, Child::ErrorTo::Terminal);
  ASSERT_TRUE(first.ReadErrorUntil("Looking up equal-blood horses"));

  Finished second = Run({"-q", "-o", "second", "in"});
  EXPECT_EQ(second.status, 3);
  EXPECT_EQ(second.err, "The register EqualData.dat is in use by another run (process " +
                            std::to_string(first.Pid()) +
                            "): the run was refused before any work.\n");
  EXPECT_FALSE(fs::exists(dir_ / "second"));  // a refused run makes no output folder
  EXPECT_EQ(Run({"-q", "--no-extract", "-o", "reading", "in"}).status, 0);

  EXPECT_EQ(first.Wait().status, 0);
  EXPECT_EQ(Run({"-q", "-o", "second", "in"}).status, 0);
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat"), kRegisterXY);
}

TEST_F(CommandLineTest, RegisterFolderThatCannotTakeTheRegisterIsRefusedAtTheStart) {
  Finished f = Run({"-q", "-o", "out", "--register", "notes.txt/EqualData.dat", "in"});
  EXPECT_EQ(f.status, 3);
  EXPECT_EQ(f.err,
            "The lock file notes.txt/EqualData.dat.lock of the register notes.txt/EqualData.dat "
            "cannot be created (Not a directory): the run was refused before any work.\n");
  f = RunJapanese({"-q", "-o", "out", "--register", "notes.txt/EqualData.dat", "in"});
  EXPECT_EQ(f.status, 3);
  EXPECT_EQ(
      f.err,
      "同血馬ファイル notes.txt/EqualData.dat のロックファイル notes.txt/EqualData.dat.lock "
      "を作成できないため（ファイルまたはフォルダーがありません）、処理を始めずに終了しました。\n");
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

// A notebook that cannot be used refuses the run before any work: no report, no register.
TEST_F(CommandLineTest, NotebookThatCannotBeReadRefusesTheRunBeforeAnyWork) {
  WriteBytes(dir_ / "twice.txt", "# marks\nX\t*\n\nX\t+\n");
  WriteBytes(dir_ / "noname.txt", "X\t*\n\t+\n");
  const RefusalCase cases[] = {
      {{"--notes", "missing.txt"},
       "The notebook missing.txt cannot be read (No such file or directory): the run was "
       "refused before any work."},
      {{"--notes", "in"},
       "The notebook in cannot be read (Is a directory): the run was refused before any work."},
      {{"--notes=twice.txt"},
       "The notebook twice.txt, line 4: a name given before with other contents (line 2): the "
       "run was refused before any work."},
      {{"--notes", "noname.txt", "--no-extract"},
       "The notebook noname.txt, line 2: no name: the run was refused before any work."},
  };
  for (const RefusalCase& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "-o", "out", "in"});
    Finished f = Run(args);
    EXPECT_EQ(f.status, 3) << c.message;
    EXPECT_EQ(f.err, c.message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "A.html")) << c.message;
  }
  EXPECT_FALSE(fs::exists(dir_ / "EqualData.dat"));
  Finished f = RunJapanese({"-q", "--notes", "noname.txt", "-o", "out", "in"});
  EXPECT_EQ(f.status, 3);
  EXPECT_EQ(
      f.err,
      "注目馬の覚え書き noname.txt の 2 行目: 馬名がありません。処理を始めずに終了しました。\n");
}

TEST_F(CommandLineTest, NotebookMarksTheReportsButNotWithClassic) {
  WriteBytes(dir_ / "marks.txt", "\xEF\xBB\xBFX\t\xE2\x98\x85\tstamina\n");  // X ★
  Finished f = Run({"-q", "--notes", "marks.txt", "-o", "out", "in"});
  EXPECT_EQ(f.status, 0) << f.err;
  EXPECT_THAT(ReadBytes(dir_ / "out" / "A.html"), HasSubstr("\x81\x9AX"));
  // The index's column of the marked crosses, on the page and in the table.
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.html"),
              HasSubstr("<th>注目馬</th><th>PEDファイル</th>"));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.html"), HasSubstr("<td>★X</td><td class=\"file\">"));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.csv"), HasSubstr(",エラー,注目馬\r\n"));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.csv"), HasSubstr(",★X\r\n"));
  EXPECT_EQ(Run({"-q", "-o", "plain", "in"}).status, 0);
  EXPECT_THAT(ReadBytes(dir_ / "plain" / "index.html"), Not(HasSubstr("注目馬")));
  f = Run({"-q", "--notes", "marks.txt", "--classic", "-o", "classic", "in"});
  EXPECT_EQ(f.status, 2);
  EXPECT_EQ(f.err, "corvane: --notes and --classic cannot be used together\n" + kTryHelp);
  EXPECT_FALSE(fs::exists(dir_ / "classic"));
  EXPECT_EQ(Run({"--notes=", "in"}).status, 2);
}

// The standard error, the output folder, the register and the exit status of a run with
// failing files are the same on one worker and on eight.
// Limits and another user for a child, set between fork and exec.
std::function<void()> Limit(int resource, rlim_t value) {
  return [resource, value] {
    rlimit limit{value, value};
    if (::setrlimit(resource, &limit) != 0) ::_exit(126);
  };
}
constexpr uid_t kNobody = 65534;
void BecomeNobody() {
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
    ::_exit(126);
  }
}

mode_t ModeOf(const fs::path& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// The lock is emptied at the start and the end of a run: a link or any other file that is no
// regular file in its place refuses the run and is left as it is.
TEST_F(CommandLineTest, LockFileThatIsNoRegularFileRefusesTheRunAndIsLeftAlone) {
  WriteBytes(dir_ / "precious.txt", "IMPORTANT\n");
  const fs::path lock = dir_ / "EqualData.dat.lock";
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a link to a file", [&] { fs::create_symlink("precious.txt", lock); }},
      {"a link to nothing", [&] { fs::create_symlink("nowhere.txt", lock); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); }},
  };
  for (const auto& [what, make] : cases) {
    make();
    Finished f = Run({"-q", "-o", "out", "in"});
    EXPECT_EQ(f.status, 3) << what;
    EXPECT_EQ(f.err,
              "The lock file EqualData.dat.lock of the register EqualData.dat is a symbolic link "
              "or no regular file, which the run does not open: the run was refused before any "
              "work.\n")
        << what;
    fs::remove(lock);
  }
  EXPECT_EQ(ReadBytes(dir_ / "precious.txt"), "IMPORTANT\n");
  EXPECT_THAT(FilesIn("."), ElementsAre("empty", "in", "notes.txt", "precious.txt"));
}

// The register stays a link to the shared copy, which is locked and replaced beside itself;
// a report is the program's own file, so a link in its place is replaced.
TEST_F(CommandLineTest, RegisterReachedThroughALinkIsWrittenWhereTheLinkLeads) {
  fs::create_directories(dir_ / "shared");
  fs::create_directories(dir_ / "work" / "out");
  fs::copy(dir_ / "in", dir_ / "work" / "in", fs::copy_options::recursive);
  fs::create_symlink("../shared/EqualData.dat", dir_ / "work" / "EqualData.dat");
  WriteBytes(dir_ / "elsewhere.html", "someone's page");
  fs::create_symlink("../../elsewhere.html", dir_ / "work" / "out" / "A.html");
  for (const char* run : {"makes the shared register", "replaces it"}) {
    Finished f = Child({"-q", "-o", "out", "in"}, dir_ / "work").Wait();
    EXPECT_EQ(f.status, 0) << run << ": " << f.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "work" / "EqualData.dat")) << run;
    EXPECT_EQ(ReadBytes(dir_ / "shared" / "EqualData.dat"), kRegisterXY) << run;
  }
  EXPECT_TRUE(fs::exists(dir_ / "shared" / "EqualData.dat.lock"));
  EXPECT_FALSE(fs::exists(dir_ / "work" / "EqualData.dat.lock"));
  EXPECT_FALSE(fs::is_symlink(dir_ / "work" / "out" / "A.html"));
  EXPECT_EQ(ReadBytes(dir_ / "elsewhere.html"), "someone's page");
}

// In a shared folder, every user who may write the register may extend it: its lock has the
// register's permissions, and a lock that a user may only read is locked all the same.
TEST_F(CommandLineTest, SharedRegisterServesEveryUserWhoMayWriteIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  fs::permissions(dir_, fs::perms::all);
  WriteBytes(dir_ / "EqualData.dat", kRegisterXY);
  fs::permissions(dir_ / "EqualData.dat", static_cast<fs::perms>(0666));
  const fs::path lock = dir_ / "EqualData.dat.lock";
  Finished first = Child({"-q", "-o", "first", "in"}, dir_, Child::ErrorTo::Pipe, "C", [] {
                     ::umask(002);
                   }).Wait();
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(ModeOf(lock), 0666u);
  for (mode_t lockMode : {0666, 0644}) {
    ::chmod(lock.c_str(), lockMode);
    std::string out = "second" + std::to_string(lockMode);
    Finished second =
        Child({"-q", "-o", out, "in"}, dir_, Child::ErrorTo::Pipe, "C", BecomeNobody).Wait();
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_THAT(FilesIn(out), ElementsAre("A.html", "b.html", "index.csv", "index.html"));
  }
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat"), kRegisterXY);
}

// Threads that the system will not start (here none: a limit of one process) are done without;
// the run says so once and writes what a run on one worker writes.
TEST_F(CommandLineTest, WorkersTheSystemWillNotStartAreDoneWithout) {
  for (int i = 0; i < 6; ++i) {
    fs::copy_file(kTestData + "earlier.PED", dir_ / "in" / ("C" + std::to_string(i) + ".PED"));
  }
  bool root = ::geteuid() == 0;  // root is not held by the limit; nobody is
  if (root) fs::permissions(dir_, fs::perms::all);
  std::function<void()> oneProcess = Limit(RLIMIT_NPROC, 1);
  Finished limited = Child({"-q", "-j", "8", "-o", "limited", "--register", "limited.dat", "in"},
                           dir_, Child::ErrorTo::Pipe, "C",
                           [&] {
                             if (root) BecomeNobody();
                             oneProcess();
                             // The leak checker of a sanitized build needs a thread at the end.
                             const char* asan = std::getenv("ASAN_OPTIONS");
                             std::string options = asan != nullptr ? asan : "";
                             ::setenv("ASAN_OPTIONS", (options + ":detect_leaks=0").c_str(), 1);
                           })
                         .Wait();
  EXPECT_EQ(limited.status, 0);
  EXPECT_EQ(limited.err,
            "8 workers were asked for, but the system started only 1: the run went on with "
            "them.\n");
  ASSERT_EQ(Run({"-q", "-j", "1", "-o", "plain", "--register", "plain.dat", "in"}).status, 0);
  ASSERT_EQ(FilesIn("limited"), FilesIn("plain"));
  for (const std::string& name : FilesIn("plain")) {
    EXPECT_EQ(ReadBytes(dir_ / "limited" / name), ReadBytes(dir_ / "plain" / name)) << name;
  }
  EXPECT_EQ(ReadBytes(dir_ / "limited.dat"), ReadBytes(dir_ / "plain.dat"));
}

// Each worker keeps a few reports open: far more workers than the open-file limit allows
// would fail reports with "Too many open files".
TEST_F(CommandLineTest, WorkersAreCappedByTheOpenFileLimit) {
  for (int i = 0; i < 40; ++i) {
    fs::copy_file(kTestData + "earlier.PED", dir_ / "in" / ("C" + std::to_string(i) + ".PED"));
  }
  Finished f = Child({"-q", "-j", "40", "-o", "out", "in"}, dir_, Child::ErrorTo::Pipe, "C",
                     Limit(RLIMIT_NOFILE, 48))
                   .Wait();
  EXPECT_EQ(f.status, 0) << f.err;
  EXPECT_EQ(FilesIn("out").size(), 44u);  // 42 reports, index.html and index.csv
}

// A report's temporary name does not grow with its name: the longest name a file may have is
// replaced on a later run as it was made on the first.
TEST_F(CommandLineTest, ReportOfTheLongestNameIsReplacedOnALaterRun) {
  const std::string name(250, 'N');  // NAME.html: 255 bytes
  fs::create_directories(dir_ / "long");
  fs::copy_file(kTestData + "earlier.PED", dir_ / "long" / (name + ".PED"));
  for (const char* run : {"first", "second"}) {
    Finished f = Run({"-q", "-o", "out", "long"});
    EXPECT_EQ(f.status, 0) << run << ": " << f.err;
  }
  EXPECT_THAT(FilesIn("out"), ElementsAre(name + ".html", "index.csv", "index.html"));
}

// The store makes its temporary file beside the register. A folder path so long that the lock
// file's name fits in a path and the temporary file's does not is found at the start.
TEST_F(CommandLineTest, RegisterWhoseTemporaryFileCannotBeMadeIsRefusedAtTheStart) {
  std::vector<std::string> folders(20, std::string(200, 'd'));
  folders.push_back(std::string(59, 'e'));  // 21 folders of 4080 bytes with their slashes
  std::string folder;
  int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  for (const std::string& name : folders) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = inner;
    folder += name + "/";
  }
  Finished f = Run({"-q", "-o", "out", "--register", folder + "E", "in"});
  EXPECT_EQ(f.status, 3);
  EXPECT_THAT(f.err, StartsWith("The register " + folder +
                                "E cannot be written in its folder "
                                "(File name too long): the run was refused before any work."));
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  // What a path this long holds is removed folder by folder: no path to it fits.
  ::unlinkat(fd, "E.lock", 0);
  for (auto name = folders.rbegin(); name != folders.rend(); ++name) {
    int outer = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = outer;
    EXPECT_EQ(::unlinkat(fd, name->c_str(), AT_REMOVEDIR), 0);
  }
  ::close(fd);
}

// Beyond the file size limit a write fails and is named, and the run ends as any run does,
// releasing its lock.
TEST_F(CommandLineTest, FileSizeLimitFailsTheWritesBeyondItByName) {
  Finished f =
      Child({"-q", "-o", "out", "in"}, dir_, Child::ErrorTo::Pipe, "C", Limit(RLIMIT_FSIZE, 1024))
          .Wait();
  EXPECT_EQ(f.status, 1);
  EXPECT_THAT(f.err, HasSubstr(": cannot write the report: File too large\n"));
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat"), kRegisterXY);
  EXPECT_EQ(ReadBytes(dir_ / "EqualData.dat.lock"), "");
}

// The address and thread sanitizers reserve address space of their own, far beyond a limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerReservesMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitizerReservesMemory = true;
#else
constexpr bool kSanitizerReservesMemory = false;
#endif
#else
constexpr bool kSanitizerReservesMemory = false;
#endif

// Under ever smaller limits of memory a run completes, or ends saying in the user's language
// that memory ran out; it never aborts. Below some limit the C library cannot map the
// locale's files, and the program speaks English as it does for a locale that is not there:
// the help text, which comes from the same catalogue, tells where that is.
TEST_F(CommandLineTest, RunningOutOfMemoryIsNamedInTheUsersLanguage) {
  if (kSanitizerReservesMemory) GTEST_SKIP() << "the sanitizer needs its own address space";
  const std::string japaneseHelp =
      Child({"--help"}, dir_, Child::ErrorTo::Pipe, kJapanese).Wait().out;
  bool named = false;
  for (rlim_t megabytes = 64; megabytes >= 4; megabytes -= 2) {
    const std::function<void()> limit = Limit(RLIMIT_AS, megabytes << 20);
    Finished help = Child({"--help"}, dir_, Child::ErrorTo::Pipe, kJapanese, limit).Wait();
    if (help.status == 127) break;        // too little for the program to be loaded at all
    if (help.out != japaneseHelp) break;  // too little for the locale to be loaded
    Finished f =
        Child({"-q", "-j", "1", "-o", "out", "in"}, dir_, Child::ErrorTo::Pipe, kJapanese, limit)
            .Wait();
    if (f.status == 127) break;
    if (f.status == 0) continue;
    EXPECT_EQ(f.status, 3) << megabytes << " MiB: " << f.err;
    EXPECT_EQ(f.err, "corvane: メモリーが足りません\n") << megabytes << " MiB";
    named = true;
  }
  EXPECT_TRUE(named);
}

TEST_F(CommandLineTest, EightWorkersShowAndWriteWhatOneDoes) {
  fs::create_symlink("nowhere.PED", dir_ / "in" / "B.PED");
  for (int i = 0; i < 40; ++i) {
    fs::copy_file(kTestData + (i % 2 ? "earlier.PED" : "later.PED"),
                  dir_ / "in" / ("H" + std::to_string(i) + ".PED"));
  }
  auto run = [this](std::vector<std::string> args) {
    fs::remove_all(dir_ / "out");
    fs::remove(dir_ / "EqualData.dat");
    fs::create_directories(dir_ / "out" / "H7.html");  // the report cannot take its place
    args.insert(args.end(), {"-o", "out", "in"});
    Finished f = Run(args);
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_ / "out")) {
      out[entry.path().filename().string()] = entry.is_regular_file() ? ReadBytes(entry) : "/";
    }
    return std::make_tuple(f.status, f.out, f.err, out, ReadBytes(dir_ / "EqualData.dat"));
  };
  auto one = run({"-j", "1"});
  EXPECT_EQ(std::get<0>(one), 1);
  EXPECT_THAT(std::get<2>(one), HasSubstr("out" + Sep() + "H7.html: cannot write the report: "));
  EXPECT_EQ(run({"-j", "8"}), one);
  EXPECT_EQ(run({"-j8"}), one);  // a short option's value may follow it at once
}

TEST_F(CommandLineTest, TerminalShowsOneLineRedrawnInPlace) {
  Finished f = Child({"-o", "out", "in"}, dir_, Child::ErrorTo::Terminal, kJapanese).Wait();
  EXPECT_EQ(f.status, 0);
  EXPECT_THAT(f.err, HasSubstr("\r[####################] 同血馬情報書き込み中\x1b[K"));
  // The count and the bar are those of the stage: the second file of two, half done.
  EXPECT_THAT(f.err, HasSubstr("\r[##########..........] 2/2 お馬の親子ファイル読み込み中 "
                               "\"in/b.ped\"を読み込み中\x1b[K"));
  // The status's second line begins with a space: joined to the first, one space remains.
  EXPECT_THAT(f.err, HasSubstr("\r[....................] 1/2 指定全馬からの同血馬抽出処理"));
  EXPECT_THAT(f.err, HasSubstr("] 2/2 指定全馬からの同血馬抽出処理 H2 から、同血馬を抽出中\x1b[K"));
  EXPECT_THAT(f.err, ::testing::EndsWith("\x1b[K\r\n"));  // the terminal makes LF into CR LF
  EXPECT_EQ(f.out, "正常に終了しました。\n一覧ページ: out/index.html\n");
}

// Runs of matings on the files of a horse's parents (FoalSire.PED, FoalDam.PED, written for
// the horse of Foal.PED), a shallow dam, a file that names no horse and one that is gone.
class MatingCommandLineTest : public CommandLineTest {
 protected:
  // Builds on the folder of the base class, so "in", "empty" and notes.txt are there too. "dams"
  // gives four PED files, two of which fail: NoHorse.PED and the dangling link Gone.PED.
  // NoHorse.PED also lies at the top, where it can serve as the fixed parent.
  void SetUp() override {
    CommandLineTest::SetUp();
    const std::string mating = std::string(CORVANE_SOURCE_DIR) + "/analysis/testdata/mating/";
    fs::create_directories(dir_ / "dams");
    fs::copy_file(mating + "Foal.PED", dir_ / "Foal.PED");
    fs::copy_file(mating + "FoalSire.PED", dir_ / "FoalSire.PED");
    fs::copy_file(mating + "NoHorse.PED", dir_ / "NoHorse.PED");
    fs::copy_file(mating + "FoalDam.PED", dir_ / "dams" / "FoalDam.PED");
    fs::copy_file(mating + "ShallowDam.ped", dir_ / "dams" / "ShallowDam.ped");
    fs::copy_file(mating + "NoHorse.PED", dir_ / "dams" / "NoHorse.PED");
    fs::create_symlink("nowhere.PED", dir_ / "dams" / "Gone.PED");
  }
};

// The name as the bytes of a report, with × in Shift-JIS. The index files are in UTF-8, so there
// the tests can write Papa×Mama directly.
const std::string kPlannedFoal = "Papa\x81\x7EMama";  // Papa×Mama

// The foal planned from a horse's parents has the horse's pedigree: its report is the horse's,
// but for the name, and the register gains the same pairs.
TEST_F(MatingCommandLineTest, FoalOfAHorsesParentsHasTheHorsesReport) {
  for (const char* format : {"plain", "script"}) {
    SCOPED_TRACE(format);
    fs::remove_all(dir_ / "horse");
    fs::remove_all(dir_ / "foal");
    // Horse and foal have registers of their own. With a shared one, the second run could use
    // pairs that the first had found, and equal reports would prove less.
    ASSERT_EQ(Run({"-q", "--format", format, "-o", "horse", "--register", "horse.dat", "Foal.PED"})
                  .status,
              0);
    ASSERT_EQ(Run({"-q", "--format", format, "-o", "foal", "--register", "foal.dat", "--sire",
                   "FoalSire.PED", "--dam", "dams/FoalDam.PED"})
                  .status,
              0);
    // The report of a mating is named after the two files, sire first, with an x between their
    // names and without their extensions.
    std::string report = ReadBytes(dir_ / "foal" / "FoalSirexFoalDam.html");
    ASSERT_THAT(report, HasSubstr(kPlannedFoal));
    // Puts the horse's own name wherever the planned one stands. The search starts over each time
    // and still ends, because "Foal" does not contain the text that is replaced.
    for (size_t at; (at = report.find(kPlannedFoal)) != std::string::npos;) {
      report.replace(at, kPlannedFoal.size(), "Foal");
    }
    EXPECT_EQ(report, ReadBytes(dir_ / "horse" / "Foal.html"));
    // The literal is split because B is a hexadecimal digit: "\x07Brother" would read it as part
    // of the escape. The two bytes are the lengths of the names, 7 for Brother and 6 for Sister.
    EXPECT_THAT(ReadBytes(dir_ / "foal.dat"), HasSubstr("\x07"
                                                        "Brother\x06Sister"));
    EXPECT_EQ(ReadBytes(dir_ / "foal.dat"), ReadBytes(dir_ / "horse.dat"));
  }
}

TEST_F(MatingCommandLineTest, IndexRanksTheMatingsAndFailedOnesComeLast) {
  Finished f = Run({"-q", "-o", "out", "--sire", "FoalSire.PED", "dams"});
  EXPECT_EQ(f.status, 1);
  // Each failing mare is named once; the other matings go on.
  EXPECT_EQ(f.err,
            "2 of 4 horses got their report.\nThese files failed:\n"
            "dams/Gone.PED: cannot read the PED file: No such file or directory\n"
            "dams/NoHorse.PED: no foal can be planned from the PED file: its first entry names "
            "no horse (it is empty or 未登録)\nThe index: out/FoalSire-matings.html\n");
  EXPECT_THAT(FilesIn("out"), ElementsAre("FoalSire-matings-crosses.csv", "FoalSire-matings.csv",
                                          "FoalSire-matings.html", "FoalSirexFoalDam.html",
                                          "FoalSirexShallowDam.html"));
  // The fewest 弱点 and 欠点 first, less the blocks of 不明: the shallow dam's gaps are no
  // defect of the mating. No. is the place in the run.
  EXPECT_EQ(
      ReadBytes(dir_ / "out" / "FoalSire-matings.csv"),
      "\xEF\xBB\xBFNo.,馬名,繁殖牝馬,種類・数,クロス,弱点・欠点,影響度バランス,近交係数,充実度,"
      "不明,最も濃いクロス,注意,PEDファイル,エラー\r\n"
      "4,Papa×Shallow,Shallow (20 c),0,,無し・32,0-0-0-0,0.00,52.9,16,,,ShallowDam.ped,\r\n"
      "1,Papa×Mama,Mama  (7 f),3,\"クロスオー 3×4 (18.750 %) / Brother, Sister 4×4 "
      "(12.500 %) / Deep One 5×6 (4.688 %)\",無し・31,4-5-3-4,2.05,87.6,4,クロスオー 3×4 "
      "(18.750 %),,FoalDam.PED,\r\n"
      "2,,,,,,,,,,,,Gone.PED,PEDファイルを読み込めません（ファイルまたはフォルダーがありません）"
      "\r\n"
      "3,,,,,,,,,,,,NoHorse.PED,このPEDファイルからは配合の仔を作れません（最初の行が空欄か未登録"
      "で、馬名がありません）\r\n");
  EXPECT_EQ(ReadBytes(dir_ / "out" / "FoalSire-matings-crosses.csv"),
            "\xEF\xBB\xBFNo.,馬名,繁殖牝馬,クロス馬,クロス,血量,注意\r\n"
            "1,Papa×Mama,Mama  (7 f),クロスオー,3×4,18.750,\r\n"
            "1,Papa×Mama,Mama  (7 f),\"Brother, Sister\",4×4,12.500,\r\n"
            "1,Papa×Mama,Mama  (7 f),Deep One,5×6,4.688,\r\n");
  std::string page = ReadBytes(dir_ / "out" / "FoalSire-matings.html");
  EXPECT_THAT(page, HasSubstr("<title>Papa (12 c) の配合一覧</title>"));
  EXPECT_THAT(page, HasSubstr("<h1>Papa (12 c) の配合一覧</h1>"));
  EXPECT_THAT(page, HasSubstr("<thead><tr><th>No.</th><th>馬名</th><th>繁殖牝馬</th><th>種類・数"
                              "</th>"));
  EXPECT_THAT(page, HasSubstr("<tr><td class=\"n\" data-key=\"4\">4</td><td><a "
                              "href=\"FoalSirexShallowDam.html\">Papa×Shallow</a></td><td>Shallow "
                              "(20 c)</td><td class=\"n\" data-key=\"0\">0</td><td></td><td "
                              "data-key=\"16\">無し・32</td>"));
}

// Only the fixed parent is named, although "dams" holds two files that would fail as well: no mare
// is tried once it has failed. All four matings still count in the summary.
TEST_F(MatingCommandLineTest, FixedParentThatFailsStopsTheRunBeforeAnyMating) {
  const std::pair<std::string, std::string> cases[] = {
      {"Missing.PED", "Missing.PED: cannot read the PED file: No such file or directory"},
      {"NoHorse.PED",
       "NoHorse.PED: no foal can be planned from the PED file: its first entry names no horse "
       "(it is empty or 未登録)"},
  };
  for (const auto& [fixed, message] : cases) {
    Finished f = Run({"-q", "-o", "out", "--dam", fixed, "dams"});
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.err, "0 of 4 horses got their report.\nThese files failed:\n" + message + "\n");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "index.html"));
    // The output folder exists, since it is made before the parent is read, but nothing is in it:
    // no report and no index.
    EXPECT_THAT(FilesIn("out"), ElementsAre());
    EXPECT_FALSE(fs::exists(dir_ / "EqualData.dat"));
  }
}

TEST_F(MatingCommandLineTest, NoExtractReadsTheRegisterButNeverWritesIt) {
  Finished f = Run(
      {"-q", "--no-extract", "-o", "out", "--sire", "FoalSire.PED", "--dam", "dams/FoalDam.PED"});
  EXPECT_EQ(f.status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "EqualData.dat"));
  // Without the pair in the register the full siblings are two horses and make no cross.
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.csv"), Not(HasSubstr("Brother, Sister")));
  // The order of the three runs matters. The first has no register to use, this one stores the
  // pair of Brother and Sister in it, and the last, again with --no-extract, must find the pair
  // there.
  ASSERT_EQ(Run({"-q", "-o", "out", "Foal.PED"}).status, 0);
  f = Run(
      {"-q", "--no-extract", "-o", "out", "--sire", "FoalSire.PED", "--dam", "dams/FoalDam.PED"});
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.csv"), HasSubstr("Brother, Sister 4×4"));
}

TEST_F(MatingCommandLineTest, MatingsThatCannotBeRunAreRefused) {
  fs::create_directories(dir_ / "other");
  // A second file with the name FoalDam.PED: with the same sire, both matings would be written to
  // FoalSirexFoalDam.html.
  fs::copy_file(dir_ / "dams" / "FoalDam.PED", dir_ / "other" / "FoalDam.PED");
  const RefusalCase cases[] = {
      {{"--dam", "dams/FoalDam.PED"}, "no PATH given"},
      {{"--sire", "FoalSire.PED", "--dam", "dams/FoalDam.PED", "dams"},
       "--sire and --dam together make one mating and take no PATH"},
      {{"--sire="}, "option --sire needs a PED file"},
      {{"--sire", "FoalSire.PED", "dams/FoalDam.PED", "other/FoalDam.PED"},
       "dams/FoalDam.PED and other/FoalDam.PED would both write the report "
       "FoalSirexFoalDam.html"},
  };
  for (const RefusalCase& c : cases) {
    Finished f = Run(c.args);
    EXPECT_EQ(f.status, 2) << c.message;
    EXPECT_EQ(f.err, "corvane: " + c.message + "\n" + kTryHelp);
  }
  EXPECT_FALSE(fs::exists(dir_ / "EqualData.dat"));
  Finished help = Run({"--help"});
  EXPECT_THAT(help.out, HasSubstr("       corvane --dam FILE [OPTIONS] SIRE...\n"
                                  "       corvane --sire FILE [OPTIONS] DAM...\n"));
}

// The same file on both sides is no special case; a mating named index gives way to the index.
TEST_F(MatingCommandLineTest, SameFileOnBothSidesAndAMatingNamedIndex) {
  fs::copy_file(dir_ / "FoalSire.PED", dir_ / "inde.PED");
  fs::copy_file(dir_ / "dams" / "FoalDam.PED", dir_ / ".PED");
  ASSERT_EQ(Run({"-q", "-o", "out", "--sire", "inde.PED", "--dam", ".PED"}).status, 0);
  EXPECT_THAT(FilesIn("out"), ElementsAre("inde-matings-crosses.csv", "inde-matings.csv",
                                          "inde-matings.html", "index.html"));
  ASSERT_EQ(Run({"-q", "-o", "self", "--dam", "FoalSire.PED", "FoalSire.PED"}).status, 0);
  EXPECT_THAT(ReadBytes(dir_ / "self" / "FoalSire-matings.csv"),
              HasSubstr("\r\n1,Papa×Papa,Papa (12 c),"));
}

// Two mares' matings and a run of their stallions into one folder: each keeps its index.
TEST_F(MatingCommandLineTest, IndexesOfSeveralRunsStandSideBySide) {
  fs::copy_file(dir_ / "dams" / "FoalDam.PED", dir_ / "MareB.PED");
  ASSERT_EQ(Run({"-q", "-o", "out", "--dam", "dams/FoalDam.PED", "FoalSire.PED"}).status, 0);
  ASSERT_EQ(Run({"-q", "-o", "out", "--dam", "MareB.PED", "FoalSire.PED"}).status, 0);
  ASSERT_EQ(Run({"-q", "-o", "out", "FoalSire.PED"}).status, 0);
  EXPECT_THAT(FilesIn("out"),
              IsSupersetOf({"FoalDam-matings.html", "FoalDam-matings.csv", "MareB-matings.html",
                            "MareB-matings.csv", "index.html", "index.csv"}));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "FoalDam-matings.html"), HasSubstr("の配合一覧"));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "MareB-matings.html"), HasSubstr("の配合一覧"));
  EXPECT_THAT(ReadBytes(dir_ / "out" / "index.html"), Not(HasSubstr("の配合一覧")));
}

}  // namespace

namespace {

// Shift-JIS file names, as a Japanese system writes them, are shown decoded in every text.
TEST_F(CommandLineTest, ShiftJisFileNamesAreShownDecoded) {
  fs::create_directories(dir_ / "sjis");
  fs::copy_file(dir_ / "in" / "A.PED", dir_ / "sjis" / "\x83\x41\x83\x43.PED");  // アイ.PED
  WriteBytes(dir_ / "sjis" / "\x8b\xf3.PED", "");                                // 空.PED
  WriteBytes(dir_ / "sjis" / "\x8b\xf3\x82\xcc.PED", "");                        // 空の.PED
  Finished f = Run({"-q", "-o", "out", "sjis"});
  EXPECT_EQ(f.status, 1);
  // The failing files are named, in a group line too.
  EXPECT_EQ(f.err,
            "1 of 3 horses got their report.\nThese files failed:\n"
            "sjis/ (2 files: 空.PED, 空の.PED): not a PED file: the file is empty\n"
            "The index: out/index.html\n");
  const std::string page = ReadBytes(dir_ / "out" / "index.html");
  const std::string table = ReadBytes(dir_ / "out" / "index.csv");
  EXPECT_TRUE(IsValidUtf8(page));
  EXPECT_TRUE(IsValidUtf8(table));
  EXPECT_THAT(page, HasSubstr("<td class=\"file\">アイ.PED</td>"));
  EXPECT_THAT(page, HasSubstr("<td class=\"file\">空.PED</td>"));
  // The link is the report's name as it is on disk.
  EXPECT_THAT(page, HasSubstr("href=\"%83A%83C.html\""));
  EXPECT_THAT(table, HasSubstr(",アイ.PED,"));
  EXPECT_TRUE(fs::exists(dir_ / "out" / "\x83\x41\x83\x43.html"));
}

}  // namespace
