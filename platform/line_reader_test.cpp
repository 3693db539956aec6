#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_files.h"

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
  TextFileReader reader(path);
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

// The file is read in chunks; a line end or a long line cut by a chunk's end must come out as
// if the file were one piece of memory.
TEST(TextFileReader, ChunkEndsDoNotShowInThePieces) {
  const size_t edge = TextFileReader::kChunkSize;
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Short lines up to the last byte of the first chunk, so that a failure prints briefly.
  std::string before = std::string(edge - 11, '\n') + std::string(10, 'a');
  const Case cases[] = {
      {"CR LF cut by the chunk end", before + "\r\nb\r\n"},
      {"lone CR at the chunk end", before + "\rb\n"},
      {"lone CR as the file's last byte", before + "\r"},
      {"CR CR LF around the chunk end", before.substr(1) + "\r\r\nb"},
      {"long line across the chunk end", std::string(edge - 100, '\n') + std::string(600, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilePieces(c.bytes), Pieces(c.bytes)) << c.what;
  }
  std::vector<std::string> cut = FilePieces(before + "\r\nb\r\n");
  EXPECT_EQ(cut[cut.size() - 2], "aaaaaaaaaa\n");
  EXPECT_EQ(cut.back(), "b\n");
}
