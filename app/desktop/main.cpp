// The desktop program: one modal main window over the batch run.
#include <QApplication>

#include "app/desktop/main_app.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Ties the window to its desktop entry, so that a desktop shows the entry's icon and name.
  QGuiApplication::setDesktopFileName("corvane-desktop");
  CMainApp app;
  app.InitInstance();
  return 0;
}
