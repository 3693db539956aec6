/*
 * Start-up of the window program: the start folder is recorded before the main window is built,
 * since the window looks there for a register.
 */
#include "app/desktop/main_app.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "app/desktop/main_dialog.h"
#include "platform/file_system.h"
#include "platform/profile.h"

std::string WithTrailingSlash(std::string folder) {
  // An empty folder becomes "/"; "/a" becomes "/a/".
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

std::string ExecutableName() {
  QString path = QCoreApplication::applicationFilePath();
  return QFile::encodeName(QFileInfo(path).fileName()).toStdString();
}

bool CMainApp::InitInstance() {
  StartFolder = WithTrailingSlash(CurrentFolder());
  Profile profile(UserProfilePath(ExecutableName()));
  CMainDialog dialog(*this, profile);
  dialog.DoModal();
  return false;
}
