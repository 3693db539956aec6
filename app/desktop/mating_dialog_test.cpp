/*
 * Drives the mating window from the main window's button, with a scripted function answering the
 * modal windows in place of a user. The calls nest: the click on planMatings brings up the mating
 * window, the script acts in it, and its clicks bring further windows to the same function. What
 * the script sees is stored in locals of the test and checked once the outer click has returned.
 * The last test needs no main window and builds the picker directly.
 */
#include "app/desktop/mating_dialog.h"

#include <gmock/gmock.h>

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <utility>

#include "app/desktop/desktop_test_support.h"
#include "app/desktop/ped_file_picker.h"
#include "app/desktop/progress_dialog.h"

namespace {

const std::string kMatingData = CORVANE_SOURCE_DIR "/analysis/testdata/mating/";

// Answers the windows a user meets while planning matings: in the mating window, `plan`
// acts; the picker of the fixed parent takes `fixedParent`; the progress window runs.
std::function<int(QDialog&)> PlanWith(std::function<void(CMatingDialog&)> plan,
                                      std::string fixedParent) {
  // Tells the windows apart by type, since one function answers them all. Both arguments are moved
  // into the function because it outlives this call.
  return [plan = std::move(plan), fixedParent = std::move(fixedParent)](QDialog& dialog) {
    if (auto* planner = qobject_cast<CMatingDialog*>(&dialog)) {
      plan(*planner);
      // The plan has done its work by now, so the mating window counts as closed.
      return int{QDialog::Rejected};
    }
    // The progress window is really executed, so the batch runs and writes the files that the
    // tests look for.
    if (auto* progress = qobject_cast<CProgressDialog*>(&dialog)) return progress->exec();
    if (auto* picker = qobject_cast<CPedFilePicker*>(&dialog)) {
      // Splits after the last slash: "mares/x.PED" gives the folder "mares/" and the entry
      // "x.PED". The slash stays with the folder because PickedPath joins the two without adding
      // one. With no slash, npos + 1 wraps to 0, so the folder is empty and the whole text is the
      // entry.
      size_t slash = fixedParent.rfind('/');
      picker->SetFolder(fixedParent.substr(0, slash + 1));
      picker->SelectEntry(fixedParent.substr(slash + 1));
      return int{QDialog::Accepted};
    }
    // Message boxes end up here, so they are dismissed at once.
    return int{QDialog::Rejected};
  };
}

// The click calls its handler directly, so whatever the handler opens has been answered when this
// returns.
void Click(QWidget& window, const char* id) { Control<QPushButton>(window, id)->click(); }

}  // namespace

TEST_F(DesktopTest, MatingWindowRunsTheFixedMareWithEachChosenStallion) {
  // Written before the main window opens, so that its folders, and through them the mating
  // window's Source, are the test's own.
  WriteProfile("[Directory]\nSource=" + Path("peds/") + "\nDestination=" + Path("out/") + "\n");
  ModalRecorder recorder;
  QString otherBox;
  QStringList listed;
  recorder.answer = PlanWith(
      [&](CMatingDialog& planner) {
        EXPECT_EQ(planner.windowTitle(), "配合検討");
        EXPECT_TRUE(Control<QRadioButton>(planner, "fixedMare")->isChecked());
        Click(planner, "pickFixed");
        EXPECT_EQ(Control<QLabel>(planner, "fixedFile")->text().toStdString(),
                  kMatingData + "FoalDam.PED");
        // The second group box is the other side's, as BuildControls creates the fixed parent's
        // box first.
        otherBox = planner.findChildren<QGroupBox*>()[1]->title();
        for (int row = 0; row < planner.FileList()->count(); ++row) {
          listed << planner.FileList()->item(row)->text();
        }
        // Rows 0 and 2 are Alpha and gamma. Beta between them stays unselected, and the missing
        // Beta report below shows that only selected rows are run.
        planner.FileList()->item(0)->setSelected(true);
        planner.FileList()->item(2)->setSelected(true);
        Click(planner, "runMatings");
      },
      kMatingData + "FoalDam.PED");
  auto main = OpenMainWindow(recorder);
  Click(*main, "planMatings");

  EXPECT_EQ(otherBox, "種牡馬 PEDﾌｧｲﾙ");
  EXPECT_EQ(listed, QStringList({"Alpha.PED", "Beta.PED", "gamma.ped"}));
  // A report's name puts the stallion before the mare, here with the mare as the fixed parent.
  for (const char* report : {"out/AlphaxFoalDam.html", "out/gammaxFoalDam.html"}) {
    EXPECT_TRUE(Exists(Path(report))) << report;
  }
  EXPECT_FALSE(Exists(Path("out/BetaxFoalDam.html")));
  EXPECT_THAT(ReadFile(Path("out/FoalDam-matings.html")),
              testing::HasSubstr("<h1>Mama  (7 f) の配合一覧"));
  // A single box means that the run ended without any warning before it.
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].text.toStdString(),
            "正常に終了しました。\n一覧ページ: " + Path("out/FoalDam-matings.html") +
                "\nレポート2件の出力先: " + Path("out/"));
}

TEST_F(DesktopTest, MatingWindowAsksForTheFixedParentAndTheOtherSide) {
  ModalRecorder recorder;
  QString otherBox;
  recorder.answer = PlanWith(
      [&](CMatingDialog& planner) {
        // Switching the role retitles the other box at once, so the title can be read on the next
        // line.
        Control<QRadioButton>(planner, "fixedStallion")->setChecked(true);
        otherBox = planner.findChildren<QGroupBox*>()[1]->title();
        Click(planner, "runMatings");  // no stallion yet
        // With the parent set, the next run gets past the first check and reaches the one for
        // selected files.
        Click(planner, "pickFixed");
        Click(planner, "runMatings");  // no mare selected
      },
      kMatingData + "FoalSire.PED");
  auto main = OpenMainWindow(recorder);
  Click(*main, "planMatings");

  EXPECT_EQ(otherBox, "繁殖牝馬 PEDﾌｧｲﾙ");
  std::vector<SeenWindow> boxes = recorder.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The first warning speaks of a stallion because the role was switched before the run was tried.
  EXPECT_EQ(boxes[0].text, "固定する種牡馬のPEDファイルを指定してください。");
  EXPECT_EQ(boxes[1].text, "出力するデータを１件以上指定してください。");
  EXPECT_EQ(boxes[1].caption, "エラーメッセージ");
  EXPECT_EQ(boxes[1].icon, QMessageBox::Warning);
}

// Files that a Japanese system named in Shift-JIS, the mare's (母.PED) and a stallion's
// (アイ.PED), are listed and picked by their decoded names and run by their bytes.
TEST_F(DesktopTest, MatingWindowListsAndRunsShiftJisFileNames) {
  const std::string stallion = "\x83\x41\x83\x43";  // アイ
  const std::string mare = "\x95\xea";              // 母
  // A copy of a working pedigree, so that only the file name differs from the ordinary case.
  std::filesystem::copy_file(Path("peds/Alpha.PED"), Path("peds/" + stallion + ".PED"));
  std::filesystem::create_directories(Path("mares"));
  std::filesystem::copy_file(kMatingData + "FoalDam.PED", Path("mares/" + mare + ".PED"));
  WriteProfile("[Directory]\nSource=" + Path("peds/") + "\nDestination=" + Path("out/") + "\n");
  ModalRecorder recorder;
  QStringList listed;
  QString fixedShown;
  recorder.answer = PlanWith(
      [&](CMatingDialog& planner) {
        Click(planner, "pickFixed");
        fixedShown = Control<QLabel>(planner, "fixedFile")->text();
        for (int row = 0; row < planner.FileList()->count(); ++row) {
          listed << planner.FileList()->item(row)->text();
        }
        // Row 3 is the Shift-JIS name, listed after the three ordinary ones.
        planner.FileList()->item(3)->setSelected(true);
        Click(planner, "runMatings");
      },
      Path("mares/" + mare + ".PED"));
  auto main = OpenMainWindow(recorder);
  Click(*main, "planMatings");

  EXPECT_EQ(fixedShown.toStdString(), Path("mares/母.PED"));
  EXPECT_EQ(listed, QStringList({"Alpha.PED", "Beta.PED", "gamma.ped", "アイ.PED"}));
  // The output names are built from the raw bytes, while the message below is expected to show the
  // same mare's name decoded.
  const std::string report = Path("out/" + stallion + "x" + mare + ".html");
  const std::string index = Path("out/" + mare + "-matings.html");
  EXPECT_TRUE(std::filesystem::exists(report));
  EXPECT_TRUE(std::filesystem::exists(index));
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].text.toStdString(),
            "正常に終了しました。\n一覧ページ: " + Path("out/母-matings.html") +
                "\nレポート1件の出力先: " + Path("out/"));
}

// The fixed parent's picker lists a folder as the windows do: a Shift-JIS name decoded, and
// picked by its bytes.
TEST_F(DesktopTest, PedFilePickerShowsShiftJisNamesAndPicksTheirBytes) {
  // The dot is not a hex digit, so it ends the escape and .PED can follow in the same literal.
  const std::string mare = "\x95\xea.PED";  // 母.PED
  std::filesystem::copy_file(Path("peds/Alpha.PED"), Path("peds/" + mare));
  CPedFilePicker picker(nullptr, "固定する繁殖牝馬のPEDファイル", Path("peds/"),
                        [](QDialog&) { return int{QDialog::Rejected}; });
  QStringList listed;
  for (int row = 0; row < picker.FileList()->count(); ++row) {
    listed << picker.FileList()->item(row)->text();
  }
  EXPECT_EQ(listed, QStringList({"Alpha.PED", "Beta.PED", "gamma.ped", "母.PED"}));
  // Nothing is selected in a new picker, so there is no path until SelectEntry is called.
  EXPECT_EQ(picker.PickedPath(), "");
  picker.SelectEntry(mare);
  EXPECT_EQ(picker.PickedPath(), Path("peds/" + mare));
}
