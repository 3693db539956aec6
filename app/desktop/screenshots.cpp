// Renders the main window and the progress window offscreen for the README:
//   QT_QPA_PLATFORM=offscreen corvane-desktop-screenshots docs
// writes docs/main-window.png and docs/progress-window.png.
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "app/desktop/main_app.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/progress_dialog.h"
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
  QString output = QDir(argv[1]).absolutePath();
  QTemporaryDir scratch;
  Profile profile(scratch.filePath("screenshots.INI").toStdString());
  const std::string peds = CORVANE_SOURCE_DIR "/app/desktop/testdata/peds/";
  profile.WriteString("Directory", "Source", "/home/user/pedigree/");
  profile.WriteString("Directory", "Destination", "/home/user/reports/");
  profile.WriteInt("Options", "UseCSS", 1);

  CMainApp app;
  app.StartFolder = WithTrailingSlash(CurrentFolder());
  CMainDialog mainWindow(app, profile);
  mainWindow.OnInitDialog();
  // The fixture horses stand in for a folder of the user's.
  mainWindow.Source = peds;
  mainWindow.RefreshFileList();
  mainWindow.Source = "/home/user/pedigree/";
  mainWindow.DoDataExchange(false);
  mainWindow.FileList()->item(0)->setSelected(true);
  mainWindow.FileList()->item(2)->setSelected(true);
  bool ok = Save(mainWindow, output + "/main-window.png");

  // A run half-way through the analysis of its first horse, without starting it.
  CProgressDialog progress(mainWindow, app.StartFolder);
  progress.ShowProgressRange(12);
  for (int i = 0; i < 6; ++i) progress.ShowStep();
  progress.ShowStatus("アルファ\n同血馬を検索中 → クロス馬を解析中");
  progress.setAttribute(Qt::WA_DontShowOnScreen);
  QApplication::processEvents();
  ok = progress.grab().save(output + "/progress-window.png") && ok;
  std::printf("wrote %s\n", qPrintable(output + "/progress-window.png"));
  return ok ? 0 : 1;
}
