// Measures a run in the window: the main window over a folder, every file selected, the run
// command pressed, the progress window shown until the run ends and its message box answered.
//   QT_QPA_PLATFORM=offscreen corvane-desktop-bench PED-FOLDER OUTPUT-FOLDER REGISTER
// prints the seconds from the run command to the closing message.
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>

#include "app/desktop/main_app.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/progress_dialog.h"
#include "platform/file_system.h"
#include "platform/profile.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "C");
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PED-FOLDER OUTPUT-FOLDER REGISTER\n", argv[0]);
    return 2;
  }
  QTemporaryDir scratch;
  Profile profile(scratch.filePath("bench.INI").toStdString());
  profile.WriteString("Directory", "Source", WithTrailingSlash(argv[1]));
  profile.WriteString("Directory", "Destination", WithTrailingSlash(argv[2]));
  profile.WriteString("Directory", "Register", argv[3]);

  CMainApp app;
  app.StartFolder = WithTrailingSlash(CurrentFolder());
  CMainDialog window(app, profile);
  QString outcome;
  window.RunModal = [&outcome](QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      outcome = box->text();
      return int{QMessageBox::Ok};
    }
    return dialog.exec();
  };
  window.OnInitDialog();
  window.show();
  window.FileList()->selectAll();
  auto start = std::chrono::steady_clock::now();
  window.OnRunAnalysis();
  std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  std::printf("%.2f %d %s\n", seconds.count(), window.FileList()->count(),
              outcome.section('\n', 0, 0).toStdString().c_str());
  return outcome == "正常に終了しました。" ? 0 : 1;
}
