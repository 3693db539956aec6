// The rows of a run of matings kept in their file: each mating comes back as it was added,
// whichever order the index reads them in, and a file that failed is the failure of the page.
#include "app/batch/index/mating_rows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_error.h"
#include "platform/file_system.h"
#include "tests/support/test_files.h"

using ::testing::ElementsAre;

namespace {

CompactIndexRow::Text AddText(CompactIndexRow& row, std::string_view text) {
  CompactIndexRow::Text added{static_cast<uint32_t>(row.Texts.size()),
                              static_cast<uint32_t>(text.size())};
  row.Texts += text;
  return added;
}

// Every field set and no two alike: a cross named by its head, one by two members of the
// register, texts of Shift-JIS and UTF-8 bytes, one of them empty.
CompactIndexRow FullRow() {
  CompactIndexRow row;
  row.HorseName = AddText(row, "\x83\x41\x83\x43xMare");
  CompactIndexRow::Cross& byHead = row.Crosses.emplace_back();
  byHead.Head = AddText(row, "Head");
  byHead.FirstName = 0;
  byHead.NameCount = 1;
  row.Names.push_back(byHead.Head);
  byHead.Notation = AddText(row, "3×4 (18.750 %)");
  byHead.Blood = 96;
  byHead.Caution = kCautionClose | kCautionHomonym;
  CompactIndexRow::Cross& byMembers = row.Crosses.emplace_back();
  byMembers.Head = AddText(row, "Group");
  byMembers.FirstName = 1;
  byMembers.NameCount = 2;
  row.Names.push_back(AddText(row, "Member1"));
  row.Names.push_back(AddText(row, "Member2"));
  byMembers.Notation = AddText(row, "5×5 (6.250 %)");
  byMembers.Blood = 32;
  row.Weak = 3;
  row.Defect = 7;
  row.WeakAndDefect = AddText(row, "3・7");
  row.InfluenceBalance = AddText(row, "5-0-3-1");
  row.Inbreeding = 0.0313;
  row.InbreedingText = AddText(row, "3.13");
  row.CompletenessText = AddText(row, "61.4");
  row.Unknown = 2;
  row.Strongest = 1;
  row.Caution = kCautionClose;
  row.Noted = AddText(row, "");
  return row;
}

// Every field of a row as text, its texts through its places.
std::string Shown(const CompactIndexRow* row) {
  if (row == nullptr) return "(no row)";
  std::string out = "[" + std::string(row->Of(row->HorseName)) + "]";
  for (const CompactIndexRow::Cross& cross : row->Crosses) {
    out += " {" + std::string(row->Of(cross.Head)) + ":";
    for (uint32_t i = 0; i < cross.NameCount; ++i) {
      out += " " + std::string(row->Of(row->Names[cross.FirstName + i]));
    }
    out += " " + std::string(row->Of(cross.Notation)) + " " + std::to_string(cross.Blood) + " " +
           std::to_string(cross.Caution) + "}";
  }
  for (CompactIndexRow::Text text : {row->WeakAndDefect, row->InfluenceBalance, row->InbreedingText,
                                     row->CompletenessText, row->Noted}) {
    out += " [" + std::string(row->Of(text)) + "]";
  }
  for (double number : {double(row->Weak), double(row->Defect), row->Inbreeding,
                        double(row->Unknown), double(row->Strongest), double(row->Caution)}) {
    out += " " + std::to_string(number);
  }
  return out + " names " + std::to_string(row->Names.size());
}

std::string Shown(const IndexHorse& horse) {
  return std::string(horse.PedFile) + " | " + std::string(horse.ReportFile) + " | " +
         std::string(horse.Failure) + " | " + std::string(horse.OtherParent) + " | " +
         Shown(horse.Row);
}

TEST(KeptMatingRows, GiveBackEveryMatingAsItWasAddedInAnyOrder) {
  const CompactIndexRow full = FullRow();
  const CompactIndexRow none;
  std::string record;
  EncodeMatingRow(full, record);
  const std::string fullRecord = record;
  EncodeMatingRow(CompactIndexRow(), record);
  const std::string emptyRecord = record;
  const MatingRank ranked{false, true, 8, 2, 2, 0.0313};
  const MatingRank failed{.Failed = true};
  struct Mating {
    bool path;
    RunIndexRow row;
    const std::string* record;  // null for none
    const CompactIndexRow* expected;
    MatingRank rank;
  } matings[] = {
      {true, {"Missing.PED", {}, "ファイルがありません", {}}, nullptr, nullptr, failed},
      {false, {"S1.PED", "S1xMare.html", {}, "S1"}, &fullRecord, &full, ranked},
      {false, {"Bad.PED", {}, "PEDファイルではありません", "Bad"}, nullptr, &none, failed},
      // Its report failed after its row was made.
      {false, {"S2.PED", {}, "レポートを書き込めません", "S2"}, &fullRecord, &full, failed},
      {false, {"S3.PED", "S3xMare.html", {}, {}}, &emptyRecord, &none, ranked},
  };
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "without a name" : "named");
    TempFolder folder("kept_mating_rows_");
    SetFileSystemFeatures({.UnnamedFiles = unnamed});
    KeptMatingRows kept(folder.Path().string() + "/");
    SetFileSystemFeatures({});
    for (const Mating& m : matings) {
      if (m.path) {
        kept.AddPath(m.row.PedFile, m.row.Failure);
      } else {
        kept.Add(m.row, m.record != nullptr ? std::string_view(*m.record) : "", m.rank);
      }
    }
    ASSERT_EQ(kept.Ranks().size(), std::size(matings));
    for (size_t i : {3, 0, 4, 1, 2, 1}) {
      const Mating& m = matings[i];
      const IndexHorse expected{m.expected, m.row.PedFile, m.row.ReportFile, m.row.Failure,
                                m.row.OtherParent};
      EXPECT_EQ(Shown(kept.Read(i, "page.html")), Shown(expected)) << i;
      EXPECT_EQ(kept.Ranks()[i].Failed, m.rank.Failed) << i;
      EXPECT_EQ(kept.Ranks()[i].Marked, m.rank.Marked) << i;
    }
    EXPECT_NO_THROW(kept.Check("page.html"));
  }
}

// The failure of the file is raised with the path the index gives, whether the rows are
// checked or read.
TEST(KeptMatingRows, AFileThatCannotBeMadeFailsWithTheGivenPath) {
  TempFolder folder("kept_mating_rows_");
  KeptMatingRows kept((folder.Path() / "missing" / "").string());
  kept.AddPath("Missing.PED", "ファイルがありません");
  for (int read = 0; read < 2; ++read) {
    try {
      if (read == 1) {
        kept.Read(0, "out/Mare-matings.html");
      } else {
        kept.Check("out/Mare-matings.html");
      }
      ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Path(), "out/Mare-matings.html");
      EXPECT_EQ(e.Cause(), FileCause::FileNotFound);
    }
  }
  EXPECT_THAT(kept.Ranks().size(), 1u);
}

}  // namespace
