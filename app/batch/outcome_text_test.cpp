/*
 * Checks the texts for a run's end against whole expected strings, in English and in Japanese.
 * Outcomes are built by hand, so no files are read and no run is started. The tests cover the ways
 * of ending other than a refusal, the grouping of failures into lines, and file names that look
 * like placeholders. A changed wording, order or line break in the texts must be changed here as
 * well.
 */
#include "app/batch/outcome_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace {

const Messages kEnglish(Language::English);
const Messages kJapanese(Language::Japanese);

// The horses come before the reports here, while the text prints them the other way round:
// Outcome(RunOutcome::Failed, 3, 1) reads "1 of 3 horses".
RunOutcome Outcome(int value, int horses, int reports, std::vector<FileFailure> failures = {},
                   std::string keptAs = {}) {
  RunOutcome outcome;
  outcome.Value = value;
  outcome.Horses = horses;
  outcome.Reports = reports;
  outcome.Failures = std::move(failures);
  outcome.DamagedRegisterKeptAs = std::move(keptAs);
  return outcome;
}

TEST(OutcomeText, SaysHowTheRunEndedInEitherLanguage) {
  struct Case {
    const char* what;
    RunOutcome outcome;
    const char* english;
    const char* japanese;
  };
  const FileFailure gone{RunStep::ReadPed, "in/B.PED", "No such file or directory",
                         FailureKind::FileNotFound};
  // Other has no words of the program's own, so this failure tests the path where the system's
  // text itself is translated.
  const FileFailure strange{RunStep::WriteReport, "out/C.html", "Input/output error",
                            FailureKind::Other};
  // The text and the kind differ in detail on purpose: English must show the offset, Japanese only
  // that the file ends too early.
  const FileFailure damaged{RunStep::LoadRegister, "EqualData.dat",
                            "the file ends inside a pair at offset 10", FailureKind::EndOfFile};
  const Case cases[] = {
      {"all completed", Outcome(RunOutcome::Completed, 3, 3), "Completed.", "正常に終了しました。"},
      {"cancelled", Outcome(RunOutcome::Cancelled, 3, 1), "Cancelled by the user.",
       "ユーザーによって中断されました。"},
      // The C library's English reason (EIO) is given in Japanese too.
      {"some failed", Outcome(RunOutcome::Failed, 3, 1, {gone, strange}),
       "1 of 3 horses got their report.\n"
       "These files failed:\n"
       "in/B.PED: cannot read the PED file: No such file or directory\n"
       "out/C.html: cannot write the report: Input/output error",
       "3頭中1頭のレポートを出力しました。\n"
       "次のファイルでエラーが発生しました。\n"
       "in/B.PED: PEDファイルを読み込めません（ファイルまたはフォルダーがありません）\n"
       // No words of the program's own fit: the system's text.
       "out/C.html: レポートを書き込めません（入出力エラーです）"},
      {"damaged register kept",
       Outcome(RunOutcome::Failed, 2, 2, {damaged}, "EqualData.dat.damaged"),
       "2 of 2 horses got their report.\n"
       "These files failed:\n"
       "EqualData.dat: cannot read the register: the file ends inside a pair at offset 10\n"
       "The damaged register was kept as EqualData.dat.damaged.",
       "2頭中2頭のレポートを出力しました。\n"
       "次のファイルでエラーが発生しました。\n"
       "EqualData.dat: 同血馬ファイルを読み込めません（ファイルが途中で終わっています）\n"
       "壊れていた同血馬ファイルを EqualData.dat.damaged として残しました。"},
  };
  for (const Case& c : cases) {
    // Each outcome is rendered in both languages, and c.what names the failing case in the test's
    // output.
    EXPECT_EQ(OutcomeText(c.outcome, kEnglish), c.english) << c.what;
    EXPECT_EQ(OutcomeText(c.outcome, kJapanese), c.japanese) << c.what;
  }
}

TEST(OutcomeText, FailuresOfOneStepAndCauseInOneFolderShareALine) {
  std::vector<FileFailure> failures;
  // The files of "in/" are not neighbours in this list, so they share a line only if grouping
  // looks past the failures in between. The last two have no folder and must form a group of their
  // own.
  for (const char* file : {"in/a.PED", "in/b.PED", "other/c.PED", "in/d.PED", "e.PED", "f.PED"}) {
    failures.push_back({RunStep::RefusePed, file, {}, FailureKind::EmptyFile});
  }
  // Same folder as the first group but another step, so it needs its own line.
  failures.push_back(
      {RunStep::ReadPed, "in/g.PED", "Permission denied", FailureKind::AccessDenied});
  // Same step and folder as the first group, but another cause. The eight failures thus make five
  // lines, ordered by the first failure of each.
  failures.push_back({RunStep::RefusePed, "in/h.PED", {}, FailureKind::NulBytes});
  const std::string here = std::string(".") + kFolderSeparator;  // as the system writes it
  EXPECT_EQ(OutcomeText(Outcome(RunOutcome::Failed, 9, 1, failures), kEnglish),
            "1 of 9 horses got their report.\n"
            "These files failed:\n"
            "in/ (3 files: a.PED, b.PED, d.PED): not a PED file: the file is empty\n"
            "other/c.PED: not a PED file: the file is empty\n" +
                here + " (2 files: e.PED, f.PED): not a PED file: the file is empty\n" +
                "in/g.PED: cannot read the PED file: Permission denied\n"
                "in/h.PED: not a PED file: it holds NUL bytes, so it is no text");
}

// A value that holds a placeholder of its own stays as it is.
TEST(OutcomeText, FileNamesAreNotFilledInAgain) {
  // The name goes through FillIn as a value. If the result were searched for places again, the
  // "%1" and "%2" in it would be replaced and the path would no longer name the file.
  FileFailure odd{RunStep::ReadPed, "in/%1%2.PED", "No such file or directory",
                  FailureKind::FileNotFound};
  EXPECT_EQ(FailureLine(odd, kEnglish),
            "in/%1%2.PED: cannot read the PED file: No such file or directory");
}

}  // namespace
