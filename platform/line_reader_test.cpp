#include "platform/line_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "tests/support/test_files.h"
#include "tests/support/test_system.h"

namespace {

std::vector<std::string> Pieces(const std::string& bytes) {
  StringLineReader reader(bytes);
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.ReadLine(piece)) pieces.push_back(piece);
  return pieces;
}

using V = std::vector<std::string>;

std::vector<std::string> FilePieces(const std::string& bytes) {
  TempFolder folder("line_reader_");
  std::string path = folder.File("lines.txt");
  WriteBytes(path, bytes);
  std::vector<std::string> pieces;
  TextFileReader reader(path, UINT64_MAX, "a text file");
  std::string piece;
  while (reader.ReadLine(piece)) pieces.push_back(piece);
  return pieces;
}

}  // namespace

TEST(LineReader, LineEnds) {
  EXPECT_EQ(Pieces("a\r\nb\nc"), (V{"a\n", "b\n", "c"}));
  EXPECT_EQ(Pieces("a\rb\r\r\n"), (V{"a\rb\r\n"}));  // a lone CR stays
  EXPECT_EQ(Pieces("\n\n"), (V{"\n", "\n"}));
  EXPECT_EQ(Pieces(""), V{});
  EXPECT_EQ(Pieces("x\r"), (V{"x\r"}));
}

TEST(LineReader, LongLinesComeInPiecesOf254Bytes) {
  std::string line(300, 'a');
  EXPECT_EQ(Pieces(line + "\r\n"), (V{std::string(254, 'a'), std::string(46, 'a') + "\n"}));
  // 254 bytes and the line end: the line end is a piece of its own.
  EXPECT_EQ(Pieces(std::string(254, 'a') + "\n"), (V{std::string(254, 'a'), "\n"}));
  EXPECT_EQ(Pieces(std::string(253, 'a') + "\r\n"), (V{std::string(253, 'a') + "\n"}));
}

TEST(LineReader, NulBytesArePassedOn) {
  EXPECT_EQ(Pieces(std::string("a\0b\n", 4)), (V{std::string("a\0b\n", 4)}));
}

TEST(TextFileReader, ReadsAcrossItsBuffer) {
  std::string content;
  for (int i = 0; i < 20000; ++i) content += "line " + std::to_string(i) + "\r\n";
  std::vector<std::string> pieces = FilePieces(content);
  ASSERT_EQ(pieces.size(), 20000u);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(pieces[i], "line " + std::to_string(i) + "\n");
}

// A batch keeps one buffer for all its files: a file shorter than the one before must show
// none of the earlier file's bytes, and line ends joined in place must not leak into the next.
TEST(TextFileReader, ABufferKeptFromFileToFileHoldsOnlyTheCurrentFile) {
  std::string path = testing::TempDir() + "line_reader_reused_buffer.txt";
  auto piecesOf = [&path](const std::string& bytes, std::string& buffer) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    TextFileReader reader(path, UINT64_MAX, "a text file", buffer);
    std::vector<std::string> pieces;
    std::string piece;
    while (reader.ReadLine(piece)) pieces.push_back(piece);
    return pieces;
  };
  std::string buffer;
  const std::string files[] = {std::string(300, 'x') + "\r\nlong\r\n", "a\r\nb", "\r", "c\n", ""};
  for (const std::string& bytes : files) {
    EXPECT_EQ(piecesOf(bytes, buffer), Pieces(bytes)) << bytes.size() << " bytes";
  }
  std::remove(path.c_str());
}

// What the reader refuses, with the sentence a person is shown.
TEST(TextFileReader, RefusesWhatIsNoRegularFileOrTooLarge) {
  std::string folder = testing::TempDir() + "line_reader_refusals/";
  std::filesystem::create_directories(folder);
  std::string fifo = folder + "X.PED";
  std::remove(fifo.c_str());
  // No writer: a blocking open would wait for ever.
  if (!MakeFifo(fifo)) GTEST_SKIP() << "no named pipes or devices in the file system here";
  std::string large = folder + "large.PED";
  FILE* f = std::fopen(large.c_str(), "wb");
  std::fputs("0123456789A", f);
  std::fclose(f);
  struct Case {
    std::string path;
    uint64_t maxBytes;
    std::string message;
  };
  const Case cases[] = {
      {fifo, 100, fifo + ": Not a regular file"},
      {"/dev/zero", 100, "/dev/zero: Not a regular file"},
      {folder, 100, folder + ": Is a directory"},
      {large, 10, large + ": Larger than 10 bytes, more than a PED file holds"},
      {large, 1 << 20, ""},
      {large, 11, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.maxBytes));
    try {
      TextFileReader reader(c.path, c.maxBytes, "a PED file");
      std::string piece;
      EXPECT_TRUE(reader.ReadLine(piece));
      EXPECT_EQ(c.message, "");
    } catch (const FileError& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.Path(), c.path);
    }
  }
  std::remove(fifo.c_str());
  std::remove(large.c_str());
}

// A file whose size the system gives as 0 and which holds more: the limit holds while reading.
TEST(TextFileReader, LimitHoldsForAFileLargerThanItsStatedSize) {
  const std::string path = "/proc/self/maps";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || st.st_size != 0) GTEST_SKIP() << "no " << path;
  EXPECT_THROW(TextFileReader(path, 16, "a PED file"), FileError);
}
