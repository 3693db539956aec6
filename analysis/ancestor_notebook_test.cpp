/*
 * Checks how the bytes of a notebook become entries, how bad lines are refused and how a pedigree
 * name finds its entry. Most tests hand literal bytes straight to Parse; the last two go through
 * LoadAncestorNotebook and so cover the path from a file. Expected Japanese text is in Shift-JIS
 * whichever encoding the input had, since Parse converts UTF-8 lines before it splits them. The
 * tests share only two constant marks and can run in any order.
 */
#include "analysis/ancestor_notebook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/codepage.h"

namespace {

using ::testing::ElementsAre;

// ★ (81 9A), ▽ (81 A4), スタミナ, 晩成 in Shift-JIS.
const std::string kStarSjis = "\x81\x9A";
const std::string kTriangleSjis = "\x81\xA4";

TEST(AncestorNotebook, ReadsShiftJisFieldsCommentsAndBlankLines) {
  const std::string bytes = "# key sires\r\n\r\nHyperion\t" + kStarSjis + "\t" +
                            SJIS("スタミナ 晩成、底力") + "\t" + SJIS("英国の名種牡馬") +
                            "\r\n   \r\nNasrullah\t" + kTriangleSjis + "\r\nPhalaris\n";
  const AncestorNotebook notebook = AncestorNotebook::Parse(bytes);
  // Entries are indexed up to 2 below, so a wrong count has to end the test here.
  ASSERT_EQ(notebook.Entries().size(), 3u);
  const NotebookEntry& hyperion = notebook.Entries()[0];
  EXPECT_EQ(hyperion.Name, "Hyperion");
  EXPECT_EQ(hyperion.Mark, kStarSjis);
  EXPECT_THAT(hyperion.Tags, ElementsAre(SJIS("スタミナ"), SJIS("晩成"), SJIS("底力")));
  EXPECT_EQ(hyperion.Note, SJIS("英国の名種牡馬"));
  EXPECT_EQ(hyperion.Line, 3);
  EXPECT_EQ(notebook.Entries()[1].Mark, kTriangleSjis);
  EXPECT_TRUE(notebook.Entries()[1].Tags.empty());
  EXPECT_EQ(notebook.Entries()[2].Mark, "");
  EXPECT_EQ(notebook.Entries()[2].Line, 6);
}

// A second byte 0x40 or 0x41 (as in ア, 83 41) is no separator.
TEST(AncestorNotebook, SplitsTagsOnCharactersNotBytes) {
  // The empty field between the two TABs keeps the tags in third place. ア survives beside アイ
  // because only whole equal words are dropped as duplicates.
  const std::string bytes = "X\t\t" + SJIS("アイ　マイル、ア") + "\n";
  EXPECT_THAT(AncestorNotebook::Parse(bytes).Entries()[0].Tags,
              ElementsAre(SJIS("アイ"), SJIS("マイル"), SJIS("ア")));
}

TEST(AncestorNotebook, ReadsUtf8WithOrWithoutByteOrderMark) {
  for (const std::string prefix : {"", "\xEF\xBB\xBF"}) {
    const std::string bytes = prefix + "ハイペリオン\t★\tスタミナ\tnote\n";
    const AncestorNotebook notebook = AncestorNotebook::Parse(bytes);
    ASSERT_EQ(notebook.Entries().size(), 1u) << prefix.size();
    EXPECT_EQ(notebook.Entries()[0].Name, SJIS("ハイペリオン"));
    EXPECT_EQ(notebook.Entries()[0].Mark, kStarSjis);
    EXPECT_THAT(notebook.Entries()[0].Tags, ElementsAre(SJIS("スタミナ")));
  }
}

// Shift-JIS bytes that also happen to be valid UTF-8 are rare; ASCII reads the same either way,
// and a byte-order mark makes UTF-8 of anything.
TEST(AncestorNotebook, TellsShiftJisFromUtf8) {
  // 0x83 cannot begin a UTF-8 character, so the bytes are read as Shift-JIS. The last line needs
  // no line end.
  EXPECT_EQ(AncestorNotebook::Parse("\x83\x6E\x83\x43\t" + kStarSjis).Entries()[0].Name,
            "\x83\x6E\x83\x43");  // ハイ
  EXPECT_EQ(AncestorNotebook::Parse("\xEF\xBB\xBFHyperion\t*\n").Entries()[0].Name, "Hyperion");
}

struct FailureCase {
  const char* what;
  std::string bytes;
  NotebookFailure failure;
  int line;
};

TEST(AncestorNotebook, NamesEveryFailureWithItsLine) {
  // A TAB is not trimmed as a space, so a line starting with one is not blank but has an empty
  // name. "(GB)" fails because the key's head, before the bracket, is empty. The bad byte and the
  // emoji both convert to a "?" that the source line lacks. The literal after the byte-order mark
  // is split because "\xBFA" would be read as one hex escape.
  const FailureCase cases[] = {
      {"tab first", "# c\nA\t*\n\t*\tx\n", NotebookFailure::NoName, 3},
      {"spaces only for a name", "A\n \t*\n", NotebookFailure::NoName, 2},
      {"annotation without a name", "(GB)\t*\n", NotebookFailure::NoName, 1},
      {"name twice with another mark", "A\t*\nB\n\nA\t+\n", NotebookFailure::NameTwice, 4},
      // ｶﾞ folds to ガ: the same name as typed in full width.
      {"name twice after folding", "\xB6\xDE\t*\n\x83\x4B\t+\n", NotebookFailure::NameTwice, 2},
      {"control character", "A\t*\nB\x01\t*\n", NotebookFailure::NotText, 2},
      {"lone lead byte", "A\t*\nB\t\x83\n", NotebookFailure::NotText, 2},
      {"bad UTF-8 after a byte-order mark",
       "\xEF\xBB\xBF"
       "A\nB\xFF\n",
       NotebookFailure::NotText, 2},
      {"UTF-8 character without Shift-JIS code", "A\t★\nB\t\U0001F600\n", NotebookFailure::NotText,
       2},
      {"mark of three characters", "A\t***\n", NotebookFailure::LongMark, 1},
  };
  for (const FailureCase& c : cases) {
    try {
      AncestorNotebook::Parse(c.bytes);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": read";
    } catch (const NotebookError& e) {
      EXPECT_EQ(e.Failure(), c.failure) << c.what;
      EXPECT_EQ(e.Line(), c.line) << c.what;
      EXPECT_THAT(e.what(), ::testing::StartsWith("line " + std::to_string(c.line) + ": "))
          << c.what;
    }
  }
}

// The mark is four bytes but two characters, and the limit counts characters. A repeated name is
// skipped when mark, tags and note all agree; the first entry stays.
TEST(AncestorNotebook, TakesTheSameLineTwiceAndTwoCharacterMarks) {
  const AncestorNotebook notebook = AncestorNotebook::Parse(
      "A\t" + kStarSjis + kTriangleSjis + "\tx\nA\t" + kStarSjis + kTriangleSjis + "\tx\n");
  ASSERT_EQ(notebook.Entries().size(), 1u);
}

TEST(AncestorNotebook, NameTwiceNamesTheEarlierLine) {
  try {
    AncestorNotebook::Parse("A\t*\nA\t+\n");
    FAIL();
  } catch (const NotebookError& e) {
    EXPECT_STREQ(e.what(), "line 2: a name given before with other contents (line 1)");
  }
}

// What the reports show on a cell's first line: the head before "(", half-width katakana in
// full width.
TEST(AncestorNotebook, MatchesNamesAsTheReportsShowThem) {
  // ﾊｲﾍﾟﾘｵﾝ typed in half width, ノーザンダンサー(CAN) with its annotation.
  const std::string halfWidth = "\xCA\xB2\xCD\xDF\xD8\xB5\xDD";
  const std::string fullWidth = SJIS("ハイペリオン");
  // "#" makes a comment only at the start of a line, so it can serve as a mark. The space before
  // "(GB)" is trimmed from the key, so both spellings meet.
  const AncestorNotebook notebook = AncestorNotebook::Parse(
      halfWidth + "\t*\n" + SJIS("ノーザンダンサー(CAN)") + "\t+\nPhalaris (GB)\t!\nTom Fool\t#\n");
  struct MatchCase {
    std::string pedigreeName;
    const char* mark;  // null: no entry
  } cases[] = {
      {fullWidth, "*"},
      {halfWidth, "*"},
      {fullWidth + "(GB)", "*"},
      {fullWidth + " (GB)", "*"},
      {SJIS("ノーザンダンサー(CAN)"), "+"},
      {SJIS("ﾉｰｻﾞﾝﾀﾞﾝｻｰ(CAN)"), "+"},
      {SJIS("ノーザンダンサー"), nullptr},
      {SJIS("ノーザンダンサー(USA)"), nullptr},
      {"Phalaris(GB)", "!"},
      {"Phalaris (GB)", "!"},
      {"Phalaris", nullptr},
      {"Tom Fool", "#"},
      {"Tom Fool(USA)", "#"},
      {"Tom", nullptr},
      {"tom fool", nullptr},
      {"", nullptr},
  };
  // Find tries the annotated key first, then the bare one: ハイペリオン(GB) falls back to the bare
  // entry, while ノーザンダンサー(USA) misses both because only the (CAN) key is held. Folding leaves the
  // case of letters alone, hence no entry for "tom fool".
  for (const MatchCase& c : cases) {
    const NotebookEntry* found = notebook.Find(c.pedigreeName);
    if (c.mark == nullptr) {
      EXPECT_EQ(found, nullptr) << c.pedigreeName;
    } else {
      // Must be an ASSERT, as the next line dereferences the pointer.
      ASSERT_NE(found, nullptr) << c.pedigreeName;
      EXPECT_EQ(found->Mark, c.mark) << c.pedigreeName;
    }
  }
}

TEST(AncestorNotebook, OrdersFixedTagsAsListedThenTheOthersAsTheyCome) {
  const AncestorNotebook notebook = AncestorNotebook::Parse(
      SJIS("A\t*\t米国型 底力 スタミナ\nB\t*\t気性 スピード 短距離 早熟\n"));
  // The fixed tags follow their own list, not the order of NotebookRow: 短距離 (Distance) comes
  // before 米国型 (Japan), though the enum has Japan first.
  EXPECT_THAT(notebook.TagOrder(),
              ElementsAre(SJIS("スピード"), SJIS("スタミナ"), SJIS("早熟"), SJIS("短距離"),
                          SJIS("米国型"), SJIS("底力"), SJIS("気性")));
  EXPECT_EQ(RowOfTag(SJIS("パワー")), NotebookRow::Speed);
  EXPECT_EQ(RowOfTag(SJIS("持続")), NotebookRow::Growth);
  EXPECT_EQ(RowOfTag(SJIS("マイル")), NotebookRow::Distance);
  EXPECT_EQ(RowOfTag(SJIS("欧州型")), NotebookRow::Japan);
  EXPECT_EQ(RowOfTag(SJIS("底力")), NotebookRow::Quality);
}

TEST(AncestorNotebook, AMissingFileIsAFailureOfTheNotebook) {
  try {
    LoadAncestorNotebook("/nonexistent/notes.txt");
    FAIL();
  } catch (const NotebookError& e) {
    EXPECT_EQ(e.Failure(), NotebookFailure::Unreadable);
    EXPECT_EQ(e.Line(), 0);
  }
}

TEST(AncestorNotebook, LoadsAFile) {
  const std::string path = ::testing::TempDir() + "notebook_load_test.txt";
  {
    // The inner block closes the stream, which flushes the line to disk before the file is loaded.
    std::ofstream out(path, std::ios::binary);
    out << "Hyperion\t*\n";
  }
  // An EXPECT, so that a wrong count still reaches the removal of the file.
  EXPECT_EQ(LoadAncestorNotebook(path).Entries().size(), 1u);
  std::remove(path.c_str());
}

}  // namespace
