/*
 * Drives the main window as a user would, through its controls, slots and keys, and checks what it
 * shows, keeps and stores. A typical test writes a profile and files first, since the window takes
 * its settings from them when it opens, then opens the window with a ModalRecorder. The recorder's
 * answer function stands in for the user in front of the modal windows, and its lists tell
 * afterwards which windows came up and with what text. Results are read from the window's fields
 * and labels, from the profile on disk and from a second window opened on the same profile.
 */
#include "app/desktop/main_dialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "app/desktop/about_dialog.h"
#include "app/desktop/desktop_test_support.h"
#include "app/desktop/dir_dialog.h"
#include "app/desktop/elided_label.h"
#include "app/desktop/progress_dialog.h"
#include "corvane_version.h"
#include "tests/support/test_files.h"

namespace {

// Gives the decoded names as displayed; the bytes by which a file is run come from EntryText
// instead.
QStringList ListTexts(const CMainDialog& dialog) {
  QStringList texts;
  for (int row = 0; row < dialog.FileList()->count(); ++row) {
    texts << dialog.FileList()->item(row)->text();
  }
  return texts;
}

// Radio buttons and check boxes both come back as QAbstractButton, and plain push buttons drop out
// because they are not checkable. Sorting frees the result from the order in which the controls
// were built, so expected lists must be written in ascending id order.
QStringList CheckedIds(QWidget& window) {
  QStringList ids;
  for (auto* button : window.findChildren<QAbstractButton*>()) {
    if (button->isChecked()) ids << button->objectName();
  }
  ids.sort();
  return ids;
}

// Confirms a picker in `folder` with `name` in its name box, as a user who moved there would.
std::function<int(QDialog&)> ConfirmIn(const std::string& folder, const QString& name) {
  // The captures are copies: the returned function runs long after the arguments, often
  // temporaries, are gone.
  return [folder, name](QDialog& dialog) {
    auto* picker = qobject_cast<QFileDialog*>(&dialog);
    // Windows that are not file pickers are rejected. The int{} is needed because a lambda's
    // returns must agree on one type, and result() gives an int, not the enum.
    if (picker == nullptr) return int{QDialog::Rejected};
    // The folder comes before the name, because the name is bare and belongs to whichever folder
    // the picker shows.
    picker->setDirectory(QString::fromStdString(folder));
    picker->selectFile(name);
    // The picker's own accept, as its Open or Save button calls it.
    QMetaObject::invokeMethod(picker, "accept", Qt::DirectConnection);
    // The direct connection ran accept to its end before this line, so the result is already
    // settled. Calling by name also reaches accept although QFileDialog declares it protected.
    return picker->result();
  };
}

// Leaves an empty file, cutting an existing one to nothing. The assertion returns from this helper
// only: after a failure the calling test is marked failed but goes on.
void Touch(const std::string& path) {
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

}  // namespace

// The root folder is the edge case: it already ends with its slash and must not become "//".
TEST(StartFolder, GetsATrailingSlashUnlessItHasOne) {
  EXPECT_EQ(WithTrailingSlash("/work"), "/work/");
  EXPECT_EQ(WithTrailingSlash("/"), "/");
  EXPECT_EQ(WithTrailingSlash("/work/"), "/work/");
}

// File names in the list: UTF-8 or Shift-JIS, control characters shown as symbols.
TEST(DisplayName, ShowsControlCharactersAsSymbols) {
  // A control code is shown as the symbol at U+2400 plus its value: Esc, 0x1B, becomes U+241B,
  // which is E2 90 9B in UTF-8.
  EXPECT_EQ(DisplayName("\x1B[2J.PED").toStdString(), "\xE2\x90\x9B[2J.PED");
  // 0x83 cannot start a UTF-8 character, so the name is read as Shift-JIS: 83 7A, 81 5B and 83 58
  // are the three kana. The trailing 0x07 then becomes U+2407.
  EXPECT_EQ(DisplayName("\x83\x7A\x81\x5B\x83\x58\x07.PED").toStdString(),
            "ホース\xE2\x90\x87.PED");
  // This is not valid UTF-8 either. U+0080 is a control character without a symbol of its own, so
  // the replacement character U+FFFD, EF BF BD, is expected.
  EXPECT_EQ(DisplayName("A\x80.PED").toStdString(), "A\xEF\xBF\xBD.PED");  // 0x80: U+0080
}

TEST(FolderOfPath, KeepsEverythingUpToTheLastSlash) {
  // The last slash stays with the folder, so folder plus name gives the path again. That keeps "/"
  // for a file in the root, and the leading double slash of a share is left as it is.
  EXPECT_EQ(FolderOfPath("/home/me/ped/Dummy"), "/home/me/ped/");
  EXPECT_EQ(FolderOfPath("/Dummy"), "/");
  EXPECT_EQ(FolderOfPath("//server/share/X.PED"), "//server/share/");
  EXPECT_EQ(NameOfPath("/home/me/ped/X.PED"), "X.PED");
}

// The window shows the pictures rendered from the SVG icon that the desktop entry names, in
// every size of the icon theme; an icon left out of the program would leave it blank.
TEST_F(DesktopTest, TheWindowCarriesTheProgramIconInEverySize) {
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  QList<QSize> expected;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) expected << QSize(size, size);
  // Lists compare in order, so the sizes must come back ascending, exactly as written above.
  EXPECT_EQ(dialog->windowIcon().availableSizes(), expected);
  QImage picture = dialog->windowIcon().pixmap(QSize(48, 48)).toImage();
  // 48 is one of the icon's own sizes, so the pixel below is taken from an unscaled picture. The
  // size must hold first, or the coordinates would point elsewhere.
  ASSERT_EQ(picture.size(), QSize(48, 48));
  EXPECT_EQ(picture.pixelColor(24, 4), QColor(0x2e, 0x5e, 0x3a)) << "the icon's green ground";
}

TEST_F(DesktopTest, TheWindowHasTheControlsAndTextsOfItsTemplate) {
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  EXPECT_EQ(dialog->windowTitle(), "I理論用馬血統解析支援ツール");
  struct Case {
    const char* id;
    const char* text;
  } cases[] = {
      {"1007", "ディレクトリ"},
      {"1010", "ディレクトリ"},
      {"1023", "標準ＨＴＭＬ"},
      {"1020", "ＣＳＳを使用"},
      {"1025", "DHTMLを使用"},
      {"1017", "パターン１"},
      {"1018", "パターン２"},
      {"1019", "パターン３"},
      {"1015", "同血馬抽出処理を行わない"},
      {"1022", "馬名の改行を行わない"},
      {"1009", "I理論解析出力"},
      {"1016", "終了"},
      {"1030", "ファイル"},
      {"1032", "ファイル"},
      {"1034", "なし"},
  };
  for (const Case& c : cases) {
    auto* button = Control<QAbstractButton>(*dialog, c.id);
    // Skipping a control that was not found avoids a null pointer and lets the rest of the table
    // still be checked.
    if (button != nullptr) {
      EXPECT_EQ(button->text(), c.text) << c.id;
    }
  }
  QStringList frames;
  for (auto* box : dialog->findChildren<QGroupBox*>()) frames << box->title();
  // Both lists are sorted, as the order of findChildren follows the widget tree and says nothing
  // about the texts.
  frames.sort();
  QStringList expected = {"HTML出力形式",    "お馬の親子W　PEDﾌｧｲﾙ", "オプション",
                          "出力 HTMLﾌｧｲﾙ",   "出力パターン",         "同血馬ファイル",
                          "注目馬の覚え書き"};
  expected.sort();
  EXPECT_EQ(frames, expected);
  // The run button is the default, which Enter presses.
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    EXPECT_EQ(button->isDefault(), button->objectName() == "1009")
        << button->objectName().toStdString();
    // Qt switches autoDefault on for push buttons inside a dialog. A focused button would then
    // take over as default, and Enter would no longer start the run from there.
    EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
  }
  EXPECT_EQ(dialog->FileList()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(DesktopTest, FirstStartWithoutProfileShowsTheDefaultsAndTheCurrentFolder) {
  Touch(Path("start/Here.PED"));
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  // An empty text stands for the current folder. The list below still shows the file in start/, so
  // an empty source is searched and not skipped.
  EXPECT_EQ(Control<QLabel>(*dialog, "1011")->text(), "");
  // The output folder starts in the user's documents, not in the start folder.
  EXPECT_EQ(Control<QLabel>(*dialog, "1012")->text().toStdString(), Path("documents/Corvane/"));
  EXPECT_EQ(ListTexts(*dialog), QStringList{"Here.PED"});
  EXPECT_TRUE(dialog->SelectedRows().empty());
  EXPECT_EQ(CheckedIds(*dialog), (QStringList{"1017", "1023"}));
  EXPECT_FALSE(Exists(ProfilePath()));  // opening writes nothing
}

TEST_F(DesktopTest, StoredStyleSheetWinsAndAPatternOutOfRangeReadsBackAsZero) {
  // Two output formats are switched on at once, which radio buttons cannot show, and pattern 7
  // lies beyond the three pattern radios.
  WriteProfile("[Options]\r\nUseCSS=1\r\nUseDHTML=1\r\nOutPattern=7\r\n");
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  EXPECT_EQ(CheckedIds(*dialog), QStringList{"1020"});  // no pattern radio
  // With no pattern radio checked there is nothing to read a number from, so OutPattern falls back
  // to 0 and the stored 7 is lost on saving.
  dialog->ReadControlsBack();
  EXPECT_EQ(dialog->Options.UseCSS, 1);
  EXPECT_EQ(dialog->Options.UseDHTML, 0);
  EXPECT_EQ(dialog->Options.OutPattern, 0);

  dialog->OnCancel();
  // Saving edits the profile in place: known keys keep their position, the CRLF line ends stay,
  // and keys that were absent are appended in the order in which the options are written.
  EXPECT_EQ(ProfileText(),
            "[Options]\r\nUseCSS=1\r\nUseDHTML=0\r\nOutPattern=0\r\nNotEBCheck=0\r\nNOWRAP=0\r\n"
            "Classic=0\r\n");
}

TEST_F(DesktopTest, OptionsClosedWithExitAreStoredInOrderAndShownAtTheNextStart) {
  ModalRecorder recorder;
  {
    // The inner block destroys this window before the next one opens, so the second can know the
    // options only from the profile.
    auto dialog = OpenMainWindow(recorder);
    // Checking this radio clears 1023, the default format; the click on 1019 likewise clears 1017
    // in the separate pattern group.
    Control<QRadioButton>(*dialog, "1025")->click();
    Control<QRadioButton>(*dialog, "1019")->click();
    Control<QCheckBox>(*dialog, "1015")->click();
    Control<QCheckBox>(*dialog, "1022")->click();
    Control<QCheckBox>(*dialog, "1026")->click();
    Control<QPushButton>(*dialog, "1016")->click();
    // Exit ends the dialog as rejected although the options are saved, so the result code does not
    // tell whether anything was stored.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
  }
  // With no profile to begin with, the keys appear in the order of writing and with plain LF line
  // ends.
  EXPECT_EQ(ProfileText(),
            "[Options]\nNotEBCheck=1\nOutPattern=2\nUseCSS=0\nUseDHTML=1\nNOWRAP=1\nClassic=1\n");
  auto again = OpenMainWindow(recorder);
  EXPECT_EQ(CheckedIds(*again), (QStringList{"1015", "1019", "1022", "1025", "1026"}));
  EXPECT_EQ(again->Options.UseDHTML, 1);
  EXPECT_EQ(again->Options.OutPattern, 2);
  EXPECT_EQ(again->Options.Classic, 1);
}

// Enter starts the run and leaves the window open; every way of closing stores the options.
TEST_F(DesktopTest, EnterRunsAndEveryWayOfClosingStoresTheOptions) {
  struct Case {
    const char* how;
    const char* focus;  // object name of the widget that has the focus
    Qt::Key key;        // Qt::Key_unknown: the window's close command
    bool closes;
  } cases[] = {
      {"Enter in the file list", "1008", Qt::Key_Return, false},
      {"Enter on a check box", "1015", Qt::Key_Enter, false},
      {"Enter on the exit button presses it", "1016", Qt::Key_Return, true},
      {"Esc", "1008", Qt::Key_Escape, true},
      {"close box", "1008", Qt::Key_unknown, true},
  };
  // Written afresh for each case, so that a value stored by one way of closing cannot make the
  // next case pass.
  const std::string before = "[Options]\nNotEBCheck=0\nOutPattern=1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    WriteProfile(before);
    ModalRecorder recorder;
    // Only the picker is confirmed. The progress window is rejected, so for these cases a run
    // counts as started once that window has been recorded.
    recorder.answer = [&](QDialog& dialog) {
      if (qobject_cast<QFileDialog*>(&dialog) == nullptr) return int{QDialog::Rejected};
      return ConfirmIn(Path("peds"), "Alpha.PED")(dialog);
    };
    auto dialog = OpenMainWindow(recorder);
    dialog->show();
    // Picking Alpha.PED also selects its row; without a selection the run would be refused before
    // the progress window.
    dialog->OnSelectSource();
    // Changes the control alone. The profile still says 0, which lets the check below tell whether
    // the options were saved.
    Control<QCheckBox>(*dialog, "1015")->setChecked(true);
    QWidget* focus = Control<QWidget>(*dialog, c.focus);
    focus->setFocus();
    if (c.key == Qt::Key_unknown) {
      dialog->close();
    } else {
      QTest::keyClick(focus, c.key);
    }
    EXPECT_EQ(dialog->isVisible(), !c.closes);
    bool ran = std::any_of(recorder.Seen().begin(), recorder.Seen().end(),
                           [](const SeenWindow& w) { return w.kind == "CProgressDialog"; });
    EXPECT_EQ(ran, !c.closes);
    Profile profile(ProfilePath());
    EXPECT_EQ(profile.GetString("Directory", "Source"), Path("peds/"));
    // A run leaves the stored 0 alone and closing writes the 1, while the source folder above is
    // stored as soon as it is picked. The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(profile.GetInt("Options", "NotEBCheck", -1), c.closes ? 1 : 0);
    EXPECT_EQ(profile.GetInt("Options", "OutPattern", -1), 1);
  }
}

TEST_F(DesktopTest, SourcePickerConfirmedWithDummyTakesTheShownFolder) {
  // The stored folder differs from the one picked later, so the test can see both where the picker
  // starts and that the choice replaces it.
  WriteProfile("[Directory]\nSource=" + Path("out/") + "\n");
  ModalRecorder recorder;
  QStringList filters;
  QString initialFolder;
  QString initialName;
  bool opens = false;
  recorder.answer = [&](QDialog& dialog) {
    auto* picker = qobject_cast<QFileDialog*>(&dialog);
    filters = picker->nameFilters();
    initialFolder = picker->directory().absolutePath();
    // "fileNameEdit" is the object name of the name box in Qt's own file dialog; a native dialog
    // has no such child.
    initialName = picker->findChild<QLineEdit*>("fileNameEdit")->text();
    opens = picker->acceptMode() == QFileDialog::AcceptOpen;
    // No file is called Dummy: the name only lets the picker be confirmed, and the folder it shows
    // is what counts.
    return ConfirmIn(Path("peds"), "Dummy")(dialog);
  };
  auto dialog = OpenMainWindow(recorder);
  EXPECT_TRUE(ListTexts(*dialog).isEmpty());
  dialog->OnSelectSource();

  ASSERT_EQ(recorder.Seen().size(), 1u);
  EXPECT_EQ(recorder.Seen()[0].kind, "CDirDialog");
  EXPECT_TRUE(opens);
  EXPECT_EQ(filters, QStringList{"お馬の親子血統ファイル (*.PED)"});
  // absolutePath gives no trailing slash, unlike the window's own folder texts.
  EXPECT_EQ(initialFolder.toStdString(), Path("out"));
  EXPECT_EQ(initialName, "Dummy");
  EXPECT_EQ(dialog->Source, Path("peds/"));
  EXPECT_EQ(Control<QLabel>(*dialog, "1011")->text().toStdString(), Path("peds/"));
  EXPECT_EQ(Profile(ProfilePath()).GetString("Directory", "Source"), Path("peds/"));
  EXPECT_EQ(ListTexts(*dialog), (QStringList{"Alpha.PED", "Beta.PED", "gamma.ped"}));
  EXPECT_TRUE(dialog->SelectedRows().empty());
}

TEST_F(DesktopTest, PickingAFileSelectsItsEntryWhateverTheCase) {
  ModalRecorder recorder;
  recorder.answer = ConfirmIn(Path("peds"), "beta.PED");
  auto dialog = OpenMainWindow(recorder);
  dialog->OnSelectSource();
  // "beta.PED" matches the entry Beta.PED, the second of three and so row 1. The row is made
  // current as well as selected, so arrow keys go on from there.
  EXPECT_EQ(dialog->SelectedRows(), std::vector<int>{1});
  EXPECT_EQ(dialog->FileList()->currentRow(), 1);
}

TEST_F(DesktopTest, CancelledPickersChangeNothing) {
  WriteProfile("[Directory]\nSource=" + Path("peds/") + "\nDestination=" + Path("out/") + "\n");
  ModalRecorder recorder;  // rejects every window
  auto dialog = OpenMainWindow(recorder);
  dialog->OnSelectSource();
  dialog->OnSelectDestination();
  // Shows that both pickers really opened; otherwise the unchanged fields below would prove
  // nothing.
  EXPECT_EQ(recorder.Seen().size(), 2u);
  EXPECT_EQ(dialog->Source, Path("peds/"));
  EXPECT_EQ(dialog->Destination, Path("out/"));
  EXPECT_EQ(ListTexts(*dialog).size(), 3);
}

TEST_F(DesktopTest, OutputPickerTakesTheFolderOfAnyName) {
  ModalRecorder recorder;
  QStringList filters;
  bool saves = false;
  recorder.answer = [&](QDialog& dialog) {
    auto* picker = qobject_cast<QFileDialog*>(&dialog);
    filters = picker->nameFilters();
    saves = picker->acceptMode() == QFileDialog::AcceptSave;
    return ConfirmIn(Path("out"), "Dummy")(dialog);
  };
  auto dialog = OpenMainWindow(recorder);
  dialog->OnSelectDestination();
  EXPECT_TRUE(saves);
  EXPECT_EQ(filters, QStringList{"HTMLファイル (*.html)"});
  EXPECT_EQ(dialog->Destination, Path("out/"));
  EXPECT_EQ(Control<QLabel>(*dialog, "1012")->text().toStdString(), Path("out/"));
  EXPECT_EQ(Profile(ProfilePath()).GetString("Directory", "Destination"), Path("out/"));
  // The picker works in save mode, but only its folder is taken, so no file of that name may
  // appear.
  EXPECT_FALSE(Exists(Path("out/Dummy")));
}

TEST_F(DesktopTest, FileListShowsPedFilesInAnyCaseInNameOrder) {
  // A.ped and a.PED are two files only where the file system tells case apart. ".PED" has nothing
  // before its suffix and is a hidden file, yet it is listed; "x.PEDX" merely contains the suffix
  // and is not.
  for (const char* name : {"b.PED", "a.PED", "A.ped", "c.Ped", "notes.txt", "x.PEDX", ".PED"}) {
    Touch(Path("out/") + name);
  }
  // A folder with a fitting name must stay out of the list, since it cannot be run as a file.
  QDir(QString::fromStdString(Path("out"))).mkdir("folder.PED");
  WriteProfile("[Directory]\nSource=" + Path("out/") + "\n");
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  // The order agrees with the byte values of the first characters: "." is 0x2E, "A" 0x41, "a"
  // 0x61.
  EXPECT_EQ(ListTexts(*dialog), (QStringList{".PED", "A.ped", "a.PED", "b.PED", "c.Ped"}));

  // A folder that does not exist empties the list, so no entries of the former folder stay
  // selectable.
  dialog->Source = Path("no/such/folder/");
  dialog->RefreshFileList();
  EXPECT_TRUE(ListTexts(*dialog).isEmpty());
}

TEST_F(DesktopTest, RunWithoutSelectionIsRefused) {
  WriteProfile("[Directory]\nSource=" + Path("peds/") + "\n");
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  dialog->OnRunAnalysis();
  // One window in all means that the refusal came before any progress window was opened.
  ASSERT_EQ(recorder.Seen().size(), 1u);
  const SeenWindow& box = recorder.Seen()[0];
  EXPECT_EQ(box.kind, "QMessageBox");
  EXPECT_EQ(box.text, "出力するデータを１件以上指定してください。");
  EXPECT_EQ(box.caption, "エラーメッセージ");
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
}

TEST_F(DesktopTest, AboutBoxOpensFromTheContextMenuAndF1) {
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  // With this policy Qt builds the context menu from the widget's actions, so the About action
  // must be among them to appear there.
  EXPECT_EQ(dialog->contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_TRUE(dialog->actions().contains(dialog->AboutAction()));
  EXPECT_EQ(dialog->AboutAction()->text(), "ﾊﾞｰｼﾞｮﾝ情報 (&A)...");
  dialog->AboutAction()->trigger();

  dialog->show();
  dialog->activateWindow();
  // Qt fires a window's shortcuts only while that window is active, so the key has to wait for
  // activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  QTest::keyClick(dialog.get(), Qt::Key_F1);

  ASSERT_EQ(recorder.Seen().size(), 2u);
  for (const SeenWindow& seen : recorder.Seen()) {
    EXPECT_EQ(seen.kind, "CAboutDialog");
    EXPECT_EQ(seen.caption, "ﾊﾞｰｼﾞｮﾝ情報 Corvane");
  }
  // The recorder keeps only a few facts about each window, so the labels and the button are read
  // from a box made here.
  CAboutDialog about(dialog.get());
  QStringList texts;
  for (auto* label : about.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(CORVANE_VERSION_TEXT));
  auto* ok = about.findChild<QPushButton*>();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "OK");
}

TEST_F(DesktopTest, RegisterIsTheChosenOneElseTheStartFoldersElseTheUsersData) {
  ModalRecorder recorder;
  // This window is a temporary and is gone by the end of the statement. The register is settled on
  // opening, so the file created next needs a new window to be noticed.
  EXPECT_EQ(OpenMainWindow(recorder)->RegisterFile, DataRegisterPath());
  Touch(Path("start/EqualData.dat"));  // as earlier versions kept it
  auto dialog = OpenMainWindow(recorder);
  EXPECT_EQ(dialog->RegisterFile, Path("start/EqualData.dat"));
  EXPECT_EQ(Control<QLabel>(*dialog, "1031")->text().toStdString(), Path("start/EqualData.dat"));

  QStringList filters;
  recorder.answer = [&](QDialog& picker) {
    filters = qobject_cast<QFileDialog*>(&picker)->nameFilters();
    return ConfirmIn(Path("out"), "mine.dat")(picker);
  };
  dialog->OnSelectRegister();
  EXPECT_EQ(filters, QStringList{"同血馬ファイル (*.dat)"});
  EXPECT_EQ(dialog->RegisterFile, Path("out/mine.dat"));
  EXPECT_EQ(Profile(ProfilePath()).GetString("Directory", "Register"), Path("out/mine.dat"));
  // The start folder's register still exists here, so this shows that the profile's choice comes
  // before it.
  EXPECT_EQ(OpenMainWindow(recorder)->RegisterFile, Path("out/mine.dat"));
}

// The notebook is chosen among existing files, stored, and taken away with なし.
TEST_F(DesktopTest, NotebookIsChosenStoredAndCanBeNone) {
  WriteBytes(Path("out/notes.txt"), "Alpha\t*\n");
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  EXPECT_EQ(dialog->NotesFile, "");
  EXPECT_EQ(Control<QLabel>(*dialog, "1033")->text(), "なし");
  // The answer can be changed while the window is open, as it is asked for each modal window in
  // turn.
  recorder.answer = ConfirmIn(Path("out"), "notes.txt");
  dialog->OnSelectNotes();
  EXPECT_EQ(dialog->NotesFile, Path("out/notes.txt"));
  EXPECT_EQ(Profile(ProfilePath()).GetString("Directory", "Notes"), Path("out/notes.txt"));
  EXPECT_EQ(OpenMainWindow(recorder)->NotesFile, Path("out/notes.txt"));
  dialog->OnNoNotes();
  EXPECT_EQ(dialog->NotesFile, "");
  EXPECT_EQ(Profile(ProfilePath()).GetString("Directory", "Notes"), "");
}

// A notebook that cannot be read: a message box names its line, and no report is written.
TEST_F(DesktopTest, RunWithABadNotebookIsRefusedInAMessageBox) {
  WriteBytes(Path("out/notes.txt"), "Alpha\t*\n\t+\n");
  WriteProfile("[Directory]\nSource=" + Path("peds/") + "\nDestination=" + Path("out/") +
               "\nNotes=" + Path("out/notes.txt") + "\n");
  ModalRecorder recorder;
  recorder.answer = [](QDialog& dialog) {
    auto* progress = qobject_cast<CProgressDialog*>(&dialog);
    // Running the progress window's own exec lets the analysis really take place; rejecting it
    // would end the run before the notebook could be judged.
    return progress != nullptr ? progress->exec() : int{QDialog::Rejected};
  };
  auto dialog = OpenMainWindow(recorder);
  dialog->FileList()->item(0)->setSelected(true);
  dialog->OnRunAnalysis();
  // Boxes holds the message boxes alone, so the progress window that also came up is not counted.
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].text.toStdString(),
            "注目馬の覚え書き " + Path("out/notes.txt") +
                " の 2 行目: 馬名がありません。処理を始めずに終了しました。");
  EXPECT_EQ(recorder.Boxes()[0].caption, "エラーメッセージ");
  EXPECT_FALSE(std::filesystem::exists(Path("out/Alpha.html")));
}

// Archives made on Windows unpack with Shift-JIS names.
TEST_F(DesktopTest, ShiftJisFileNamesAreListedDecodedAndRun) {
  const std::string sjisName = "\x83\x7a\x81\x5b\x83\x58.PED";  // ホース.PED
  // The content is that of a valid pedigree file; only the name, made of raw Shift-JIS bytes, is
  // unusual.
  std::filesystem::copy_file(CORVANE_SOURCE_DIR "/app/desktop/testdata/peds/Alpha.PED",
                             Path("peds/") + sjisName);
  WriteProfile("[Directory]\nSource=" + Path("peds/") + "\nDestination=" + Path("out/") + "\n");
  ModalRecorder recorder;
  recorder.answer = [](QDialog& dialog) {
    auto* progress = qobject_cast<CProgressDialog*>(&dialog);
    return progress != nullptr ? progress->exec() : int{QDialog::Rejected};
  };
  auto dialog = OpenMainWindow(recorder);
  EXPECT_EQ(ListTexts(*dialog), (QStringList{"Alpha.PED", "Beta.PED", "gamma.ped", "ホース.PED"}));
  // The row shows decoded text but yields the bytes on disk. Opening the file by its displayed
  // UTF-8 name would not find it.
  EXPECT_EQ(dialog->EntryText(3), sjisName);

  dialog->FileList()->item(3)->setSelected(true);
  dialog->OnRunAnalysis();
  EXPECT_TRUE(recorder.Boxes().at(0).text.startsWith("正常に終了しました。\n"));
  // The report takes over the same raw bytes before its new suffix, so its name is Shift-JIS like
  // that of its source.
  EXPECT_TRUE(std::filesystem::exists(Path("out/") + "\x83\x7a\x81\x5b\x83\x58.html"));
}

TEST_F(DesktopTest, WindowGrowsWithItsFileListAndShortensLongFoldersInTheMiddle) {
  const std::string longFolder = "/home/user/" + std::string(200, 'x') + "/pedigrees/";
  WriteProfile("[Directory]\nSource=" + longFolder + "\n");
  ModalRecorder recorder;
  auto dialog = OpenMainWindow(recorder);
  // Showing the window lays it out, which gives the size and list height measured next a meaning.
  dialog->show();
  QSize small = dialog->size();
  int listHeight = dialog->FileList()->height();
  dialog->resize(small.width() + 200, small.height() + 200);
  QApplication::processEvents();
  EXPECT_EQ(dialog->size(), QSize(small.width() + 200, small.height() + 200));
  // The list must take at least 150 of the 200 added pixels; the margin leaves room for other
  // parts of the layout to grow.
  EXPECT_GE(dialog->FileList()->height(), listHeight + 150);

  auto* label = dialog->findChild<ElidedLabel*>("1011");
  ASSERT_NE(label, nullptr);
  // The label's text and tool tip keep the whole path, and only the painted text is cut. Both ends
  // of the path survive around the ellipsis, U+2026.
  EXPECT_EQ(label->text().toStdString(), longFolder);
  EXPECT_EQ(label->toolTip().toStdString(), longFolder);
  QString shown = label->ShownText();
  EXPECT_TRUE(shown.startsWith("/home/user/")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("/pedigrees/")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

TEST_F(DesktopTest, ProfileThatCannotBeWrittenIsSaidOnce) {
  // With a plain file in the folder's place the profile cannot be created, so each attempt to save
  // fails.
  Touch(Path("config"));  // a file where the profile's folder should be
  ModalRecorder recorder;
  recorder.answer = [&](QDialog& dialog) {
    if (qobject_cast<QFileDialog*>(&dialog) == nullptr) return int{QDialog::Rejected};
    return ConfirmIn(Path("peds"), "Dummy")(dialog);
  };
  auto dialog = OpenMainWindow(recorder);
  // The three calls each try to save: the source folder, the output folder and, on closing, the
  // options. Only the first failure may open a box.
  dialog->OnSelectSource();
  dialog->OnSelectDestination();
  dialog->OnCancel();
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].caption, "エラーメッセージ");
  const QString text = recorder.Boxes()[0].text;  // Boxes() returns a copy of the list
  EXPECT_TRUE(text.startsWith("設定を保存できません。次回の起動では今の設定が使われません。\n" +
                              QString::fromStdString(ProfilePath()) + "（"))
      << text.toStdString();
  // The system's English text for this failure speaks of a directory, so its absence shows that
  // the reason in brackets is not that raw text.
  EXPECT_FALSE(text.contains("directory", Qt::CaseInsensitive)) << text.toStdString();
}
