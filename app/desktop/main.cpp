// The desktop program: one modal main window over the batch run.
#include <QApplication>

#include "app/desktop/main_app.h"
#include "platform/heap_tuning.h"

int main(int argc, char** argv) {
  KeepFreedHeapMemory();
  QApplication application(argc, argv);
  CMainApp app;
  app.InitInstance();
  return 0;
}
