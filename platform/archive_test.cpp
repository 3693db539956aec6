/*
 * Checks the archive's byte format, its error messages and its buffering. Most tests work in
 * memory: Stored collects what a callback writes, and Loading reads bytes back under a fixed path
 * and file kind. The later tests use real files, because refilling, the size check against the
 * file and failed writes do not occur in memory. Expected bytes are spelled out by hand where the
 * format itself is tested, so that a mistake shared by writer and reader would still show.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/file_error.h"
#include "tests/support/test_files.h"

using namespace std::string_literals;

namespace {

std::string Stored(const std::function<void(Archive&)>& write) {
  Archive ar = Archive::StoringToMemory();
  write(ar);
  // No Close is needed, since a memory archive's buffer is already the complete output.
  return ar.StoredBytes();
}

Archive Loading(std::string bytes) {
  return Archive::LoadingFrom(std::move(bytes), "reg.dat", "the register file");
}

}  // namespace

TEST(Archive, CountedStringPrefixFormsAreWrittenAndReadBack) {
  struct Case {
    size_t length;
    std::string prefix;
  };
  // The lengths sit on both sides of each change of form: 254 and 255, 65533 and 65534. The s
  // suffix keeps the zero bytes, at which a plain literal would be cut off.
  const Case cases[] = {
      {0, "\x00"s},
      {1, "\x01"s},
      {254, "\xFE"s},
      {255, "\xFF\xFF\x00"s},
      {65533, "\xFF\xFD\xFF"s},
      {65534, "\xFF\xFF\xFF\xFE\xFF\x00\x00"s},
      {70000, "\xFF\xFF\xFF\x70\x11\x01\x00"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'n');
    std::string bytes = Stored([&](Archive& ar) { ar.WriteCountedString(text); });
    EXPECT_EQ(bytes, c.prefix + text);
    Archive in = Loading(bytes);
    EXPECT_EQ(in.ReadCountedString("a name"), text);
    // The offset shows that the prefix and text were taken exactly, with nothing left over.
    EXPECT_EQ(in.Offset(), bytes.size());
  }
}

TEST(Archive, Int32IsLittleEndianTwosComplement) {
  std::string bytes = Stored([](Archive& ar) {
    ar.WriteInt32(1);
    ar.WriteInt32(-2);
    ar.WriteInt32(0x12345678);
  });
  // The four bytes of 0x12345678 all differ, so any wrong order would show; -2 is FE FF FF FF.
  EXPECT_EQ(bytes, "\x01\x00\x00\x00\xFE\xFF\xFF\xFF\x78\x56\x34\x12"s);
  Archive in = Loading(bytes);
  EXPECT_EQ(in.ReadInt32("a count"), 1);
  EXPECT_EQ(in.ReadInt32("a count"), -2);
  EXPECT_EQ(in.ReadInt32("a count"), 0x12345678);
}

TEST(Archive, Utf16StringsAreReadAsShiftJis) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // 300 units are too many for a one-byte length, so the second prefix has to be FF 2C 01, as 300
  // is 0x012C.
  std::string longUnits;
  for (int i = 0; i < 300; ++i) longUnits += "\xA2\x30"s;  // U+30A2
  std::string longSjis;
  for (int i = 0; i < 300; ++i) longSjis += "\x83\x41";
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x02A"
  // would be one escape, not two characters.
  const Case cases[] = {
      {"\xFF\xFE\xFF\x00"s, ""},
      {"\xFF\xFE\xFF\x02"
       "A\x00"
       "\xA2\x30"s,
       "A\x83\x41"},
      // The second prefix may take the longer forms too.
      {"\xFF\xFE\xFF\xFF\x2C\x01"s + longUnits, longSjis},
      {"\xFF\xFE\xFF\xFF\xFF\xFF\x01\x00\x00\x00"
       "B\x00"s,
       "B"},
      // A lone surrogate has no Shift-JIS code.
      {"\xFF\xFE\xFF\x01\x00\xD8"s, "?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The extra bytes show that reading stops at the end of the string.
    Archive in = Loading(c.bytes + "tail");
    EXPECT_EQ(in.ReadCountedString("a name"), c.text);
    // Offsets count input bytes, not converted ones: the second case takes 4 prefix bytes and 4
    // text bytes but yields 3 bytes of text.
    EXPECT_EQ(in.Offset(), c.bytes.size());
  }
}

TEST(Archive, DamageIsReportedWithOffsetAndCause) {
  struct Case {
    std::string bytes;
    bool readsString;  // else an integer
    FileCause cause;
    std::string message;
  };
  // Each case follows the string "x", which takes bytes 0 and 1. The message must give byte 2,
  // where the field starts, even when the reader got further before it failed.
  const std::string prefix = "reg.dat: the register file is damaged at byte 2: ";
  // The last case announces 4294967295 units. Their 8589934590 bytes appear in full only if the
  // doubling is done in 64 bits.
  const Case cases[] = {
      {"", false, FileCause::EndOfFile, "it ends before the field."},
      {"\x01\x02", false, FileCause::EndOfFile, "the field needs 4 bytes but only 2 remain."},
      {"\x01", false, FileCause::EndOfFile, "the field needs 4 bytes but only 1 remains."},
      {"", true, FileCause::EndOfFile, "it ends before the field."},
      {"\xFF\x01"s, true, FileCause::EndOfFile, "it ends inside the length of the field."},
      {"\xFF\xFF\xFF\x00"s, true, FileCause::EndOfFile, "it ends inside the length of the field."},
      {"\xFF\xFE\xFF"s, true, FileCause::EndOfFile, "it ends inside the length of the field."},
      {"\x05"
       "ab"s,
       true, FileCause::Damaged, "the field of 5 bytes is announced but only 2 remain."},
      {"\x05"s, true, FileCause::Damaged, "the field of 5 bytes is announced but none remain."},
      {"\xFF\xFE\xFF\x03"
       "a\x00"
       "b"s,
       true, FileCause::Damaged, "the field of 6 bytes is announced but only 3 remain."},
      // A length near 4 GiB is refused before anything is allocated.
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
       "abc"s,
       true, FileCause::Damaged, "the field of 4294967295 bytes is announced but only 3 remain."},
      {"\xFF\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
       "abc"s,
       true, FileCause::Damaged, "the field of 8589934590 bytes is announced but only 3 remain."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Archive in = Loading(
        "\x01"
        "x" +
        c.bytes);
    ASSERT_EQ(in.ReadCountedString("a name"), "x");
    try {
      if (c.readsString) {
        in.ReadCountedString("the field");
      } else {
        in.ReadInt32("the field");
      }
      FAIL() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), prefix + c.message);
      // An input that ends inside a count or prefix and one that ends inside the text have
      // different causes, so the message alone is not enough.
      EXPECT_EQ(e.Cause(), c.cause);
      EXPECT_EQ(e.Path(), "reg.dat");
    }
  }
}

TEST(Archive, FileIsReadAndWrittenThroughTheBufferWhole) {
  TempFolder folder("archive_");
  std::string path = folder.File("reg.dat");
  // Strings larger than the buffer and one crossing its edge.
  const std::string texts[] = {std::string(5000, 'a'), "b", std::string(4093, 'c'), "", "d"};
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  {
    Archive ar(Archive::Direction::Store, out, path, "the register file");
    // The first text takes 5003 bytes with its prefix, so 4096 are written and 907 stay. After "b"
    // and the next prefix the buffer holds 912, and the third text fills the last 3184 bytes
    // before its other 909 follow.
    for (const std::string& t : texts) ar.WriteCountedString(t);
    ar.WriteInt32(-7);
    // The last 916 of the 9108 bytes are still in the archive's buffer here, and fclose knows
    // nothing of them.
    ar.Close();
  }
  std::fclose(out);
  // The memory archive takes the same calls without ever emptying its buffer, so a difference
  // points to the file buffering.
  std::string expected = Stored([&](Archive& ar) {
    for (const std::string& t : texts) ar.WriteCountedString(t);
    ar.WriteInt32(-7);
  });
  EXPECT_EQ(ReadBytes(path), expected);

  std::FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  Archive ar(Archive::Direction::Load, in, path, "the register file");
  for (const std::string& t : texts) EXPECT_EQ(ar.ReadCountedString("a name"), t);
  EXPECT_EQ(ar.ReadInt32("a count"), -7);
  // The input is used up, so one more read must throw and not return old buffer bytes.
  EXPECT_THROW(ar.ReadInt32("a count"), FileError);
  std::fclose(in);
}

TEST(Archive, LengthBeyondTheFileSizeIsDamage) {
  TempFolder folder("archive_");
  std::string path = folder.File("reg.dat");
  // The prefix FF 00 20 is 0x2000. The first buffer holds only 4091 of the z bytes, so the 5000 in
  // the message must come from the file's size.
  WriteBytes(path, "\x01x\xFF\x00\x20"s + std::string(5000, 'z'));  // announces 8192 bytes
  std::FILE* in = std::fopen(path.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  Archive ar(Archive::Direction::Load, in, path, "the register file");
  EXPECT_EQ(ar.ReadCountedString("a name"), "x");
  try {
    ar.ReadCountedString("a name");
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              path +
                  ": the register file is damaged at byte 2: a name of 8192 bytes is "
                  "announced but only 5000 remain.");
  }
  std::fclose(in);
}

TEST(Archive, FailedWriteRaisesDiskFull) {
  // Writes to this Linux device fail as if the disk were full; systems without it skip the test.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::FILE* out = std::fopen("/dev/full", "wb");
  ASSERT_NE(out, nullptr);
  try {
    Archive ar(Archive::Direction::Store, out, "/dev/full", "the register file");
    // More than two buffers of text, so writing starts before Close. The error may come from this
    // call or from Close, and the handler accepts both.
    ar.WriteCountedString(std::string(10000, 'x'));
    ar.Close();
    FAIL() << "no FileError";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Cause(), FileCause::DiskFull);
    EXPECT_EQ(std::string(e.what()), "/dev/full: No space left on device");
  }
  std::fclose(out);
}
