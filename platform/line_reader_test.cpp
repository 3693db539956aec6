#include "platform/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Pieces(const std::string& bytes) {
  StringLineReader reader(bytes);
  std::vector<std::string> pieces;
  std::string piece;
  while (reader.ReadLine(piece)) pieces.push_back(piece);
  return pieces;
}

using V = std::vector<std::string>;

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
  std::string path = testing::TempDir() + "line_reader_test.txt";
  std::string content;
  for (int i = 0; i < 2000; ++i) content += "line " + std::to_string(i) + "\r\n";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  TextFileReader reader(path);
  std::string piece;
  int n = 0;
  while (reader.ReadLine(piece)) {
    ASSERT_EQ(piece, "line " + std::to_string(n) + "\n");
    ++n;
  }
  EXPECT_EQ(n, 2000);
  std::remove(path.c_str());
}
