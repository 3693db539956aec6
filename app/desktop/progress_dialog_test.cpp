#include "app/desktop/progress_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <utility>

#include "app/desktop/desktop_test_support.h"
#include "platform/file_lock.h"

namespace {

// What the progress window showed while it ran, and how it ended.
struct RunSeen {
  // Neither number can come from a real run, so -1 shows that the progress window never ran to its
  // end.
  int maximum = -1;
  int value = -1;
  QString caption;
  QString cancelText;
  QStringList statusTexts;
  QStringList countTexts;
  bool busyCursor = false;
};

// Runs the progress window for real, its run on a thread of its own. After every unit the
// run waits while `cancelAfter(stage, file)` is asked in the window's thread; when it says so,
// the cancel button is pressed there, between two units.
std::function<int(QDialog&)> RunProgress(RunSeen& seen,
                                         std::function<bool(RunStage, int)> cancelAfter = {}) {
  return [&seen, cancelAfter = std::move(cancelAfter)](QDialog& dialog) {
    auto* progress = qobject_cast<CProgressDialog*>(&dialog);
    if (progress == nullptr) return int{QDialog::Accepted};
    auto* bar = progress->findChild<QProgressBar*>("1013");
    auto* status = progress->findChild<QLabel*>("1014");
    auto* count = progress->findChild<QLabel*>("count");
    auto* cancel = progress->findChild<QPushButton*>("2");
    seen.caption = progress->windowTitle();
    seen.cancelText = cancel->text();
    seen.busyCursor = QGuiApplication::overrideCursor() != nullptr &&
                      QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    QObject::connect(
        progress, &CProgressDialog::UnitHandled, progress,
        [=, &seen](RunStage stage, int file) {
          progress->ShowPendingChanges();
          if (seen.statusTexts.isEmpty() || seen.statusTexts.back() != status->text()) {
            seen.statusTexts << status->text();
          }
          if (!seen.countTexts.contains(count->text())) seen.countTexts << count->text();
          if (cancelAfter && cancelAfter(stage, file)) cancel->click();
        },
        Qt::BlockingQueuedConnection);
    int result = progress->exec();
    seen.maximum = bar->maximum();
    seen.value = bar->value();
    return result;
  };
}

class RunTest : public DesktopTest {
 protected:
  // The profile is written first because the main window takes its folders from it. The caller
  // owns the window returned and can change the selection before starting the run.
  std::unique_ptr<CMainDialog> OpenWithAllSelected(ModalRecorder& recorder,
                                                   const std::string& destination) {
    WriteProfile("[Directory]\nSource=" + Path("peds/") + "\nDestination=" + destination + "\n");
    auto dialog = OpenMainWindow(recorder);
    dialog->FileList()->selectAll();
    return dialog;
  }
};

}  // namespace

TEST_F(RunTest, WholeRunWritesTheReportsAndSaysSo) {
  struct Case {
    int notEbCheck;
    int maximum;  // 5k + 2, or 4k + 1 without extraction
    bool registerWritten;
  } cases[] = {{0, 17, true}, {1, 13, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notEbCheck);
    QFile::remove(QString::fromStdString(DataRegisterPath()));
    ModalRecorder recorder;
    RunSeen seen;
    recorder.answer = RunProgress(seen);
    auto dialog = OpenWithAllSelected(recorder, Path("out/"));
    dialog->findChild<QAbstractButton*>("1015")->setChecked(c.notEbCheck != 0);
    dialog->OnRunAnalysis();

    EXPECT_EQ(seen.caption, "実行中");
    EXPECT_EQ(seen.cancelText, "ｷｬﾝｾﾙ");
    EXPECT_TRUE(seen.busyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(seen.maximum, c.maximum);
    EXPECT_EQ(seen.value, c.maximum);
    EXPECT_TRUE(
        seen.statusTexts.contains("お馬の親子ファイル読み込み中\n\"Alpha.PED\"を読み込み中"))
        << seen.statusTexts.join("|").toStdString();
    for (const char* report : {"out/Alpha.html", "out/Beta.html", "out/gamma.html"}) {
      EXPECT_TRUE(Exists(Path(report))) << report;
    }
    EXPECT_TRUE(Exists(Path("out/index.html")));
    // Without a register in the start folder, the run keeps it in the user's data folder.
    EXPECT_EQ(Exists(DataRegisterPath()), c.registerWritten);
    EXPECT_FALSE(Exists(Path("start/EqualData.dat")));
    // n / N and the horse's name, for every file stage.
    // The count alone: the status names the horse, once.
    EXPECT_TRUE(seen.countTexts.contains("1 / 3")) << seen.countTexts.join("|").toStdString();
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    // How many reports went where, and which index: the user finds them with the button.
    EXPECT_EQ(recorder.Boxes()[0].text.toStdString(),
              "正常に終了しました。\n一覧ページ: " + Path("out/index.html") +
                  "\nレポート3件の出力先: " + Path("out/"));
    EXPECT_EQ(recorder.Boxes()[0].openFolderButton, "フォルダーを開く");
    EXPECT_EQ(recorder.Boxes()[0].caption, "確認メッセージ");
    EXPECT_EQ(recorder.Boxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(recorder.Boxes()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(CurrentFolder(), app_.StartFolder);
  }
}

TEST_F(RunTest, CancelKeepsTheRegisterAndTheReportsWrittenSoFar) {
  const std::string registerFile = DataRegisterPath();
  {
    ModalRecorder recorder;
    RunSeen seen;
    recorder.answer = RunProgress(seen);
    OpenWithAllSelected(recorder, Path("out/"))->OnRunAnalysis();
  }
  const std::string stored = ReadFile(registerFile);
  ASSERT_NE(stored, "(missing)");
  QDir(QString::fromStdString(Path("out"))).removeRecursively();
  QDir(QString::fromStdString(Path(""))).mkdir("out");
  // A horse out of full siblings, whose extraction adds a pair to the register.
  QFile::copy(CORVANE_SOURCE_DIR "/app/desktop/testdata/full_siblings.PED",
              QString::fromStdString(Path("peds/Delta.PED")));

  ModalRecorder recorder;
  RunSeen seen;
  recorder.answer = RunProgress(seen, [](RunStage stage, int file) {
    return stage == RunStage::Analyze && file == 1;  // Alpha and Beta are written
  });
  OpenWithAllSelected(recorder, Path("out/"))->OnRunAnalysis();

  EXPECT_EQ(ReadFile(registerFile), stored);
  EXPECT_TRUE(Exists(Path("out/Alpha.html")));
  EXPECT_TRUE(Exists(Path("out/Beta.html")));
  EXPECT_FALSE(Exists(Path("out/Delta.html")));
  EXPECT_FALSE(Exists(Path("out/gamma.html")));
  EXPECT_FALSE(Exists(Path("out/index.html")));
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].text, "ユーザーによって中断されました。");
  EXPECT_EQ(recorder.Boxes()[0].caption, "確認メッセージ");
  EXPECT_EQ(recorder.Boxes()[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(CurrentFolder(), app_.StartFolder);

  // The same run, not cancelled, does change the register.
  ModalRecorder completed;
  completed.answer = RunProgress(seen);
  OpenWithAllSelected(completed, Path("out/"))->OnRunAnalysis();
  EXPECT_TRUE(completed.Boxes().at(0).text.startsWith("正常に終了しました。\n"));
  EXPECT_NE(ReadFile(registerFile), stored);
}

TEST_F(RunTest, RunOnARegisterInUseIsRefusedInAnErrorBox) {
  // Without a register in the start folder, the run keeps it in the user's data folder.
  const std::string registerFile = DataRegisterPath();
  QDir().mkpath(QString::fromStdString(Path("data/corvane")));
  FileLock::Held held;
  std::unique_ptr<FileLock> otherRun =
      FileLock::TryTake(registerFile + ".lock", registerFile, held);
  ASSERT_NE(otherRun, nullptr);
  ModalRecorder recorder;
  RunSeen seen;
  recorder.answer = RunProgress(seen);
  OpenWithAllSelected(recorder, Path("out/"))->OnRunAnalysis();

  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_EQ(recorder.Boxes()[0].caption, "エラーメッセージ");
  EXPECT_EQ(recorder.Boxes()[0].icon, QMessageBox::Warning);
  EXPECT_EQ(recorder.Boxes()[0].text.toStdString(),
            "同血馬ファイル " + registerFile + " はほかの実行（プロセス " +
                std::to_string(::getpid()) + "）が使用中のため、処理を始めずに終了しました。");
  EXPECT_FALSE(Exists(Path("out/Alpha.html")));
  EXPECT_FALSE(Exists(registerFile));
}

TEST_F(RunTest, RunWithFailuresNamesTheFilesAndTheirCauses) {
  ModalRecorder recorder;
  RunSeen seen;
  recorder.answer = RunProgress(seen);
  for (const char* report : {"out/Alpha.html", "out/Beta.html"}) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path(report))));
  }
  auto dialog = OpenWithAllSelected(recorder, Path("out/"));
  dialog->FileList()->item(2)->setSelected(false);
  dialog->OnRunAnalysis();

  ASSERT_EQ(recorder.Boxes().size(), 1u);
  const SeenWindow box = recorder.Boxes()[0];
  EXPECT_EQ(box.caption, "エラーメッセージ");
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.text.toStdString(),
            "2頭中0頭のレポートを出力しました。\n"
            "次のファイルでエラーが発生しました。\n" +
                Path("out/") +
                " の2ファイル（Alpha.html、Beta.html）: "
                "レポートを書き込めません（ファイルを指していないパスです）\n"
                "一覧ページ: " +
                Path("out/index.html") + "\nレポート0件の出力先: " + Path("out/"));
}

TEST_F(RunTest, MissingOutputFolderIsCreated) {
  ModalRecorder recorder;
  RunSeen seen;
  recorder.answer = RunProgress(seen);
  OpenWithAllSelected(recorder, Path("no/such/folder/"))->OnRunAnalysis();
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_TRUE(recorder.Boxes()[0].text.startsWith("正常に終了しました。\n"));
  EXPECT_TRUE(Exists(Path("no/such/folder/Alpha.html")));
}

// A profile without an output folder runs into the user's documents, made when it starts.
TEST_F(RunTest, NewProfileWritesIntoTheDocumentsFolder) {
  ModalRecorder recorder;
  RunSeen seen;
  recorder.answer = RunProgress(seen);
  OpenWithAllSelected(recorder, "")->OnRunAnalysis();
  EXPECT_TRUE(Exists(Path("documents/Corvane/Alpha.html")));
  EXPECT_FALSE(Exists(Path("start/Alpha.html")));
  ASSERT_EQ(recorder.Boxes().size(), 1u);
  EXPECT_TRUE(recorder.Boxes()[0].text.endsWith(
      QString::fromStdString("レポート3件の出力先: " + Path("documents/Corvane/"))));
}

// Fewer workers than the run wanted (the system would not start more threads) is said after
// the outcome, as the command line says it; the box stays what the outcome makes it.
TEST_F(DesktopTest, ClosingBoxSaysWhenFewerWorkersStarted) {
  const std::string note =
      "8 個のワーカーを指定しましたが、システムが起動したのは 2 個だけでした。"
      "その数で処理を続けました。";
  struct Case {
    int value;
    std::string text;
    bool openFolder;
  } cases[] = {
      {RunOutcome::Completed,
       "正常に終了しました。\n" + note + "\nレポート3件の出力先: " + Path("out/"), true},
      {RunOutcome::Cancelled, "ユーザーによって中断されました。\n" + note, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ModalRecorder recorder;
    auto dialog = OpenMainWindow(recorder);
    dialog->Destination = Path("out/");
    RunOutcome outcome;
    outcome.Value = c.value;
    outcome.Horses = outcome.Reports = 3;
    outcome.Workers = 8;
    outcome.WorkersStarted = 2;
    dialog->ReportOutcome(outcome);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].text.toStdString(), c.text);
    EXPECT_EQ(recorder.Boxes()[0].caption, "確認メッセージ");
    EXPECT_EQ(recorder.Boxes()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(!recorder.Boxes()[0].openFolderButton.isEmpty(), c.openFolder);
  }
}
