#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/archive.h"
#include "platform/file_error.h"
#include "register/equal_blood.h"
#include "tests/support/test_files.h"
#include "tests/support/test_system.h"

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// The s suffix keeps the zero bytes: as a plain C string the text would end after the version, 4
// bytes instead of 12. The length byte stands in a literal of its own because a hex escape takes
// every hex digit that follows, here the 0 of 0.3.
const std::string kEmptyRegister =
    "\x03"
    "0.3"
    "\x00\x00\x00\x00"
    "\x00\x00\x00\x00"s;
// The split literals matter here too, since A, B, C and D are hex digits and would be drawn into
// the \x02 before them. The whole is 21 bytes: 4 of version, 4 of head count, 3 of head, 4 of pair
// count and 6 of pair.
const std::string kOneGroup =
    "\x03"
    "0.3"
    "\x01\x00\x00\x00"
    "\x02"
    "AB"
    "\x01\x00\x00\x00"
    "\x02"
    "AB"
    "\x02"
    "CD"s;

// Writes a single length byte, so it suits only texts shorter than 255 bytes: FF opens a longer
// form of the length.
std::string Counted(const std::string& text) { return static_cast<char>(text.size()) + text; }
std::string Int32(int32_t v) {
  std::string out;
  // Lowest byte first. The cast to unsigned gives a negative count its two's complement bits
  // before the shift, so -3 becomes FD FF FF FF.
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  return out;
}

// Takes the register by non-const reference because Serialize also loads; the archive alone
// decides the direction.
std::string StoredBytes(EqualBlood& reg) {
  Archive ar = Archive::StoringToMemory();
  reg.Serialize(ar);
  return ar.StoredBytes();
}

// The path and the file kind only label the archive for its error texts; no file of that name is
// opened. A FileError passes through to the caller, and the register then holds whatever was read
// before it.
void LoadBytes(EqualBlood& reg, const std::string& bytes) {
  Archive ar = Archive::LoadingFrom(bytes, "EqualData.dat", "the register file");
  reg.Serialize(ar);
}

// Joins the pairs in register order, so a comparison with one string checks their order and number
// as well as the names.
std::string Pairs(const EqualBlood& reg) {
  std::string out;
  for (const EqualPair& p : reg.MemberPairs()) out += "(" + p.Head + "," + p.Member + ")";
  return out;
}

// A fresh folder per test, so that tests may run side by side.
class RegisterFolder : public testing::Test {
 protected:
  // What the folder holds besides the register: a temporary file left behind shows here.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path().filename() != "EqualData.dat")
        names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // The order of these three members is needed: each is initialised from the one before it, and
  // members are initialised in order of declaration.
  TempFolder temp_{"equal_blood_file_"};
  const std::string folder_ = temp_.Path().string() + "/";
  const std::string path_ = folder_ + "EqualData.dat";
};

}  // namespace

TEST(EqualBloodFile, EmptyAndOneGroupRegistersAreByteExact) {
  EqualBlood empty;
  EXPECT_EQ(StoredBytes(empty), kEmptyRegister);
  LoadBytes(empty, kEmptyRegister);
  EXPECT_TRUE(empty.HeadNames().empty());
  EXPECT_TRUE(empty.MemberPairs().empty());

  EqualBlood one;
  one.AddEqualPair("AB", "CD");
  EXPECT_EQ(StoredBytes(one), kOneGroup);
  EqualBlood loaded;
  LoadBytes(loaded, kOneGroup);
  EXPECT_EQ(loaded.HeadNames(), std::vector<std::string>{"AB"});
  EXPECT_EQ(Pairs(loaded), "(AB,CD)");
}

TEST(EqualBloodFile, AnyVersionIsAcceptedAndTheCurrentOneWritten) {
  // The 300-byte version does not fit a one-byte length, which is why the archive writes these
  // texts instead of Counted.
  const std::string versions[] = {"", "0.3", "0.1", "version 7", std::string(300, 'v')};
  // Drops the length byte and the three characters of the version, leaving everything from the
  // head count on.
  const std::string rest = kOneGroup.substr(4);
  for (const std::string& version : versions) {
    SCOPED_TRACE(version.size());
    Archive out = Archive::StoringToMemory();
    out.WriteCountedString(version);
    EqualBlood reg;
    LoadBytes(reg, out.StoredBytes() + rest);
    EXPECT_EQ(StoredBytes(reg), kOneGroup);
  }
}

// FF FE FF marks a UTF-16 string, and the 01 after it counts 16-bit units, not bytes. On writing,
// the same name becomes two bytes of Shift-JIS, so its length byte is 02.
TEST(EqualBloodFile, Utf16NamesAreReadAndWrittenBackInTheEightBitForm) {
  // Head "ア" (U+30A2) in UTF-16, member "CD" in the 8-bit form.
  std::string file =
      "\x03"
      "0.3"
      "\x01\x00\x00\x00"
      "\xFF\xFE\xFF\x01\xA2\x30"
      "\x01\x00\x00\x00"
      "\xFF\xFE\xFF\x01\xA2\x30"
      "\x02"
      "CD"s;
  EqualBlood reg;
  LoadBytes(reg, file);
  EXPECT_EQ(reg.HeadNames(), std::vector<std::string>{"\x83\x41"});
  EXPECT_EQ(reg.FindHead("CD"), "\x83\x41");
  EXPECT_EQ(StoredBytes(reg),
            "\x03"
            "0.3"
            "\x01\x00\x00\x00"
            "\x02\x83\x41"
            "\x01\x00\x00\x00"
            "\x02\x83\x41"
            "\x02"
            "CD"s);
}

TEST(EqualBloodFile, CountsBelowOneMeanNoEntries) {
  struct Case {
    int32_t heads;
    int32_t pairs;
  };
  // The loading loops run while the index is below the count, so a negative count skips its
  // entries and the next field is read directly behind it.
  const Case cases[] = {{0, 0}, {-1, 0}, {0, -5}, {INT32_MIN, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.heads) + " " + std::to_string(c.pairs));
    EqualBlood reg;
    LoadBytes(reg, Counted("0.3") + Int32(c.heads) + Int32(c.pairs));
    EXPECT_TRUE(reg.HeadNames().empty());
    EXPECT_TRUE(reg.MemberPairs().empty());
  }
  // A negative head count still lets the pairs be read; bytes after them are damage, and the
  // pairs read before it stay.
  EqualBlood reg;
  EXPECT_THROW(LoadBytes(reg, Counted("0.3") + Int32(-3) + Int32(1) + Counted("AB") +
                                  Counted("CD") + "junk"),
               FileError);
  // The pair gives AB an entry in the index of names, but only the head list makes a name a head,
  // so none is reported here.
  EXPECT_TRUE(reg.HeadNames().empty());
  EXPECT_EQ(Pairs(reg), "(AB,CD)");
}

TEST(EqualBloodFile, LoadingAppends) {
  EqualBlood reg;
  reg.AddEqualPair("X", "Y");
  LoadBytes(reg, kOneGroup);
  LoadBytes(reg, kOneGroup);
  // Loading appends heads and pairs without looking for known ones, unlike AddEqualPair, which
  // changes nothing when both names already share a group. AB therefore stands twice.
  EXPECT_EQ(reg.HeadNames(), (std::vector<std::string>{"X", "AB", "AB"}));
  EXPECT_EQ(Pairs(reg), "(X,Y)(AB,CD)(AB,CD)");
}

// Cut off after every byte, the file keeps the entries complete before the cut and fails.
TEST(EqualBloodFile, CutOffFileKeepsWhatCameBefore) {
  // The heads end at bytes 11 and 16, the pairs at 26 and 33, which is also the length of the
  // file.
  std::string file = Counted("0.3") + Int32(2);
  std::vector<size_t> headEnds, pairEnds;
  for (const char* head : {"AB", "\x83\x41\x83\x42"}) {
    file += Counted(head);
    headEnds.push_back(file.size());
  }
  file += Int32(2);
  for (const char* member : {"CD", "EFG"}) {
    file += Counted("AB") + Counted(member);
    pairEnds.push_back(file.size());
  }
  const std::string pairTexts[] = {"(AB,CD)", "(AB,EFG)"};
  for (size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE(length);
    EqualBlood reg;
    // Even a cut exactly between two entries must fail, because the counts promise more: at 16
    // bytes both heads are whole but the pair count is missing.
    EXPECT_THROW(LoadBytes(reg, file.substr(0, length)), FileError);
    // An entry counts as kept when its last byte lies before the cut. At length 29 that gives two
    // heads and one pair: the second pair's head is complete, but without its member the pair is
    // dropped.
    size_t heads =
        std::count_if(headEnds.begin(), headEnds.end(), [&](size_t end) { return end <= length; });
    size_t pairs =
        std::count_if(pairEnds.begin(), pairEnds.end(), [&](size_t end) { return end <= length; });
    EXPECT_EQ(reg.HeadNames().size(), heads);
    std::string expected;
    for (size_t i = 0; i < pairs; ++i) expected += pairTexts[i];
    EXPECT_EQ(Pairs(reg), expected);
  }
  EqualBlood whole;
  LoadBytes(whole, file);
  EXPECT_EQ(Pairs(whole), pairTexts[0] + pairTexts[1]);
}

namespace {

struct Loaded {
  EqualBlood reg;
  std::string error;  // the reason of the FileError raised, if any
};

// Loaded into a register that holds a group already, the one way or the other.
template <typename Load>
Loaded LoadedAfterAGroup(Load load) {
  Loaded out;
  out.reg.AddEqualPair("X", "Y");
  try {
    load(out.reg);
  } catch (const FileError& e) {
    out.error = e.Reason();
  }
  return out;
}

void ExpectSameRegister(const EqualBlood& expected, const EqualBlood& actual) {
  EXPECT_EQ(actual.HeadNames(), expected.HeadNames());
  EXPECT_EQ(Pairs(actual), Pairs(expected));
  std::vector<std::string> names = expected.HeadNames();
  for (const EqualPair& p : expected.MemberPairs()) {
    names.push_back(p.Head);
    names.push_back(p.Member);
  }
  names.push_back("nobody");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(actual.FindHead(name), expected.FindHead(name));
  }
}

// Where two large byte strings first differ (npos for none), which a failure shows instead of
// the strings.
size_t FirstDifference(const std::string& a, const std::string& b) {
  auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  return inA == a.end() && inB == b.end() ? std::string::npos
                                          : static_cast<size_t>(inA - a.begin());
}

// Joins names of the loaded groups, as the extraction of a run does after a load.
void JoinSomeNames(EqualBlood& reg) {
  std::vector<EqualPair> pairs = reg.MemberPairs();
  reg.AddEqualPair(pairs.front().Member, pairs.back().Member);
  reg.AddEqualPair(pairs.back().Head, "Q");
  reg.AddEqualPair("R", pairs.front().Head);
}

}  // namespace

// The bytes of a file, which the loader reads without the archive when all its texts are
// short, load as the archive loads them: the same lists and answers, the same damage, the same
// changes after the load, and a copy that outlives the loaded register.
TEST(EqualBloodFile, FileBytesLoadAsTheArchiveLoadsThem) {
  auto file = [](int32_t heads, const std::vector<std::string>& headNames,
                 const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string bytes = Counted("0.3") + Int32(heads);
    for (const std::string& head : headNames) bytes += Counted(head);
    bytes += Int32(static_cast<int32_t>(pairs.size()));
    for (const auto& [head, member] : pairs) bytes += Counted(head) + Counted(member);
    return bytes;
  };
  std::string utf16 = kOneGroup;
  utf16.replace(utf16.size() - 3, 3, "\xFF\xFE\xFF\x01\xA2\x30"s);
  const std::string long254(254, 'L'), long255(255, 'M');
  std::string wide = Counted("0.3") + Int32(1) + "\xFF\xFF\x00"s + long255 + Int32(1) +
                     "\xFF\xFF\x00"s + long255 + Counted(long254);
  const std::pair<const char*, std::string> cases[] = {
      {"one group", kOneGroup},
      {"groups in order", file(2, {"AB", "EF"}, {{"AB", "CD"}, {"EF", "GH"}, {"AB", "IJ"}})},
      {"pairs out of the heads' order",
       file(3, {"AB", "CD", "EF"}, {{"EF", "1"}, {"AB", "2"}, {"CD", "3"}, {"AB", "4"}})},
      {"a head listed twice", file(2, {"AB", "AB"}, {{"AB", "CD"}})},
      {"a pair's head that is no head", file(1, {"AB"}, {{"ZZ", "CD"}, {"AB", "EF"}})},
      {"a member that is a head", file(2, {"AB", "CD"}, {{"AB", "CD"}, {"CD", "EF"}})},
      {"a member in two pairs", file(2, {"AB", "EF"}, {{"AB", "CD"}, {"EF", "CD"}})},
      {"a name joined to itself", file(1, {"AB"}, {{"AB", "AB"}, {"AB", "CD"}})},
      {"empty names", file(1, {""}, {{"", "AB"}, {"AB", ""}, {"CD", "EF"}})},
      {"a negative head count", file(-3, {}, {{"AB", "CD"}, {"EF", "GH"}})},
      {"a name of 254 bytes", file(1, {long254}, {{long254, "CD"}, {"EF", long254}})},
      {"a name of 255 bytes", wide},
      {"a UTF-16 name", utf16},
      {"bytes after the last pair", kOneGroup + "x"},
      {"a pair count lowered", file(1, {"AB"}, {{"AB", "CD"}}) + Counted("AB") + Counted("EF")},
      {"cut inside a pair", kOneGroup.substr(0, kOneGroup.size() - 1)},
      {"cut inside a count", kOneGroup.substr(0, 6)},
  };
  for (const auto& testCase : cases) {
    const std::string& bytes = testCase.second;
    SCOPED_TRACE(testCase.first);
    Loaded byArchive = LoadedAfterAGroup([&](EqualBlood& reg) { LoadBytes(reg, bytes); });
    auto copyOfLoaded = std::make_unique<Loaded>(LoadedAfterAGroup(
        [&](EqualBlood& reg) { reg.LoadFileBytes(std::string(bytes), "EqualData.dat"); }));
    EXPECT_EQ(copyOfLoaded->error, byArchive.error);
    ExpectSameRegister(byArchive.reg, copyOfLoaded->reg);
    EXPECT_EQ(StoredBytes(copyOfLoaded->reg), StoredBytes(byArchive.reg));

    EqualBlood copy = copyOfLoaded->reg;
    JoinSomeNames(copyOfLoaded->reg);
    JoinSomeNames(byArchive.reg);
    ExpectSameRegister(byArchive.reg, copyOfLoaded->reg);
    EXPECT_EQ(StoredBytes(copyOfLoaded->reg), StoredBytes(byArchive.reg));

    copyOfLoaded.reset();
    JoinSomeNames(copy);
    ExpectSameRegister(byArchive.reg, copy);
  }
}

namespace {

std::string StoredInPieces(const EqualBlood& reg) {
  std::string out;
  reg.StoreInPieces([&](std::string_view piece) { out += piece; });
  return out;
}

// What the archive stores is composed name by name; storing in pieces gives the same bytes,
// and so do a copy and a moved register.
void ExpectStoredAsComposed(EqualBlood reg) {
  const std::string expected = StoredBytes(reg);
  EXPECT_EQ(StoredInPieces(reg), expected);
  EqualBlood copy = reg;
  EXPECT_EQ(StoredInPieces(copy), expected);
  EqualBlood moved = std::move(reg);
  EXPECT_EQ(StoredInPieces(moved), expected);
}

}  // namespace

// A loaded file's groups that a run leaves as they are are stored from the file's bytes: what
// is stored holds every change, in the loaded groups (a merge empties a head's place and
// renames its pairs' head) and after them, also where so many changes were made that the
// register composes every name again.
TEST(EqualBloodFile, ALoadedFileIsStoredWithTheChangesMadeToIt) {
  std::string file = Counted("0.2") + Int32(4);
  for (const char* head : {"A", "B", "C", "D"}) file += Counted(head);
  file += Int32(5);
  for (const char* pair : {"Aa", "Bb", "Cc", "Dd", "Bx"}) {
    file += Counted(std::string(1, pair[0])) + Counted(std::string(1, pair[1]));
  }
  const std::pair<const char*, std::function<void(EqualBlood&)>> changes[] = {
      {"none", [](EqualBlood&) {}},
      {"a new group", [](EqualBlood& reg) { reg.AddEqualPair("E", "e"); }},
      {"a member of a loaded group", [](EqualBlood& reg) { reg.AddEqualPair("e", "c"); }},
      {"the last group into the first", [](EqualBlood& reg) { reg.AddEqualPair("a", "d"); }},
      {"the first group into the last", [](EqualBlood& reg) { reg.AddEqualPair("D", "A"); }},
      {"a middle group into another",
       [](EqualBlood& reg) {
         reg.AddEqualPair("x", "c");
         reg.AddEqualPair("F", "f");
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    EqualBlood reg;
    reg.LoadFileBytes(file, "EqualData.dat");
    change(reg);
    ExpectStoredAsComposed(std::move(reg));
  }

  // So many merges that the register stops keeping a list of them.
  EqualBlood many;
  for (int i = 0; i < 6000; ++i)
    many.AddEqualPair("h" + std::to_string(i), "m" + std::to_string(i));
  EqualBlood merged;
  merged.LoadFileBytes(StoredInPieces(many), "EqualData.dat");
  for (int i = 1; i < 6000; i += 2)
    merged.AddEqualPair("m" + std::to_string(i - 1), "m" + std::to_string(i));
  ExpectStoredAsComposed(std::move(merged));
}

// The file is written in pieces; its bytes are those the archive stores, names of every
// length and pieces of every size included, and a file of short names loads back whole.
TEST_F(RegisterFolder, StoredFileHoldsTheArchivesBytes) {
  EqualBlood shortNames;
  for (int i = 0; i < 40000; ++i)  // a few hundred KiB: more than one piece
    shortNames.AddEqualPair("head " + std::to_string(i), "member " + std::to_string(i));
  shortNames.AddEqualPair("member 7", "member 9");  // a head removed from the list
  EqualBlood longNames = shortNames;
  for (size_t length : {size_t{254}, size_t{255}, size_t{65533}, size_t{65534}, size_t{300000}})
    longNames.AddEqualPair(std::string(length, 'n'), "short " + std::to_string(length));

  EqualBlood emptyNames;  // only a hand-made file holds them
  LoadBytes(emptyNames, Counted("0.3") + Int32(1) + Counted("") + Int32(2) + Counted("") +
                            Counted("AB") + Counted("CD") + Counted(""));

  for (EqualBlood* reg : {&shortNames, &longNames, &emptyNames}) {
    StoreEqualBloodFile(*reg, path_);
    const std::string stored = StoredBytes(*reg);
    EXPECT_EQ(FirstDifference(ReadBytes(path_), stored), std::string::npos);
    EqualBlood again;
    ASSERT_TRUE(LoadEqualBloodFile(again, path_));
    EXPECT_EQ(FirstDifference(StoredBytes(again), stored), std::string::npos);
    EXPECT_TRUE(Leftovers().empty());
  }
}

TEST_F(RegisterFolder, DamagedFileSaysWhereAndKeepsWhatCameBefore) {
  struct Case {
    std::string bytes;
    FileCause cause;
    const char* detail;
    size_t heads;
    const char* pairs;
  };
  // The offset in each text is where the failing field starts, not where the input runs out. In
  // the case with C8, a length of 200, version, head count, head, pair count and first pair take 4
  // + 4 + 3 + 4 + 6 bytes, so the bad name starts at byte 21.
  const Case cases[] = {
      {"", FileCause::EndOfFile, "at byte 0: it ends before the version text.", 0, ""},
      {Counted("0.3") + "\x01\x00"s, FileCause::EndOfFile,
       "at byte 4: the head count needs 4 bytes but only 2 remain.", 0, ""},
      {Counted("0.3") + Int32(3) + Counted("AB"), FileCause::EndOfFile,
       "at byte 11: it ends before a name.", 1, ""},
      {Counted("0.3") + Int32(1) + Counted("AB"), FileCause::EndOfFile,
       "at byte 11: it ends before the pair count.", 1, ""},
      {Counted("0.3") + Int32(1) + Counted("AB") + Int32(2) + Counted("AB") + Counted("CD") +
           "\xC8" + std::string(12, 'x'),
       FileCause::Damaged, "at byte 21: a name of 200 bytes is announced but only 12 remain.", 1,
       "(AB,CD)"},
      {Counted("0.3") + Int32(0) + Int32(1) + Counted("AB") + "\xFF\x10"s, FileCause::EndOfFile,
       "at byte 15: it ends inside the length of a name.", 0, ""},
      // A pair count lowered from 2 to 1: the second pair is left behind the end.
      {Counted("0.3") + Int32(1) + Counted("AB") + Int32(1) + Counted("AB") + Counted("CD") +
           Counted("AB") + Counted("EF"),
       FileCause::Damaged, "at byte 21: bytes follow the last pair.", 1, "(AB,CD)"},
      {Counted("0.3") + Int32(0) + Int32(0) + "\x00"s, FileCause::Damaged,
       "at byte 12: bytes follow the pair count.", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    WriteBytes(path_, c.bytes);
    // Declared outside the try block so that what was loaded before the exception can still be
    // examined after it.
    EqualBlood reg;
    try {
      LoadEqualBloodFile(reg, path_);
      FAIL() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Reason(), "the register file is damaged "s + c.detail);
      EXPECT_EQ(std::string(e.what()), path_ + ": " + e.Reason());
      EXPECT_EQ(e.Cause(), c.cause);
      EXPECT_EQ(e.Path(), path_);
    }
    EXPECT_EQ(reg.HeadNames().size(), c.heads);
    EXPECT_EQ(Pairs(reg), c.pairs);
  }
}

TEST_F(RegisterFolder, MissingFileLoadsNothingAndStoreCreatesIt) {
  EqualBlood reg;
  EXPECT_FALSE(LoadEqualBloodFile(reg, path_));
  fs::create_directory(path_);
  EXPECT_FALSE(LoadEqualBloodFile(reg, path_));  // a folder in the register's place
  fs::remove(path_);
  EXPECT_TRUE(reg.HeadNames().empty());

  reg.AddEqualPair("AB", "CD");
  StoreEqualBloodFile(reg, path_);
  EXPECT_EQ(ReadBytes(path_), kOneGroup);
  EXPECT_TRUE(Leftovers().empty());
  EqualBlood again;
  EXPECT_TRUE(LoadEqualBloodFile(again, path_));
  EXPECT_EQ(Pairs(again), "(AB,CD)");
}

// A register that is there but cannot be opened is a failure, not an empty register, so that
// the run does not replace it unseen.
TEST_F(RegisterFolder, FileThatCannotBeOpenedRaisesFileError) {
  if (!LinksCanLoop()) GTEST_SKIP() << "no link to itself here";
  // The target is a bare file name, which is resolved from the link's own folder and so leads back
  // to the link. Opening it fails with ELOOP, which is neither of the two errors that the loader
  // takes for a missing register.
  fs::create_symlink(fs::path(path_).filename(), path_);  // a link to itself
  EqualBlood reg;
  try {
    LoadEqualBloodFile(reg, path_);
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Path(), path_);
    EXPECT_EQ(e.OsError(), ELOOP);
    EXPECT_EQ(e.Reason(), "Too many levels of symbolic links");
    EXPECT_EQ(std::string(e.what()), path_ + ": " + e.Reason());
  }
  EXPECT_TRUE(reg.HeadNames().empty());
}

TEST_F(RegisterFolder, StoreReplacesTheOldFileAndKeepsItsMode) {
  // Far longer than the 12 bytes of the empty register, so any remainder of the old content would
  // show in the comparison.
  WriteBytes(path_, std::string(5000, 'o'));
  ::chmod(path_.c_str(), 0640);
  EqualBlood reg;
  StoreEqualBloodFile(reg, path_);
  EXPECT_EQ(ReadBytes(path_), kEmptyRegister);
  EXPECT_TRUE(Leftovers().empty());
  if (!FilesHavePermissionBits()) return;
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(RegisterFolder, StoreIntoAPathThatCannotHoldAFileRaisesFileError) {
  WriteBytes(folder_ + "plain", "a file, not a folder");
  struct Case {
    std::string path;
    FileCause cause;
    std::string reason;
  };
  // The first path lacks its folder, the second uses a plain file as one; both are reported under
  // the same cause and differ only in the reason.
  const Case cases[] = {
      {folder_ + "no_such_folder/EqualData.dat", FileCause::FileNotFound,
       "No such file or directory"},
      {folder_ + "plain/EqualData.dat", FileCause::FileNotFound, FileAsFolderReason()},
  };
  EqualBlood reg;
  reg.AddEqualPair("AB", "CD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      StoreEqualBloodFile(reg, c.path);
      FAIL() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + ": " + c.reason);
      EXPECT_EQ(e.Cause(), c.cause);
      EXPECT_EQ(e.Path(), c.path);
    }
  }
  EXPECT_EQ(ReadBytes(folder_ + "plain"), "a file, not a folder");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{"plain"});
}

TEST_F(RegisterFolder, StoreFailingInTheRenameRemovesTheNewFile) {
  // A file cannot be renamed over a folder, so the store gets as far as its last step and fails
  // there.
  fs::create_directories(path_ + "/inside");  // a folder that is not empty holds the name
  EqualBlood reg;
  reg.AddEqualPair("AB", "CD");
  EXPECT_THROW(StoreEqualBloodFile(reg, path_), FileError);
  EXPECT_TRUE(fs::is_directory(path_ + "/inside"));
  // Leftovers passes over the name EqualData.dat, so the folder standing there does not count; an
  // empty list means that the temporary file is gone.
  EXPECT_TRUE(Leftovers().empty());
}

// A file size limit makes the writes fail as a full disk would, for root as for anyone.
TEST_F(RegisterFolder, StoreThatRunsOutOfSpaceLeavesTheOldFileAsItWas) {
  if (!FileSizeCanBeLimited()) GTEST_SKIP() << "no limit on the size of files here";
  // The extra bytes are something no store would write, so finding them afterwards proves that the
  // old file is still there.
  const std::string old = kOneGroup + "trailing bytes of the old file";
  WriteBytes(path_, old);
  EqualBlood reg;
  // The shared second name draws each loop's names into one group: two heads and 4000 pairs in
  // all. At 14 bytes or more a pair, the file passes 56,000 bytes, well above the largest limit
  // below.
  for (int i = 0; i < 2000; ++i) reg.AddEqualPair("head " + std::to_string(i), "member");
  for (int i = 0; i < 2000; ++i) reg.AddEqualPair("horse " + std::to_string(i), "other");

  for (uint64_t limit : {0, 100, 4096, 10000}) {
    SCOPED_TRACE(limit);
    try {
      // The limit lives only inside the try block, so it is destroyed before the handler runs and
      // before the old file is read back.
      FileSizeLimit small(limit);
      StoreEqualBloodFile(reg, path_);
      FAIL() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), path_ + ": File too large");
      EXPECT_EQ(e.Cause(), FileCause::DiskFull);
      EXPECT_EQ(e.Path(), path_);
    }
    EXPECT_EQ(ReadBytes(path_), old);
    EXPECT_TRUE(Leftovers().empty());
  }
}
