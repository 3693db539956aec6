// The desktop program: one modal main window over the batch run.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <clocale>

#include "app/desktop/main_app.h"
#include "platform/file_system.h"
#include "platform/message_locale.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  IgnoreFileSizeSignal();
  // Ties the window to its desktop entry, so that a desktop shows the entry's icon and name.
  QGuiApplication::setDesktopFileName("corvane-desktop");
  // Qt takes every category of the locale from the environment; the reports' numbers need
  // the numeric one as "C", so only messages and character types follow the user.
  std::setlocale(LC_ALL, "C");
  SetMessageLocaleFromEnvironment();
  // The window is Japanese, so the standard dialogs and buttons are too.
  QTranslator qtTexts;
  if (qtTexts.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  CMainApp app;
  app.InitInstance();
  return 0;
}
