// Renders the windows offscreen for the README:
//   QT_QPA_PLATFORM=offscreen corvane-desktop-screenshots docs
// writes docs/main-window.png (widened, with a long folder), docs/progress-window.png (a run
// with its count), docs/file-picker.png (the source picker with Qt's Japanese texts) and
// docs/mating-window.png (the mating window with the sample mare).
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <cstdio>

#include "app/batch/ped_file_name.h"
#include "app/desktop/dir_dialog.h"
#include "app/desktop/main_app.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/mating_dialog.h"
#include "app/desktop/progress_dialog.h"
#include "platform/file_system.h"
#include "platform/profile.h"

namespace {

bool Save(QWidget& window, const QString& path) {
  window.show();
  QApplication::processEvents();
  bool saved = window.grab().save(path);
  std::fprintf(saved ? stdout : stderr, "%s %s\n", saved ? "wrote" : "cannot write",
               qPrintable(path));
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  QTranslator qtTexts;
  if (qtTexts.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  QString output = QDir(argv[1]).absolutePath();
  QTemporaryDir scratch;
  Profile profile(scratch.filePath("screenshots.INI").toStdString());
  const std::string peds = CORVANE_SOURCE_DIR "/app/desktop/testdata/peds/";
  const std::string longFolder =
      "/home/user/pedigrees/2026/spring-candidates/exported-from-the-database/by-sire/"
      "second-crop/";
  profile.WriteString("Directory", "Source", longFolder);
  profile.WriteString("Directory", "Destination", "/home/user/reports/2026/spring/");
  profile.WriteString("Directory", "Register", "/home/user/.local/share/corvane/EqualData.dat");
  profile.WriteInt("Options", "UseCSS", 1);

  CMainApp app;
  app.StartFolder = WithTrailingSlash(CurrentFolder());
  CMainDialog mainWindow(app, profile);
  mainWindow.OnInitDialog();
  // The fixture horses stand in for a folder of the user's.
  mainWindow.Source = peds;
  mainWindow.RefreshFileList();
  mainWindow.Source = longFolder;
  mainWindow.DoDataExchange(false);
  mainWindow.FileList()->item(0)->setSelected(true);
  mainWindow.FileList()->item(2)->setSelected(true);
  mainWindow.resize(mainWindow.minimumSize().width() + 120, mainWindow.minimumSize().height() + 60);
  bool ok = Save(mainWindow, output + "/main-window.png");

  // A run half-way through the analysis of its second horse, without starting it.
  CProgressDialog progress(mainWindow, app.StartFolder);
  progress.ShowProgressRange(17);
  for (int i = 0; i < 11; ++i) progress.ShowStep();
  progress.ShowStatus("ベータ\n同血馬を検索中 → クロス馬を解析中");
  progress.ShowCount("2 / 3");
  progress.setAttribute(Qt::WA_DontShowOnScreen);
  QApplication::processEvents();
  ok = progress.grab().save(output + "/progress-window.png") && ok;
  std::printf("wrote %s\n", qPrintable(output + "/progress-window.png"));

  // The picker in a folder of PED files of its own, as a user's would be.
  QString shown = scratch.filePath("pedigrees");
  QDir().mkpath(shown);
  for (const QString& name : QDir(QString::fromStdString(peds)).entryList(QDir::Files)) {
    QFile::copy(QString::fromStdString(peds) + name, shown + "/" + name);
  }
  CDirDialog picker(&mainWindow, "Dummy", kPedFileFilter, shown);
  picker.resize(640, 400);
  ok = Save(picker, output + "/file-picker.png") && ok;

  // The sample mare with two of the sample stallions chosen.
  CMatingDialog planner(mainWindow);
  planner.SetSource(CORVANE_SOURCE_DIR "/examples/matings/sires/");
  planner.findChild<QLabel*>("sourceFolder")->setText("/home/user/pedigree/sires/");
  planner.SetFixedParent("/home/user/pedigree/Harunokaze.PED");
  planner.FileList()->item(0)->setSelected(true);
  planner.FileList()->item(2)->setSelected(true);
  ok = Save(planner, output + "/mating-window.png") && ok;
  return ok ? 0 : 1;
}
